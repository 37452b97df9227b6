// Serving one authenticated control request: the server's own methods, the
// agent methods, the preview frame, and the gate in front of the actions.
//
//   auto outcome = co_await requests::handle(state, request, slot);
//   // a JSON result, or a refusal (a fixed pair, perhaps with what was wrong)
//
// Runs inside the request's context (tovu::context), bound by the request
// task around every resumption.
#ifndef TOVU_CONTROL_SERVER_REQUESTS_H_
#define TOVU_CONTROL_SERVER_REQUESTS_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <optional>

#include "base/json/value.h"
#include "app/events.h"
#include "base/runtime/async_lock.h"
#include "control/protocol.h"
#include "control/server/errors.h"
#include "control/server/state.h"

namespace tovu::control::server::requests {

using Outcome = std::expected<json::Value, Refusal>;

// A connection's event subscription, behind the lock that "events.next"
// holds for its whole wait.
struct SubscriptionSlot {
  runtime::AsyncMutex lock;
  std::optional<app::events::Subscription> subscription;  // guarded by lock
};

boost::asio::awaitable<Outcome> handle(std::shared_ptr<ServerState> state, const Request& request,
                                       std::shared_ptr<SubscriptionSlot> slot);

// Whether history is unlocked for the requesting connection (false once the
// connection has ended).
bool history_unlocked(const ServerState& state);

}  // namespace tovu::control::server::requests

#endif  // TOVU_CONTROL_SERVER_REQUESTS_H_
