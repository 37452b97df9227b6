// Reading a JSON text that a native bridge function handed out: the text is
// parsed and always released, whatever the outcome.
//
//   auto value = platform::native::take_json(tovu_permissions_snapshot());
#ifndef TOVU_PLATFORM_NATIVE_BRIDGE_JSON_H_
#define TOVU_PLATFORM_NATIVE_BRIDGE_JSON_H_

#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::platform::native {

inline constexpr std::string_view kBridgeNoData = "Native bridge returned no data";

// Null: kBridgeNoData; text that is not JSON: the reader's message with its
// line and column. Takes ownership of `text`.
Result<json::Value> take_json(char* text);

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_BRIDGE_JSON_H_
