/*
 * Answers a preview frame request by running the same ownership and session checks before and
 * after a blocking camera capture, because the state can change while the coroutine waits.
 * check_authority is the entry: it awaits frame_for and, on a refusal, releases the connection's
 * stream claim and stops the preview that went with it. stop and note_frame both clear the preview
 * flags under the runtime lock.
 */
#include "control/preview.h"

#include <chrono>

#include "app/core/core.h"
#include "base/context/context.h"
#include "base/json/write.h"
#include "base/runtime/timer.h"
#include "control/leases.h"
#include "control/server/errors.h"
#include "platform/camera/preview.h"

namespace tovu::control {

namespace asio = boost::asio;
using server::requests::Outcome;
namespace errors = server::errors;

namespace server::requests {

// The user-session and history check of a preview, in the owner's context:
// the history revision, or the refusal.
std::expected<std::uint64_t, ControlError> check_user_session(app::core::Core& core) {
  if (platform::camera::user_session_blocked()) return std::unexpected(errors::kSessionInactive);
  // The guard is held until the return, so the lock state, the presence and the revision all
  // belong to one moment.
  auto runtime = core.runtime().lock_anyway();
  if (!context::request_active() || runtime->history.is_locked()) {
    return std::unexpected(errors::kPreviewOwnerLocked);
  }
  if (runtime->presence.locked) return std::unexpected(errors::kSessionLocked);
  return runtime->history.revision();
}

}  // namespace server::requests

namespace preview {

namespace {

constexpr auto kCaptureLimit = std::chrono::seconds(2);

// Installs the owner's session as the current context for this call only. The scope ends on
// return, so the context is never held across a co_await.
std::expected<std::uint64_t, ControlError> check_as(app::core::Core& core, const context::Session& owner) {
  context::Call call;
  call.session = owner;
  context::Scope scope(std::move(call));
  return server::requests::check_user_session(core);
}

asio::awaitable<Outcome> frame_for(server::ServerState& state, const uuid::Uuid& connection,
                                   const params::Frame& frame) {
  app::core::Core& core = *state.core;
  auto owner = state.leases->stream_owner(connection, frame.session_id, frame.capability);
  if (!owner) co_return std::unexpected(errors::kPreviewAuthority);
  auto before = check_as(core, *owner);
  if (!before) co_return std::unexpected(before.error());
  // The id is copied into the closure because the job runs on another thread and must not depend
  // on the lifetime of `frame`.
  auto capture = [id = frame.session_id] { return platform::camera::capture_frame(id); };
  auto running = core.runtime_handle().spawn_blocking(std::move(capture));
  auto captured = co_await runtime::with_timeout(std::move(running), kCaptureLimit);
  // Two layers are unwrapped: the outer one is empty when the time limit passed, the inner one
  // when the capture itself failed.
  if (!captured) co_return std::unexpected(errors::kPreviewDeadline);
  if (!*captured) co_return std::unexpected(errors::kPreviewCapture);
  // Done before the second round of checks, so an ended preview clears the flags even if this
  // frame is then refused.
  note_frame(core, **captured);
  // The claim may have been released or taken over during the capture, so it is looked up again
  // and must still belong to the same session.
  auto again = state.leases->stream_owner(connection, frame.session_id, frame.capability);
  if (!again || again->id != owner->id) co_return std::unexpected(errors::kPreviewAuthority);
  auto after = check_as(core, *again);
  if (!after) co_return std::unexpected(after.error());
  // Both checks can pass although the history changed in between; revisions such as 7 before and 8
  // after refuse the frame.
  if (*after != *before) co_return std::unexpected(errors::kPreviewAuthority);
  // Counts the compact text of the frame alone, without the reply around it. The limit lies 128
  // bytes below 1 MiB (1,048,576).
  if (json::write_compact(**captured).size() > kMaxFrameAnswer) co_return std::unexpected(errors::kPreviewTooLarge);
  co_return std::move(**captured);
}

}  // namespace

void stop(app::core::Core& core, const std::string& preview_session_id) {
  // The lock is a temporary that ends with this statement, so the runtime is not locked while the
  // camera is being stopped.
  app::core::runtime::camera_preview_stopped(*core.runtime().lock_anyway());
  (void)platform::camera::stop_preview(preview_session_id);
}

void note_frame(app::core::Core& core, const json::Value& frame) {
  const json::Value* active = frame.find("active");
  // Only a boolean false clears the flags; a missing `active` or one of another type changes
  // nothing.
  if (active != nullptr && active->as_bool() == false) {
    app::core::runtime::camera_preview_stopped(*core.runtime().lock_anyway());
  }
}

asio::awaitable<Outcome> check_authority(server::ServerState& state, const uuid::Uuid& connection,
                                         const params::Frame& frame) {
  Outcome outcome = co_await frame_for(state, connection, frame);
  if (!outcome) {
    // release_stream gives an id only when there was a claim to end, so a refused request from
    // another connection does not stop the running preview.
    if (auto ended = state.leases->release_stream(connection)) stop(*state.core, *ended);
  }
  co_return outcome;
}

}  // namespace preview
}  // namespace tovu::control
