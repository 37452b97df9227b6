#include "platform/camera/preview.h"

#include <memory>
#include <mutex>

namespace tovu::platform::camera {

namespace {

std::mutex bridge_mutex;
std::shared_ptr<const Bridge> installed = std::make_shared<const Bridge>();

std::shared_ptr<const Bridge> current() {
  std::lock_guard lock(bridge_mutex);
  return installed;
}

}  // namespace

void install_bridge(Bridge bridge) {
  auto next = std::make_shared<const Bridge>(std::move(bridge));
  std::lock_guard lock(bridge_mutex);
  installed = std::move(next);
}

Result<json::Value> capture_frame(const std::string& preview_session_id) {
  auto bridge = current();
  if (bridge->capture_frame) return bridge->capture_frame(preview_session_id);
  return fail("Camera preview unavailable");
}

void stop_preview(const std::string& preview_session_id) {
  auto bridge = current();
  if (bridge->stop_preview) bridge->stop_preview(preview_session_id);
}

bool user_session_blocked() {
  auto bridge = current();
  return bridge->user_session_blocked ? bridge->user_session_blocked() : false;
}

}  // namespace tovu::platform::camera
