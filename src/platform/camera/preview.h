// The service's side of the camera: identifiers checked before they reach
// the native bridge, the saved camera selection ("camera-default.json" in
// the data directory) that turns "default" into one camera for good, the
// preview start's status codes as messages, and the stops and frames the
// control layer asks for. Every call blocks: callers run each in the pool
// for blocking work.
//
//   auto started = platform::camera::start_preview("default");
//   auto frame = platform::camera::capture_frame(*started->find("session_id")->as_string());
//
// Tests put their own bridge in with `install_bridge` to drive the control
// side; an empty member keeps the native bridge's answer.
#ifndef TOVU_PLATFORM_CAMERA_PREVIEW_H_
#define TOVU_PLATFORM_CAMERA_PREVIEW_H_

#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::platform::camera {

inline constexpr std::string_view kBindingFile = "camera-default.json";
inline constexpr std::string_view kInvalidIdentifier = "摄像头或预览标识无效";

struct Bridge {
  // Blocking: one frame of the preview session as the bridge's JSON.
  std::function<Result<json::Value>(const std::string&)> capture_frame;
  std::function<void(const std::string&)> stop_preview;
  std::function<bool()> user_session_blocked;
};

// Replaces the bridge (an empty member keeps the built-in answer).
void install_bridge(Bridge bridge);

// 1 to 512 bytes of UTF-8 without control characters (below U+0020 and
// U+007F to U+009F).
bool valid_identifier(std::string_view text);
// The identifier as the bridge takes it, or kInvalidIdentifier.
Result<std::string> native_identifier(std::string_view text);

Result<std::filesystem::path> binding_path();
// The camera to use for `requested`: itself, or for "default" the saved
// selection, else the camera the list marks default (else the first), which
// is then saved.
Result<std::string> resolve_device(std::string_view requested);
// The bridge's start answer ({"status": 0, "session_id", "device_id",
// "device_name"}), or the status's message.
Result<json::Value> start_preview(std::string_view requested);
// The frame answer ({"active", "image", "sequence", "error"}); an inactive
// answer is a result, not an error.
Result<json::Value> capture_frame(const std::string& preview_session_id);
// An empty id stops every camera activity of the bridge.
Result<void> stop_preview(const std::string& preview_session_id);
Result<json::Value> list_cameras();
// Forgets the saved selection; without one it succeeds.
Result<void> reset_default_binding();
bool user_session_blocked();

// The message of a preview start's status (0 has none).
std::string status_message(std::optional<std::int64_t> status);

}  // namespace tovu::platform::camera

#endif  // TOVU_PLATFORM_CAMERA_PREVIEW_H_
