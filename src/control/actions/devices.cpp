// Permissions, the player, presence and identity, the camera preview and
// the output devices.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/core.h"
#include "control/actions/actions.h"
#include "control/preview.h"
#include "platform/camera/preview.h"
#include "platform/native/capabilities.h"
#include "platform/native/permissions.h"
#include "platform/speech/audio_player.h"

namespace tovu::control::actions {

// Answers without the history guard. The query runs on the blocking pool, so the coroutine's
// thread stays free meanwhile.
Task<Answer> get_permissions(Core& core) {
  co_return co_await core.runtime_handle().spawn_blocking([] { return platform::native::permissions(); });
}

Task<Answer> get_output_devices(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto devices = co_await core.runtime_handle().spawn_blocking([] { return platform::speech::devices(); });
  if (!devices) co_return failed(devices.error());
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
  auto listed = co_await core.runtime_handle().spawn_blocking([] { return platform::camera::list_cameras(); });
  if (!listed) co_return failed(listed.error());
  co_return std::move(*listed);
}

// Marks the preview as starting and open, starts the camera on the blocking pool, then settles
// both flags from the result. The runtime lock is taken in two separate scopes and released before
// the wait between them, so other users of that state are not held up by the camera.
Task<Answer> start_camera_preview(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  {
    auto runtime = core.runtime().lock_anyway();
    if (runtime->presence.locked) co_return failed("请先解锁电脑");
    if (runtime->camera_running) co_return failed("身份核验正在进行，请稍后开启预览");
    // Set under the same lock as the two checks above, so nothing that takes this lock can slip in
    // between.
    runtime->camera_preview_starting = true;
    runtime->camera_preview_open = true;
  }
  const std::string device = core.settings().lock_anyway()->camera_device_id;
  // A start that throws counts as a failed start: the flags still settle.
  auto start = [device]() -> Result<json::Value> {
    try {
      return platform::camera::start_preview(device);
    } catch (const std::exception& error) {
      return fail(error.what());
    }
  };
  auto started = co_await core.runtime_handle().spawn_blocking(std::move(start));
  {
    // Runs for a failed start as well, before that failure is answered; otherwise both flags would
    // stay set.
    auto runtime = core.runtime().lock_anyway();
    runtime->camera_preview_starting = false;
    runtime->camera_preview_open = started.has_value();
  }
  core.changed();
  if (!started) co_return failed(started.error());
  co_return std::move(*started);
}

Task<Answer> get_camera_frame(Core& core, params::CameraSessionParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // Checked before the capture, so a locked computer ends the preview and gives a failure instead
  // of a frame.
  if (core.runtime().lock_anyway()->presence.locked) {
    preview::stop(core, std::string());
    co_return failed("电脑已锁屏，摄像头预览已停止");
  }
  auto capture = [id = params.session_id] { return platform::camera::capture_frame(id); };
  auto frame = co_await core.runtime_handle().spawn_blocking(std::move(capture));
  if (!frame) co_return failed(frame.error());
  // Has to come before the next line, which moves the frame out.
  preview::note_frame(core, *frame);
  co_return std::move(*frame);
}

// Takes no history guard, so a preview can be ended while the history is locked. A session id that
// does not convert fails before anything is stopped.
Task<Answer> stop_camera_preview(Core& core, params::CameraSessionParams params) {
  auto id = platform::camera::native_identifier(params.session_id);
  if (!id) co_return failed(id.error());
  auto stop = [&core, id = *id] { preview::stop(core, id); };
  co_await core.runtime_handle().spawn_blocking(std::move(stop));
  co_return json::Value(nullptr);
}

}  // namespace tovu::control::actions
