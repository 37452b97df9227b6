/*
 * Builds the set of projection functions the message queries call and keeps the one in force
 * behind a mutex. A reader gets a shared pointer to a whole set, so a set replaced meanwhile stays
 * alive until its last reader lets go. The two bulk entries do their lookup once and return a
 * projection that carries the result with it.
 */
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

// The rows of the mail history a piece of a count made in steps reads.
constexpr std::size_t kChangedPiece = 64;

}  // namespace

Visibility mail_visibility_functions() {
  Visibility set;
  set.project = [](Connection& connection, const Visibility::Job& job) {
    return mail_visibility::project(connection, job);
  };
  set.project_many = [](Connection& connection) -> Result<Visibility::Projection> {
    auto found = mail_visibility::reach(connection);
    if (!found) return fail(std::move(found.error()));
    // The projection outlives this call and may be copied, so its copies share one read-only
    // reach. The connection is not captured: each call passes its own.
    auto reach = std::make_shared<const mail_visibility::Reach>(std::move(*found));
    return Visibility::Projection([reach](Connection& on, const Visibility::Job& job) {
      return mail_visibility::project(on, job, *reach);
    });
  };
  set.project_reached = [](Connection& connection) -> Result<Visibility::Reached> {
    auto found = mail_visibility::reach(connection);
    if (!found) return fail(std::move(found.error()));
    auto reach = std::make_shared<const mail_visibility::Reach>(std::move(*found));
    // Computed from the same reach the projection below uses, so the ids and the projected jobs
    // rest on one reading.
    auto changed = mail_visibility::changed_jobs(connection, *reach);
    if (!changed) return fail(std::move(changed.error()));
    Visibility::Reached reached;
    reached.changed = std::move(*changed);
    reached.project = [reach](Connection& on, const Visibility::Job& job) {
      return mail_visibility::project(on, job, *reach);
    };
    return reached;
  };
  set.changed_piece = [](Connection& connection, mail_visibility::ChangedCursor& cursor) {
    return mail_visibility::changed_jobs_piece(connection, cursor, kChangedPiece);
  };
  set.keep_event = &mail_visibility::keep_event;
  set.mixed_unknown = &mail_visibility::mixed_unknown;
  return set;
}

std::shared_ptr<const Visibility> visibility() {
  Slot& held = slot();
  std::lock_guard lock(held.mutex);
  // An empty slot stands for the defaults, which is how set_visibility(nullptr) restores them. The
  // pointer is copied while the lock is held.
  return held.set ? held.set : defaults();
}

void set_visibility(std::shared_ptr<const Visibility> set) {
  Slot& held = slot();
  std::lock_guard lock(held.mutex);
  held.set = std::move(set);
}

}  // namespace tovu::storage::db::queries
