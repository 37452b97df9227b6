// The history lock: while a password is configured, a control session sees
// message history only for 15 minutes after it unlocked, and only until
// history is locked again for everyone.
//
//   auto runtime = core.runtime().lock_anyway();
//   if (runtime->history.is_locked()) return refuse();
//
// The lock lives in the core's runtime state and is read and changed only
// under its lock. The requesting session comes from the request context
// (tovu::context); outside a request there is no session, so history is
// locked whenever a password exists. Grants expire on the monotonic clock.
#ifndef TOVU_APP_HISTORY_H_
#define TOVU_APP_HISTORY_H_

#include <boost/asio/awaitable.hpp>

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
inline constexpr std::string_view kStateChanged = "系统状态已改变，请重新解锁";
inline constexpr std::string_view kFaceNotRecognised = "未完成本人识别，请重试或使用密码";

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

  // The password-attempt throttle: refused until retry_after.
  bool throttled() const { return retry_after_ && now_() < *retry_after_; }
  // A wrong password: the fifth in a row starts a 30-second pause.
  void record_wrong_password();
  void record_right_password() {
    failed_attempts_ = 0;
    retry_after_.reset();
  }
  // The requesting session's grant ends; a GUI session also closes the
  // local shortcuts.
  void lock_session();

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
// requesting connection has gone or history is locked for it. Takes the
// runtime lock: never call it while holding that lock.
Result<void> require_unlocked(core::Core& core);

// ---- the history actions (history_actions.cpp) ----
// Argon2id (v19, m=19456 KiB, t=2, p=1, 16-byte salt, 32-byte tag) in the
// PHC string form; verification reads the variant from the hash's prefix
// and an unparsable hash never verifies. Blocking: run on the pool.
Result<std::string> hash_password(std::string_view password);
bool verify_password(std::string_view hash, std::string_view password);

// Unlocks history for the requesting session with the password.
boost::asio::awaitable<Result<void>> unlock_with_password(core::Core& core, std::string password);
// The presence action "verify": the face check's result object, which
// names the owner with "outcome" "owner" and "applied" true.
using FaceCheck = std::function<boost::asio::awaitable<json::Value>()>;
// Unlocks history for the requesting session when the face check (unset:
// the core's presence action "verify") names the owner and nothing locked
// history in the meantime.
boost::asio::awaitable<Result<void>> unlock_with_face(core::Core& core, FaceCheck check = {});
// Sets (or, empty, removes) the password; the session that set it stays unlocked.
boost::asio::awaitable<Result<void>> configure_password(core::Core& core, std::string password);
// Locks history for the requesting session, for everyone without one.
void lock_history(core::Core& core);

}  // namespace tovu::app::history

#endif  // TOVU_APP_HISTORY_H_
