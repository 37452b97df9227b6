// The camera controller on the fake driver and clock: which frames are
// kept, the preview's answers and its watchdog, reuse and switching of the
// open camera, bursts, and the stops.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "TovuNative/camera.h"
#include "TovuNative/camera_controller.h"
#include "TovuNative/camera_testing.h"
#include "TovuNative/monitor.h"
#include "TovuNative/snapshot.h"
#include "TovuNative/testing.h"
#include "desktop_servers.h"
#include "platform/native/bridge_json.h"

namespace {

namespace native = tovu::native;
namespace camera = tovu::native::camera;
namespace json = tovu::json;
using tovu::testing::desktop::eventually;

camera::Picture picture(int width = 64, int height = 48) {
  return camera::Picture{std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0x80), width, height};
}

json::Value taken(char* text) {
  auto value = tovu::platform::native::take_json(text);
  EXPECT_TRUE(value.has_value());
  return value ? *value : json::Value();
}

std::string text_at(const json::Value& value, std::string_view key) {
  const json::Value* found = value.find(key);
  return found != nullptr && found->is_string() ? *found->as_string() : std::string();
}

std::int64_t number_at(const json::Value& value, std::string_view key) {
  const json::Value* found = value.find(key);
  return found != nullptr ? found->as_i64().value_or(-100) : -100;
}

class Camera : public ::testing::Test {
 protected:
  void SetUp() override {
    native::testing::use_fake();
    native::testing::reset_session();
    fake_ = &camera::testing::use_fake();
    fake_->driver->add({"cam-1", "Front", "front"});
    fake_->driver->add({"cam-2", "Back", "back"});
    controller_ = camera::controller();
  }

  // Starts a preview and answers its token.
  std::string start(const std::string& device = "cam-1") {
    const json::Value answer = controller_->start_preview(device);
    EXPECT_EQ(number_at(answer, "status"), 0) << device;
    return text_at(answer, "session_id");
  }
  // Hands one frame to the open camera at time `at`.
  void frame_at(double at, camera::Picture p = picture()) {
    fake_->clock = at;
    fake_->driver->stream()->push(std::move(p));
  }
  // The kept frames' count as the preview's sequence shows it.
  std::int64_t sequence(const std::string& token) { return number_at(controller_->preview_frame(token), "sequence"); }

  camera::testing::FakeCameras* fake_ = nullptr;
  std::shared_ptr<camera::Controller> controller_;
};

TEST_F(Camera, KeepsOneFrameEvery018SecondsAfterTheWarmUpAndDropsOversizedOnes) {
  const std::string token = start();
  struct Step {
    double at;
    camera::Picture p;
    std::int64_t sequence;
  };
  const Step steps[] = {
      {100.0, picture(), 0},         // the first frame starts the warm-up
      {100.69, picture(), 0},        // still warming up
      {100.7, picture(), 1},         // kept
      {100.8, picture(), 1},         // too soon after the last kept one
      {100.9, picture(), 2},         // kept
      {101.1, picture(1921, 2), 2},  // too wide: dropped, but it counts as taken
      {101.2, picture(), 2},         // too soon after the dropped one
      {101.4, picture(2, 1921), 2},  // too tall
      {101.6, picture(), 3},
  };
  for (const Step& step : steps) {
    frame_at(step.at, step.p);
    EXPECT_EQ(sequence(token), step.sequence) << step.at;
  }
}

TEST_F(Camera, PreviewAnswersFollowTheTokenTheFramesAndTheClock) {
  const std::string token = start();
  json::Value first = controller_->preview_frame(token);
  EXPECT_EQ(first, taken(::strdup(R"({"active":true,"image":null,"sequence":0,"error":null})")));

  frame_at(100.0);
  frame_at(100.7);
  const json::Value shown = controller_->preview_frame(token);
  EXPECT_EQ(shown.find("active")->as_bool(), true);
  EXPECT_TRUE(text_at(shown, "image").starts_with("data:image/jpeg;base64,"));
  EXPECT_EQ(number_at(shown, "sequence"), 1);

  const std::string second = start();
  EXPECT_NE(second, token);
  EXPECT_EQ(text_at(controller_->preview_frame(token), "error"), "摄像头预览已停止");
  EXPECT_EQ(fake_->driver->opened(), std::vector<std::string>{"cam-1"});  // the running camera is reused

  // The reused session's newest frame (kept at 100.7) is 3 s old or older:
  // the poll closes the preview.
  fake_->clock = 102.0;
  EXPECT_EQ(number_at(controller_->preview_frame(second), "sequence"), 1);
  fake_->clock = 103.8;
  const json::Value stale = controller_->preview_frame(second);
  EXPECT_EQ(stale.find("active")->as_bool(), false);
  EXPECT_EQ(text_at(stale, "error"), "摄像头画面已停止更新，请检查连接后重试");
  controller_->settle();
  EXPECT_FALSE(controller_->preview_active());
  EXPECT_TRUE(fake_->driver->stream()->stopped());
}

