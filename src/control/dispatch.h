// The action dispatcher: runs one of the 67 actions of the action table
// (control/dispatch/table.h) with its parameters and answers its JSON value
// or its failure (its text, and the store's fault when the store failed
// it), which the server turns into a control error.
//
// Absent or null parameters read as {}; an unknown name answers "Unknown
// action"; parameters that do not read as the action's record answer the
// action's fixed decoding text as an invalid_params refusal, with the
// failing value's place and what was wrong, and run nothing. `install` replaces the
// dispatcher for the whole process (tests drive the action gate with it;
// an empty one restores the table).
#ifndef TOVU_CONTROL_DISPATCH_H_
#define TOVU_CONTROL_DISPATCH_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::control::dispatch {

using Answer = std::expected<json::Value, Error>;

// A failure that refuses the request's parameters begins with this code;
// the rest is what the client is told, the method's fixed text first
// ("Invalid action parameters: kind: invalid type: ..."). The server
// answers it as invalid_params.
inline constexpr std::string_view kInvalidParams = "INVALID_PARAMS: ";
std::string invalid_params(std::string_view fixed_text, std::string_view detail);
using Dispatcher =
    std::function<boost::asio::awaitable<Answer>(app::core::Core&, std::string, json::Value)>;

boost::asio::awaitable<Answer> dispatch(app::core::Core& core, std::string action, json::Value params);

void install(Dispatcher dispatcher);

}  // namespace tovu::control::dispatch

#endif  // TOVU_CONTROL_DISPATCH_H_
