// Time-limited claims of control connections: one GUI lease per GUI
// connection, renewed by its heartbeats, and at most one camera preview
// lease with its token and frame-stream claim.
//
//   control::leases::Leases leases;                 // the monotonic clock
//   leases.heartbeat(id, /*visible=*/true, /*focused=*/true, /*minimized=*/false);
//   auto token = leases.set_preview(session, "camera-1");
//
// Every lease lasts 15 s from its last renewal and is valid while its
// deadline is strictly later than now. Operations that remove the preview
// lease hand back its preview session id; stopping that camera is the
// caller's work. Two blocking locks (GUI table first when both are held),
// usable even after a holder failed.
#ifndef TOVU_CONTROL_LEASES_H_
#define TOVU_CONTROL_LEASES_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/context/context.h"
#include "base/sync/guarded.h"
#include "base/uuid.h"

namespace tovu::control::leases {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

inline constexpr std::chrono::seconds kLeaseLength{15};

struct GuiLease {
  Instant deadline;
  bool visible = false;
  bool focused = false;
  bool minimized = false;
};

struct PreviewLease {
  std::string preview_session_id;
  std::string token;
  Instant deadline;
  context::Session owner;
  bool stream_claimed = false;
  uuid::Uuid stream_id;
};

struct Expired {
  std::vector<uuid::Uuid> sessions;
  std::optional<std::string> preview;
};

struct UuidHash {
  std::size_t operator()(const uuid::Uuid& id) const noexcept;
};

class Leases {
 public:
  explicit Leases(std::function<Instant()> now = [] { return Clock::now(); });

  void heartbeat(const uuid::Uuid& session, bool visible, bool focused, bool minimized);
  bool visible_gui(const uuid::Uuid& session, Instant at);
  bool focused();
  bool can_preview(const uuid::Uuid& session);
  std::optional<std::string> set_preview(const context::Session& owner,
                                         const std::string& preview_session_id);
  bool renew_preview(const uuid::Uuid& session, const std::string& preview_session_id);
  std::optional<context::Session> stream_owner(const uuid::Uuid& stream_session,
                                                    const std::string& preview_session_id,
                                                    const std::string& token);
  std::optional<std::string> release_preview(const uuid::Uuid& session);
  std::optional<std::string> release_stream(const uuid::Uuid& session);
  std::optional<std::string> revoke_preview();
  std::optional<std::string> disconnect(const uuid::Uuid& session);
  Expired expire(Instant now);

 private:
  using GuiTable = std::unordered_map<uuid::Uuid, GuiLease, UuidHash>;
  static bool visible_in(const GuiTable& table, const uuid::Uuid& session, Instant at);

  std::function<Instant()> now_;
  sync::Guarded<GuiTable> gui_;
  sync::Guarded<std::optional<PreviewLease>> preview_;
};

}  // namespace tovu::control::leases

#endif  // TOVU_CONTROL_LEASES_H_