TEST_F(Camera, BlockedOrUnauthorizedPollsStopEverything) {
  for (const bool blocked : {true, false}) {
    const std::string token = start();
    fake_->blocked = blocked;
    fake_->authorized = blocked;
    EXPECT_EQ(text_at(controller_->preview_frame(token), "error"), "摄像头预览已因锁屏或权限变化停止");
    controller_->settle();
    EXPECT_FALSE(controller_->preview_active());
    EXPECT_TRUE(fake_->driver->stream()->stopped());
    fake_->blocked = false;
    fake_->authorized = true;
  }
}

TEST_F(Camera, TheWatchdogClosesAPreviewNobodyPolledForMoreThanThreeSeconds) {
  const std::string token = start();  // heartbeat at 100
  fake_->clock = 102.0;
  controller_->preview_frame(token);  // heartbeat at 102
  fake_->clock = 105.0;
  controller_->watchdog_tick();
  EXPECT_TRUE(controller_->preview_active());
  fake_->clock = 105.01;
  controller_->watchdog_tick();
  EXPECT_FALSE(controller_->preview_active());
  EXPECT_TRUE(fake_->driver->stream()->stopped());
}

TEST_F(Camera, AnotherCameraClosesTheOpenPreview) {
  const std::string token = start("cam-1");
  const auto first = fake_->driver->stream();
  EXPECT_EQ(number_at(controller_->start_preview("default"), "status"), 0);  // cam-1 is the default: reused
  const std::string other = start("cam-2");
  EXPECT_EQ(fake_->driver->opened(), (std::vector<std::string>{"cam-1", "cam-2"}));
  EXPECT_TRUE(first->stopped());
  EXPECT_EQ(text_at(controller_->preview_frame(token), "error"), "摄像头预览已停止");
  EXPECT_EQ(controller_->held_camera(), "cam-2");
  controller_->stop_preview("not-the-token");
  EXPECT_TRUE(controller_->preview_active());
  controller_->stop_preview(other);
  EXPECT_FALSE(controller_->preview_active());
  EXPECT_EQ(controller_->held_camera(), std::nullopt);
}

TEST_F(Camera, StartFailuresAnswerTheirStatus) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string device;
    std::int64_t status;
  };
  const Case cases[] = {
      {"blocked", [&] { fake_->blocked = true; }, "cam-1", -8},
      {"not authorized", [&] { fake_->authorized = false; }, "cam-1", -1},
      {"in use elsewhere", [&] { fake_->driver->set_in_use("cam-1"); }, "cam-1", -2},
      {"cannot start", [&] { fake_->driver->refuse_open(true); }, "cam-1", -4},
      {"unplugged", [&] { fake_->driver->unplug("cam-1"); }, "cam-1", -9},
      {"no camera at all", [&] { fake_->driver->unplug("cam-1"), fake_->driver->unplug("cam-2"); }, "default", -3},
  };
  for (const Case& c : cases) {
    SetUp();
    c.arrange();
    EXPECT_EQ(controller_->start_preview(c.device), taken(::strdup(("{\"status\":" + std::to_string(c.status) + "}").c_str())))
        << c.name;
    EXPECT_TRUE(fake_->driver->opened().empty()) << c.name;  // never another camera
    EXPECT_FALSE(controller_->preview_active()) << c.name;
  }
}

TEST_F(Camera, AnUnpluggedRunningCameraIsNotReused) {
  start("cam-1");
  fake_->driver->unplug("cam-1");
  EXPECT_EQ(number_at(controller_->start_preview("cam-1"), "status"), -9);
  EXPECT_EQ(controller_->held_camera(), std::nullopt);
}

