// The camera's two hot paths on the fake driver: one preview poll of a
// 640x480 frame (BGRA to JPEG at quality 60 to the data URL), and a burst
// of 8 frames copied out once the eighth frame is kept.
#include <benchmark/benchmark.h>

#include <future>
#include <random>
#include <thread>

#include "TovuNative/camera_controller.h"
#include "TovuNative/camera_testing.h"
#include "TovuNative/testing.h"

namespace {

namespace camera = tovu::native::camera;

// A picture with gradients and noise, so that the JPEG has real work.
camera::Picture test_picture() {
  camera::Picture picture{std::vector<std::uint8_t>(640 * 480 * 4), 640, 480};
  std::mt19937 noise(7);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      std::uint8_t* pixel = &picture.bgra[(static_cast<std::size_t>(y) * 640 + x) * 4];
      pixel[0] = static_cast<std::uint8_t>(x * 255 / 640 + noise() % 16);
      pixel[1] = static_cast<std::uint8_t>(y * 255 / 480 + noise() % 16);
      pixel[2] = static_cast<std::uint8_t>((x + y) % 256);
      pixel[3] = 0xFF;
    }
  }
  return picture;
}

camera::testing::FakeCameras& cameras() {
  tovu::native::testing::use_fake();
  camera::testing::FakeCameras& fake = camera::testing::use_fake();
  fake.driver->add({"cam-1", "Front", "front"});
  return fake;
}

void BM_PreviewFrame(benchmark::State& state) {
  camera::testing::FakeCameras& fake = cameras();
  auto controller = camera::controller();
  const std::string token = *controller->start_preview("cam-1").find("session_id")->as_string();
  fake.clock = 100.0;
  fake.driver->stream()->push(test_picture());
  fake.clock = 100.7;
  fake.driver->stream()->push(test_picture());
  // Without the vision module a poll answers no image, and quickly.
  const auto first = controller->preview_frame(token);
  const auto* image = first.find("image");
  if (image == nullptr || !image->is_string()) state.SkipWithError("the preview answered no image");
  for (auto _ : state) {
    benchmark::DoNotOptimize(controller->preview_frame(token));
  }
  controller->stop_preview(token);
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BurstOfEight(benchmark::State& state) {
  camera::testing::FakeCameras& fake = cameras();
  auto controller = camera::controller();
  const camera::Picture picture = test_picture();
  double clock = 100.0;
  for (auto _ : state) {
    state.PauseTiming();
    camera::Burst burst;
    fake.clock = clock;  // the burst's six seconds start now
    auto running = std::async(std::launch::async, [&] { return controller->burst("cam-1", burst); });
    while (!controller->burst_waiting()) std::this_thread::yield();
    fake.clock = clock;
    fake.driver->stream()->push(picture);
    for (int i = 0; i < 7; ++i) {
      fake.clock = clock + 0.75 + 0.2 * i;
      fake.driver->stream()->push(picture);
    }
    fake.clock = clock + 0.75 + 0.2 * 7;
    camera::Picture last = picture;
    state.ResumeTiming();
    fake.driver->stream()->push(std::move(last));
    const std::int32_t status = running.get();
    if (status != 0 || burst.count != 8) {
      state.SkipWithError(("the burst answered " + std::to_string(status) + " with " + std::to_string(burst.count) +
                           " frames").c_str());
      break;
    }
    clock += 10.0;
  }
}
BENCHMARK(BM_BurstOfEight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
