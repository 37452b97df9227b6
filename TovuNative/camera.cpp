#include "TovuNative/camera.h"

#include <cstdlib>
#include <cstring>

#include "TovuNative/camera_controller.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/monitor.h"
#include "TovuNative/snapshot_rules.h"

namespace tovu::native {

void stop_every_camera() {
  if (auto running = camera::controller_if_made()) running->stop_all();
}

namespace camera {

bool default_camera_busy() {
  std::shared_ptr<Driver> cameras = driver();
  const std::vector<Camera> listed = cameras->cameras();
  if (listed.empty()) return false;
  if (auto running = controller_if_made()) {
    if (running->held_camera() == listed.front().id) return false;
  }
  return cameras->in_use(listed.front());
}

bool preview_active() {
  auto running = controller_if_made();
  return running && running->preview_active();
}

}  // namespace camera

}  // namespace tovu::native

extern "C" {

char* tovu_camera_devices(void) {
  try {
    return tovu::native::duplicate_json(tovu::native::camera::device_list(*tovu::native::camera::driver()));
  } catch (...) {
    return nullptr;
  }
}

char* tovu_camera_preview_start(const char* device_id) {
  try {
    return tovu::native::duplicate_json(tovu::native::camera::controller()->start_preview(device_id));
  } catch (...) {
    return nullptr;
  }
}

char* tovu_camera_preview_frame(const char* session_id) {
  try {
    return tovu::native::duplicate_json(tovu::native::camera::controller()->preview_frame(session_id));
  } catch (...) {
    return nullptr;
  }
}

void tovu_camera_preview_stop(const char* session_id) {
  try {
    if (session_id == nullptr) {
      tovu::native::stop_every_camera();
    } else {
      tovu::native::camera::controller()->stop_preview(session_id);
    }
  } catch (...) {
  }
}

int32_t tovu_camera_burst(const char* device_id, void** out_pixels, int32_t* out_width, int32_t* out_height,
                          int32_t* out_count) {
  *out_pixels = nullptr;
  *out_count = 0;
  try {
    if (tovu::native::on_main_thread()) return -7;
    tovu::native::camera::Burst burst;
    const int32_t code = tovu::native::camera::controller()->burst(device_id, burst);
    if (code != 0) return code;
    *out_pixels = burst.pixels.release();
    *out_width = burst.width;
    *out_height = burst.height;
    *out_count = burst.count;
    return 0;
  } catch (...) {
    return -4;
  }
}

}  // extern "C"
