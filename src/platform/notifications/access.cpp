#include "platform/notifications/access.h"

namespace tovu::platform::notifications {

json::Value access_status(int) { return json::Value::object(); }

}  // namespace tovu::platform::notifications
