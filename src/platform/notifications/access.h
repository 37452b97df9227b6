// Whether the system's notification history can be read, as the
// capabilities, the notification worker and a recheck report it: a JSON
// object with `available` (bool), `status` (a short word) and `message`.
//
// The history reader is not part of this build yet: the answer is an empty
// object, which every reader takes as "not available" with status "unknown".
#ifndef TOVU_PLATFORM_NOTIFICATIONS_ACCESS_H_
#define TOVU_PLATFORM_NOTIFICATIONS_ACCESS_H_

#include "base/json/value.h"

namespace tovu::platform::notifications {

// A probe younger than `max_age_seconds` is answered from its cache.
// Blocking: run it on the blocking pool.
json::Value access_status(int max_age_seconds);

}  // namespace tovu::platform::notifications

#endif  // TOVU_PLATFORM_NOTIFICATIONS_ACCESS_H_
