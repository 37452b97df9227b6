/*
 * Passes the native bridge's application list to take_json, which parses and frees it.
 */
#include "platform/native/applications.h"

#include "TovuNative/applications.h"
#include "platform/native/bridge_json.h"

namespace tovu::platform::native {

Result<json::Value> installed_applications() { return take_json(tovu_installed_applications()); }

}  // namespace tovu::platform::native
