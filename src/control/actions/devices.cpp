// Permissions, the player, presence and identity, the camera preview and
// the output devices. This build has no camera: those rows answer what the
// service answers without one.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/core.h"
#include "control/actions/actions.h"
#include "platform/native/capabilities.h"
#include "platform/native/permissions.h"
#include "platform/speech/audio_player.h"

namespace tovu::control::actions {

namespace {


constexpr std::array<std::string_view, 16> kPresenceActions = {
    "enroll",
    "enroll_add",
    "verify",
    "forget",
    "unlock_identity",
    "request_camera",
    "request_calendar",
    "request_accessibility",
    "request_input_monitoring",
    "request_notifications",
    "open_camera_settings",
    "open_calendar_settings",
    "open_full_disk_settings",
    "open_notifications_settings",
    "open_accessibility_settings",
    "open_input_monitoring_settings"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view known : names) {
    if (known == name) return true;
  }
  return false;
}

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

// The frame of a preview that is not running.
json::Value stopped_frame() {
  json::Object frame;
  frame["active"] = false;
  frame["image"] = nullptr;
  frame["sequence"] = 0;
  frame["error"] = "摄像头预览已停止";
  return json::Value(std::move(frame));
}

}  // namespace

Task<Answer> get_permissions(Core& core) {
  co_return co_await core.runtime_handle().spawn_blocking([] { return platform::native::permissions(); });
}

Task<Answer> presence_action(Core& core, params::ActionParams params) {
  if (!among(kPresenceActions, params.action)) co_return failed("未知身份操作");
  if (params.action == "enroll" || params.action == "enroll_add" || params.action == "verify") {
    auto answer = co_await core.presence_action(params.action, false);
    if (!answer) co_return failed(answer.error().message);
    co_return std::move(*answer);
  }
  if (const auto pane = settings_pane(params.action)) {
    auto open = [name = std::string(*pane)] { return platform::native::open_settings(name); };
    auto opened = co_await core.runtime_handle().spawn_blocking(std::move(open));
    if (!opened) co_return failed(opened.error().message);
    json::Object answer;
    answer["outcome"] = "opened";
    co_return json::Value(std::move(answer));
  }
  if (params.action == "forget") {
    if (auto refused = guard(core)) co_return *refused;
  }
  co_return unavailable();
}

Task<Answer> get_output_devices(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto devices = co_await core.runtime_handle().spawn_blocking([] { return platform::speech::devices(); });
  if (!devices) co_return failed(devices.error().message);
  json::Array list;
  for (const platform::speech::OutputDevice& device : *devices) {
    json::Object entry;
    entry["id"] = device.id;
    entry["name"] = device.name;
    entry["is_default"] = device.is_default;
    list.emplace_back(std::move(entry));
  }
  co_return json::Value(std::move(list));
}

Task<Answer> get_camera_devices(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  co_return json::Value(json::Array{});
}

Task<Answer> start_camera_preview(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  co_return failed("未发现可用摄像头，请连接设备后刷新列表");
}

Task<Answer> get_camera_frame(Core& core, params::CameraSessionParams) {
  if (auto refused = guard(core)) co_return *refused;
  co_return stopped_frame();
}

// No preview runs in this build; the stop still ends what the runtime
// thinks is open, so automatic camera checks are not refused after it.
Task<Answer> stop_camera_preview(Core& core, params::CameraSessionParams) {
  if (auto refused = guard(core)) co_return *refused;
  app::core::runtime::camera_preview_stopped(*core.runtime().lock_anyway());
  co_return json::Value(nullptr);
}

}  // namespace tovu::control::actions
