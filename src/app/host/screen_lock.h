// The lock state of a native snapshot: unlocked only when its "locked" is
// the boolean false; a missing member or another type counts as locked.
#ifndef TOVU_APP_HOST_SCREEN_LOCK_H_
#define TOVU_APP_HOST_SCREEN_LOCK_H_

#include "base/json/value.h"

namespace tovu::app::host {

inline bool screen_unlocked(const json::Value& snapshot) {
  const json::Value* locked = snapshot.is_object() ? snapshot.find("locked") : nullptr;
  return locked != nullptr && locked->is_bool() && !*locked->as_bool();
}

}  // namespace tovu::app::host

#endif  // TOVU_APP_HOST_SCREEN_LOCK_H_