class Burst : public Camera {
 protected:
  std::future<std::int32_t> begin(const std::string& device = "cam-1") {
    auto running = std::async(std::launch::async, [this, device] { return controller_->burst(device, burst_); });
    EXPECT_TRUE(eventually([&] { return controller_->burst_waiting(); }));
    return running;
  }
  // `count` kept frames, 0.2 s apart after the warm-up frame at 100.
  void kept(int count, double from = 100.0) {
    frame_at(from);
    for (int i = 0; i < count; ++i) frame_at(from + 0.7 + 0.2 * i);
  }

  camera::Burst burst_;
};

TEST_F(Burst, EndsAsSoonAsEightFramesAreKeptAndClosesTheCamera) {
  auto running = begin();
  kept(8);
  ASSERT_EQ(running.get(), 0);
  EXPECT_EQ(burst_.count, 8);
  EXPECT_EQ(burst_.width, 64);
  EXPECT_EQ(burst_.height, 48);
  EXPECT_EQ(burst_.size, 8u * 64 * 48 * 4);
  EXPECT_TRUE(fake_->driver->stream()->stopped());
}

TEST_F(Burst, AfterSixSecondsAnswersThreeToSevenFramesElseTimesOut) {
  struct Case {
    int frames;
    bool blocked;
    std::int32_t status;
  };
  for (const Case c : {Case{5, false, 0}, Case{3, false, 0}, Case{2, false, -5}, Case{2, true, -8}}) {
    SetUp();
    auto running = begin();
    kept(c.frames);
    fake_->blocked = c.blocked;
    fake_->clock = 106.0;
    EXPECT_EQ(running.get(), c.status) << c.frames;
    if (c.status == 0) {
      EXPECT_EQ(burst_.count, c.frames);
    }
  }
}

TEST_F(Burst, DuringAPreviewLeavesThePreviewRunning) {
  const std::string token = start("cam-1");
  auto running = begin();
  kept(3);
  fake_->clock = 106.0;
  ASSERT_EQ(running.get(), 0);
  EXPECT_TRUE(controller_->preview_active());
  EXPECT_FALSE(fake_->driver->stream()->stopped());
  EXPECT_EQ(fake_->driver->opened(), std::vector<std::string>{"cam-1"});
  // The burst's end counts as a poll for the watchdog.
  fake_->clock = 108.0;
  controller_->watchdog_tick();
  EXPECT_TRUE(controller_->preview_active());
}

TEST_F(Burst, AStopOfEverythingWakesAWaitingBurst) {
  auto running = begin();
  kept(2);
  tovu_camera_preview_stop(nullptr);
  EXPECT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(running.get(), -5);
}

TEST_F(Burst, TheExportRefusesTheMainThread) {
  void* pixels = reinterpret_cast<void*>(1);
  std::int32_t width = 0, height = 0, count = 7;
  EXPECT_EQ(tovu_camera_burst("cam-1", &pixels, &width, &height, &count), -7);
  EXPECT_EQ(pixels, nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(Camera, TheBlockReactionStopsEveryCamera) {
  start();
  native::block_session_ui();
  controller_->settle();
  EXPECT_FALSE(controller_->preview_active());
  EXPECT_TRUE(fake_->driver->stream()->stopped());
}

TEST_F(Camera, TheSnapshotReportsThePreviewAndAnotherApplicationsHold) {
  const auto snapshot = [] { return taken(tovu_native_snapshot()); };
  EXPECT_EQ(snapshot().find("camera_preview_active")->as_bool(), false);
  EXPECT_EQ(snapshot().find("camera_busy")->as_bool(), false);
  fake_->driver->set_in_use("cam-1");
  EXPECT_EQ(snapshot().find("camera_busy")->as_bool(), true);

  SetUp();
  start();
  fake_->driver->set_in_use("cam-1");  // our own session holds it
  EXPECT_EQ(snapshot().find("camera_preview_active")->as_bool(), true);
  EXPECT_EQ(snapshot().find("camera_busy")->as_bool(), false);
}

TEST_F(Camera, TheDeviceListMarksTheFirstCameraAsDefault) {
  EXPECT_EQ(taken(tovu_camera_devices()),
            taken(::strdup(R"([{"id":"cam-1","name":"Front","is_default":true},)"
                           R"({"id":"cam-2","name":"Back","is_default":false}])")));
}

}  // namespace
