/*
 * Keeps the GUI leases and the single preview lease behind separate locks and judges their age by
 * the clock given at construction. Heartbeats fill the GUI table, and the preview depends on it:
 * it can be set, renewed or streamed only while its owner's GUI lease is visible. No timer runs
 * here. An outdated lease fails the deadline tests but stays stored until it is replaced, removed
 * or swept by `expire`.
 */
#include "control/leases.h"

#include <cstring>

#include "control/secure_compare.h"
#include "storage/db/tokens.h"

namespace tovu::control::leases {

// Folds the 16 bytes into 64 bits. Multiplying one half by an odd constant first keeps ids with
// two equal halves from all cancelling to zero, as a plain XOR would make them.
std::size_t UuidHash::operator()(const uuid::Uuid& id) const noexcept {
  std::uint64_t high = 0, low = 0;
  std::memcpy(&high, id.bytes.data(), 8);
  std::memcpy(&low, id.bytes.data() + 8, 8);
  return std::hash<std::uint64_t>{}(high ^ (low * 0x9E3779B97F4A7C15ull));
}

Leases::Leases(std::function<Instant()> now) : now_(std::move(now)) {}

// The caller must hold the GUI lock. A lease renewed at second 100 has its deadline at 115: it
// counts at 114 and no longer at 115.
bool Leases::visible_in(const GuiTable& table, const uuid::Uuid& session, Instant at) {
  auto found = table.find(session);
  return found != table.end() && found->second.deadline > at && found->second.visible &&
         !found->second.minimized;
}

// Inserts or overwrites the whole lease, so the first heartbeat also registers the session.
void Leases::heartbeat(const uuid::Uuid& session, bool visible, bool focused, bool minimized) {
  const Instant now = now_();
  auto table = gui_.lock_anyway();
  (*table)[session] = GuiLease{now + kLeaseLength, visible, focused, minimized};
}

bool Leases::visible_gui(const uuid::Uuid& session, Instant at) {
  auto table = gui_.lock_anyway();
  return visible_in(*table, session, at);
}

bool Leases::focused() {
  const Instant now = now_();
  auto table = gui_.lock_anyway();
  for (const auto& [id, lease] : *table) {
    if (lease.deadline > now && lease.visible && !lease.minimized && lease.focused) return true;
  }
  return false;
}

// Only a hint: the answer can be outdated as soon as the locks are released, and `set_preview`
// decides. A preview lease past its deadline still counts as taken until it is removed.
bool Leases::can_preview(const uuid::Uuid& session) {
  if (!visible_gui(session, now_())) return false;
  auto preview = preview_.lock_anyway();
  return !preview->has_value();
}

// An empty answer covers a dead owner, a GUI that is not visible, a slot already taken and a token
// that could not be made.
std::optional<std::string> Leases::set_preview(const context::Session& owner,
                                               const std::string& preview_session_id) {
  if (!owner.is_live()) return std::nullopt;
  if (!visible_gui(owner.id, now_())) return std::nullopt;
  // Held from the test to the store, so that two callers cannot both find the slot free.
  // `visible_gui` has already released the GUI lock, which keeps to the lock order.
  auto preview = preview_.lock_anyway();
  if (preview->has_value()) return std::nullopt;
  auto token = storage::db::new_token();
  if (!token) return std::nullopt;
  PreviewLease lease;
  lease.preview_session_id = preview_session_id;
  lease.token = *token;
  lease.deadline = now_() + kLeaseLength;
  lease.owner = owner;
  *preview = std::move(lease);
  return *token;
}

bool Leases::renew_preview(const uuid::Uuid& session, const std::string& preview_session_id) {
  const Instant now = now_();
  if (!visible_gui(session, now)) return false;
  auto preview = preview_.lock_anyway();
  if (!preview->has_value()) return false;
  PreviewLease& lease = **preview;
  // An expired lease cannot be revived, even by its owner.
  if (lease.owner.id != session || lease.preview_session_id != preview_session_id ||
      lease.deadline <= now) {
    return false;
  }
  lease.deadline = now + kLeaseLength;
  return true;
}

std::optional<context::Session> Leases::stream_owner(const uuid::Uuid& stream_session,
                                                          const std::string& preview_session_id,
                                                          const std::string& token) {
  const Instant now = now_();
  // Both locks are held, GUI first, so that the lease and its owner's visibility are judged
  // together.
  auto table = gui_.lock_anyway();
  auto preview = preview_.lock_anyway();
  if (!preview->has_value()) return std::nullopt;
  PreviewLease& lease = **preview;
  // The token is a secret: compared without an early exit.
  const bool token_matches = secure_equal(lease.token, token);
  if (!lease.owner.is_live() || lease.deadline <= now ||
      lease.preview_session_id != preview_session_id || !token_matches) {
    return std::nullopt;
  }
  if (!visible_in(*table, lease.owner.id, now)) return std::nullopt;
  // The first accepted call binds the stream to its session; after that another session is refused
  // even with the right token.
  if (lease.stream_claimed) {
    if (lease.stream_id != stream_session) return std::nullopt;
  } else {
    lease.stream_claimed = true;
    lease.stream_id = stream_session;
  }
  // Each accepted call renews the preview lease too, so a flowing stream keeps it alive without
  // `renew_preview`.
  lease.deadline = now + kLeaseLength;
  return lease.owner;
}

std::optional<std::string> Leases::release_preview(const uuid::Uuid& session) {
  auto preview = preview_.lock_anyway();
  if (!preview->has_value() || (*preview)->owner.id != session) return std::nullopt;
  std::string id = std::move((*preview)->preview_session_id);
  preview->reset();
  return id;
}

// Gives up the whole preview lease, not just the claim. `stream_id` means something only once
// `stream_claimed` is set, hence the order of the tests.
std::optional<std::string> Leases::release_stream(const uuid::Uuid& session) {
  auto preview = preview_.lock_anyway();
  if (!preview->has_value() || !(*preview)->stream_claimed || (*preview)->stream_id != session) {
    return std::nullopt;
  }
  std::string id = std::move((*preview)->preview_session_id);
  preview->reset();
  return id;
}

// Removes the lease whoever owns it.
std::optional<std::string> Leases::revoke_preview() {
  auto preview = preview_.lock_anyway();
  if (!preview->has_value()) return std::nullopt;
  std::string id = std::move((*preview)->preview_session_id);
  preview->reset();
  return id;
}

std::optional<std::string> Leases::disconnect(const uuid::Uuid& session) {
  {
    auto table = gui_.lock_anyway();
    table->erase(session);
  }
  // The session may be the owner or the stream; as there is only one preview lease, one id is
  // enough to report.
  if (auto released = release_preview(session)) return released;
  return release_stream(session);
}

Expired Leases::expire(Instant now) {
  Expired expired;
  auto table = gui_.lock_anyway();
  for (auto it = table->begin(); it != table->end();) {
    if (it->second.deadline <= now) {
      expired.sessions.push_back(it->first);
      it = table->erase(it);
    } else {
      ++it;
    }
  }
  auto preview = preview_.lock_anyway();
  if (!preview->has_value()) return expired;
  const PreviewLease& lease = **preview;
  // The table has just been swept under the same lock, so an owner whose GUI lease ran out takes
  // the preview along: with deadlines of 15 for the GUI and 20 for the preview, both go at 15. A
  // hidden or minimized owner loses it as well.
  const bool keep = lease.deadline > now && lease.owner.is_live() && !table->empty() &&
                    visible_in(*table, lease.owner.id, now);
  if (!keep) {
    expired.preview = lease.preview_session_id;
    preview->reset();
  }
  return expired;
}

}  // namespace tovu::control::leases
