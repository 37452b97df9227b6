#include "storage/db/queries/visibility.h"

#include <mutex>
#include <utility>

#include "storage/db/mail_visibility.h"

namespace tovu::storage::db::queries {

namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<const Visibility> set;
};

Slot& slot() {
  static Slot instance;
  return instance;
}

const std::shared_ptr<const Visibility>& defaults() {
  static const auto instance = std::make_shared<const Visibility>(mail_visibility_functions());
  return instance;
}

}  // namespace

Visibility mail_visibility_functions() {
  return Visibility{&mail_visibility::project, &mail_visibility::keep_event,
                    &mail_visibility::mixed_unknown, &mail_visibility::visible_event_ids};
}

std::shared_ptr<const Visibility> visibility() {
  Slot& held = slot();
  std::lock_guard lock(held.mutex);
  return held.set ? held.set : defaults();
}

void set_visibility(std::shared_ptr<const Visibility> set) {
  Slot& held = slot();
  std::lock_guard lock(held.mutex);
  held.set = std::move(set);
}

}  // namespace tovu::storage::db::queries
