// The history lock: while a password is configured, a control session sees
// message history only for 15 minutes after it unlocked, and only until
// history is locked again for everyone.
//
//   auto runtime = core.runtime().lock_anyway();
//   if (runtime->history.is_locked()) return refuse();
//
// The lock lives in the core's runtime state and is read and changed only
// under its lock. The requesting session comes from the request context
// (app::context); outside a request there is no session, so history is
// locked whenever a password exists. Grants expire on the monotonic clock.
#ifndef TOVU_APP_HISTORY_H_
#define TOVU_APP_HISTORY_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/uuid.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::history {

using Clock = std::chrono::steady_clock;

inline constexpr std::chrono::seconds kGrantLifetime{900};
inline constexpr std::string_view kLockedText = "请先解锁历史消息";

struct Grant {
  Clock::time_point expires;
  std::uint64_t revision = 0;
};

class HistoryLock {
 public:
  // An empty hash counts as no password. `now` is the monotonic clock.
  explicit HistoryLock(std::optional<std::string> password_hash = std::nullopt,
                       std::function<Clock::time_point()> now = [] { return Clock::now(); });

  bool enabled() const { return password_hash_.has_value(); }
  std::uint64_t revision() const { return revision_; }
  void set_revision(std::uint64_t revision) { revision_ = revision; }
  const std::optional<std::string>& password_hash() const { return password_hash_; }

  // Locks history for everyone: a new revision, no grants.
  void lock();
  // Grants the requesting session (nothing without one).
  void grant();
  // Removes the session's grant; true when it had one.
  bool revoke_connection(const uuid::Uuid& session);
  // For the requesting session.
  bool is_locked() const;
  bool is_unlocked_for_local_shortcut() const;
  // {"enabled": ..., "locked": ...} for the requesting session.
  json::Value status() const;

 private:
  bool grant_valid(const uuid::Uuid& session) const;

  std::optional<std::string> password_hash_;
  std::function<Clock::time_point()> now_;
  std::optional<Clock::time_point> retry_after_;
  std::map<uuid::Uuid, Grant> grants_;
  std::uint64_t revision_ = 0;
  std::uint32_t failed_attempts_ = 0;
  std::optional<uuid::Uuid> local_shortcut_grant_;
};

// The guard of history-bearing work: fails with kLockedText when the
// requesting connection has gone or history is locked for it.
Result<void> require_unlocked(core::Core& core);

}  // namespace tovu::app::history

#endif  // TOVU_APP_HISTORY_H_
