// The bridge's fake camera "cam-1" handing one burst of chosen frames to
// whoever asks for one next (the face verification's burst).
//
//   tovu::testing::FaceCamera camera;
//   auto feeding = camera.feed({frame, frame, frame});   // returns at once
//   ... verify ...; feeding.get();
#ifndef TOVU_TESTS_SUPPORT_FACE_CAMERA_H_
#define TOVU_TESTS_SUPPORT_FACE_CAMERA_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "TovuNative/camera_testing.h"

namespace tovu::testing {

class FaceCamera {
 public:
  FaceCamera() : fake_(&native::camera::testing::use_fake()) { fake_->driver->add({"cam-1", "Front", "front"}); }
  ~FaceCamera() { native::camera::controller()->stop_all(); }

  // Waits (up to 20 s) for a burst, then gives it a warm-up frame and
  // `frames` (past the 0.7-s warm-up and 0.18 s apart, with room for
  // rounding); fewer than 8 end the burst by its 6-s window.
  // `before_last` runs just before the last frame goes in.
  std::future<bool> feed(std::vector<std::vector<std::uint8_t>> frames, int width, int height,
                         std::function<void()> before_last = {}) {
    return std::async(std::launch::async, [this, frames = std::move(frames), width, height,
                                           before_last = std::move(before_last)] {
      auto controller = native::camera::controller();
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!controller->burst_waiting()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const double start = fake_->clock.load() + 1.0;
      push(start, frames.front(), width, height);
      for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i + 1 == frames.size() && before_last) before_last();
        push(start + 0.75 + 0.2 * i, frames[i], width, height);
      }
      if (frames.size() < 8) fake_->clock = start + 10.0;
      return true;
    });
  }
  // Opened cameras so far.
  std::vector<std::string> opened() { return fake_->driver->opened(); }

 private:
  void push(double at, const std::vector<std::uint8_t>& frame, int width, int height) {
    fake_->clock = at;
    if (auto stream = fake_->driver->stream()) stream->push({frame, width, height});
  }

  native::camera::testing::FakeCameras* fake_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_FACE_CAMERA_H_
