/*
 * Keeps who may see history: one grant per session, stamped with its expiry and the lock revision.
 * A grant counts only while both still hold, so `lock` voids them together by raising the
 * revision. The session comes from the request context, and the object does no locking itself.
 */
#include "app/history.h"

#include "app/core/core.h"
#include "base/context/context.h"

namespace tovu::app::history {

HistoryLock::HistoryLock(std::optional<std::string> password_hash,
                         std::function<Clock::time_point()> now)
    : now_(std::move(now)) {
  if (password_hash && !password_hash->empty()) password_hash_ = std::move(password_hash);
}

void HistoryLock::lock() {
  // Raising the revision also voids an unlock still being verified, which compares it before
  // granting.
  ++revision_;
  grants_.clear();
  local_shortcut_grant_.reset();
}

void HistoryLock::grant() {
  const auto session = context::active_session_id();
  if (!session) return;
  const auto now = now_();
  // Expired grants of other sessions are dropped here, which keeps the map from growing with old
  // sessions.
  std::erase_if(grants_, [&](const auto& entry) { return entry.second.expires <= now; });
  grants_[*session] = Grant{now + kGrantLifetime, revision_};
  if (context::active_session_is_gui()) local_shortcut_grant_ = *session;
}

bool HistoryLock::revoke_connection(const uuid::Uuid& session) {
  if (local_shortcut_grant_ == session) local_shortcut_grant_.reset();
  return grants_.erase(session) > 0;
}

bool HistoryLock::grant_valid(const uuid::Uuid& session) const {
  auto found = grants_.find(session);
  return found != grants_.end() && found->second.revision == revision_ &&
         now_() < found->second.expires;
}

bool HistoryLock::is_locked() const {
  if (!password_hash_) return false;
  const auto session = context::active_session_id();
  if (!session || grants_.empty()) return true;
  return !grant_valid(*session);
}

// Goes by the GUI session that last unlocked, not by the requesting one, so it works outside a
// request.
bool HistoryLock::is_unlocked_for_local_shortcut() const {
  if (!password_hash_) return true;
  if (!local_shortcut_grant_ || grants_.empty()) return false;
  return grant_valid(*local_shortcut_grant_);
}

json::Value HistoryLock::status() const {
  json::Object status;
  status.emplace("enabled", enabled());
  status.emplace("locked", is_locked());
  return json::Value(std::move(status));
}

void HistoryLock::record_wrong_password() {
  // The fifth failure makes the count 5 and starts the pause; counting then restarts at 0.
  if (++failed_attempts_ > 4) {
    retry_after_ = now_() + std::chrono::seconds(30);
    failed_attempts_ = 0;
  }
}

void HistoryLock::lock_session() {
  const auto session = context::active_session_id();
  if (!session) {
    lock();
    return;
  }
  grants_.erase(*session);
  if (local_shortcut_grant_ == session || context::active_session_is_gui()) local_shortcut_grant_.reset();
}

Result<void> require_unlocked(core::Core& core) {
  if (!context::request_active()) return fail(std::string(kLockedText));
  auto runtime = core.runtime().lock_anyway();
  if (runtime->history.is_locked()) return fail(std::string(kLockedText));
  return {};
}

}  // namespace tovu::app::history
