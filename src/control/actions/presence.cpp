// The presence and identity page's action: the owner's face (enrol, add an
// angle, verify), forgetting and restoring the identity profile, the
// permission prompts and the system settings panes. Only "forget" and
// "unlock_identity" change the runtime's presence record, under the runtime
// lock and followed by a change signal.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "TovuNative/permissions.h"
#include "app/core/core.h"
#include "app/core/player_calls.h"
#include "app/core/runtime_state.h"
#include "app/host/session_host.h"
#include "base/runtime/oneshot.h"
#include "control/actions/actions.h"
#include "platform/face/identity.h"
#include "platform/native/capabilities.h"

namespace tovu::control::actions {

namespace {

constexpr std::string_view kChannelClosed = "channel closed";

// The settings pane an "open_..._settings" action opens.
std::optional<std::string_view> settings_pane(std::string_view action) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kPanes = {{
      {"open_camera_settings", "camera"},
      {"open_calendar_settings", "calendar"},
      {"open_full_disk_settings", "full_disk_access"},
      {"open_notifications_settings", "notifications"},
      {"open_accessibility_settings", "accessibility"},
      {"open_input_monitoring_settings", "input_monitoring"}}};
  for (const auto& [name, pane] : kPanes) {
    if (name == action) return pane;
  }
  return std::nullopt;
}

// The permission prompt of a "request_..." action; calendar access has no
// prompt here (there is no system calendar), so it does nothing.
std::optional<void (*)()> permission_request(std::string_view action) {
  if (action == "request_camera") return &tovu_request_camera_permission;
  if (action == "request_accessibility") return &tovu_request_accessibility_permission;
  if (action == "request_input_monitoring") return &tovu_request_input_monitoring_permission;
  if (action == "request_calendar") return [] {};
  return std::nullopt;
}

json::Value outcome(std::string_view value) {
  json::Object answer;
  answer["outcome"] = std::string(value);
  return json::Value(std::move(answer));
}

Task<Answer> forget(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto forgotten = co_await core.runtime_handle().spawn_blocking([]() -> Result<void> {
    try {
      return platform::face::forget_identity();
    } catch (...) {
      return fail("Identity removal ended without an answer");
    }
  });
  if (!forgotten) co_return failed(forgotten.error());
  {
    auto state = core.runtime().lock_anyway();
    app::core::runtime::invalidate(*state, "unknown", "身份档案已删除");
    state->presence.enrolled = false;
    state->presence.identity_samples = 0;
  }
  // The pause is a command the audio thread answers; it is never awaited
  // under the runtime lock, and its answer does not matter here.
  (void)co_await app::core::player::pause(core);
  core.changed();
  co_return outcome("forgotten");
}

Task<Answer> unlock_identity(Core& core) {
  // A restore that throws answers its own text and changes nothing.
  auto ran = co_await core.runtime_handle().spawn_blocking([]() -> std::optional<Result<std::uint64_t>> {
    try {
      return platform::face::unlock_identity();
    } catch (...) {
      return std::nullopt;
    }
  });
  if (!ran) co_return failed("Identity restore ended without an answer");
  const Result<std::uint64_t>& restored = *ran;
  {
    auto state = core.runtime().lock_anyway();
    if (restored) {
      state->presence.enrolled = *restored != 0;
      state->presence.identity_samples = *restored;
      state->presence.identity_storage_error.reset();
      app::core::runtime::invalidate(*state, "unknown", "档案访问已恢复，等待本人核验");
    } else {
      state->presence.identity_storage_error = restored.error().message;
    }
  }
  core.changed();
  if (!restored) co_return failed(restored.error());
  json::Object answer;
  answer["samples"] = *restored;
  co_return json::Value(std::move(answer));
}

// Opens the notifications pane on the main thread and waits for the job's
// answer; a job dropped unrun (no session host to run it) closes the reply.
Task<Answer> request_notifications(Core& core) {
  auto channel = ::tovu::runtime::make_oneshot<Result<void>>();
  ::tovu::runtime::OneShotReceiver<Result<void>> reply = std::move(channel.receiver);
  {
    auto job = [sender = std::move(channel.sender), program = core.settings_program()]() mutable {
      sender.send(platform::native::open_settings("notifications", program));
    };
    if (const auto& host = core.host()) {
      if (auto dispatched = host->dispatch(std::move(job)); !dispatched) co_return failed(dispatched.error());
    }
  }
  std::optional<Result<void>> opened = co_await reply.receive();
  if (!opened) co_return failed(std::string(kChannelClosed));
  if (!*opened) co_return failed(opened->error());
  co_return outcome("requested");
}

}  // namespace

Task<Answer> presence_action(Core& core, params::ActionParams params) {
  const std::string& action = params.action;
  if (action == "enroll" || action == "enroll_add" || action == "verify") {
    auto answer = co_await core.presence_action(action, false);
    if (!answer) co_return failed(answer.error());
    co_return std::move(*answer);
  }
  if (action == "forget") co_return co_await forget(core);
  if (action == "unlock_identity") co_return co_await unlock_identity(core);
  if (action == "request_notifications") co_return co_await request_notifications(core);
  if (const auto request = permission_request(action)) {
    (*request)();
    co_return outcome("requested");
  }
  if (const auto pane = settings_pane(action)) {
    auto open = [name = std::string(*pane), program = core.settings_program()] {
      return platform::native::open_settings(name, program);
    };
    auto opened = co_await core.runtime_handle().spawn_blocking(std::move(open));
    if (!opened) co_return failed(opened.error());
    co_return outcome("opened");
  }
  co_return refused_params("action: unknown presence action `" + action + "`");
}

}  // namespace tovu::control::actions
