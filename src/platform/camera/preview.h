// The camera preview as the control server reaches it: stopping a preview
// session, capturing one frame, and whether the user session is blocked.
//
// This build has no camera driver behind it yet: no preview ever starts, a
// capture fails and the user session counts as active. Tests put their own
// bridge in with `install_bridge` to drive the control side.
#ifndef TOVU_PLATFORM_CAMERA_PREVIEW_H_
#define TOVU_PLATFORM_CAMERA_PREVIEW_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::platform::camera {

struct Bridge {
  // Blocking: one frame of the preview session as the bridge's JSON.
  std::function<Result<json::Value>(const std::string&)> capture_frame;
  std::function<void(const std::string&)> stop_preview;
  std::function<bool()> user_session_blocked;
};

// Replaces the bridge (an empty member keeps the built-in answer).
void install_bridge(Bridge bridge);

Result<json::Value> capture_frame(const std::string& preview_session_id);
void stop_preview(const std::string& preview_session_id);
bool user_session_blocked();

}  // namespace tovu::platform::camera

#endif  // TOVU_PLATFORM_CAMERA_PREVIEW_H_
