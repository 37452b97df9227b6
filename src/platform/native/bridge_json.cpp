/*
 * Turns a text owned by the native bridge into a JSON value.
 */
#include "platform/native/bridge_json.h"

#include <cstring>

#include "TovuNative/bridge.h"
#include "base/json/parse.h"

namespace tovu::platform::native {

Result<json::Value> take_json(char* text) {
  if (text == nullptr) return fail(std::string(kBridgeNoData));
  auto value = json::parse(std::string_view(text, std::strlen(text)));
  // Freed only after parsing, since the parser's view points into `text`.
  tovu_native_free(text);
  return value;
}

}  // namespace tovu::platform::native
