// The camera actions through the dispatcher over the bridge's fake cameras:
// the start's refusals and the runtime's preview flags, the frame request
// on a locked screen, session ids, and a preview the bridge ended itself.
#include <gtest/gtest.h>

#include <string>

#include "TovuNative/camera_testing.h"
#include "TovuNative/testing.h"
#include "app/core/core.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "support/control_server.h"

namespace tovu::control::dispatch {
namespace {

using testing::ControlServer;
namespace fake_camera = native::camera::testing;

app::core::Core& core() { return *ControlServer::get().state().core; }

Answer run(std::string_view method, std::string_view params = "{}") {
  return ControlServer::get().run(dispatch(core(), std::string(method), *json::parse(params)));
}

// Puts success and failure into one string, so a single comparison covers both and a mismatch
// prints the message.
std::string text(const Answer& answer) { return answer ? "ok " + json::write_compact(*answer) : "err " + answer.error().message; }

struct Flags {
  bool starting;
  bool open;
  bool operator==(const Flags&) const = default;
};

// Both flags are read under one lock, so they belong to the same moment.
Flags flags() {
  auto runtime = core().runtime().lock_anyway();
  return {runtime->camera_preview_starting, runtime->camera_preview_open};
}

// Gives each test one fake camera, chosen in the settings, with the runtime's preview flags down.
// The core and the camera controller are reached through global accessors, so TearDown resets the
// flags and stops the previews a test left running.
class CameraActions : public ::testing::Test {
 protected:
  void SetUp() override {
    native::testing::use_fake();
    fake_ = &fake_camera::use_fake();
    fake_->driver->add({"cam-1", "Front", "front"});
    core().settings().lock_anyway()->camera_device_id = "cam-1";
    set_runtime(false, false, false);
  }
  void TearDown() override {
    set_runtime(false, false, false);
    native::camera::controller()->stop_all();
  }
  // Writes the runtime state directly, without any action. It overwrites all four values, so a
  // caller that wants the preview to stay open has to say so again.
  void set_runtime(bool locked, bool camera_running, bool preview_open) {
    auto runtime = core().runtime().lock_anyway();
    runtime->presence.locked = locked;
    runtime->camera_running = camera_running;
    runtime->camera_preview_open = preview_open;
    runtime->camera_preview_starting = false;
  }
  // Starts the preview and answers its session id.
  std::string start() {
    auto started = run("start_camera_preview");
    // EXPECT is used because ASSERT needs a function returning void; a failed start gives an empty
    // id.
    EXPECT_TRUE(started) << started.error().message;
    return started ? *started->find("session_id")->as_string() : std::string();
  }

  fake_camera::FakeCameras* fake_ = nullptr;
};

TEST_F(CameraActions, AStartIsRefusedOnALockedScreenAndDuringACameraCheck) {
  struct Case {
    bool locked;
    bool camera_running;
    std::string answer;
  };
  const Case cases[] = {{true, false, "err 请先解锁电脑"}, {false, true, "err 身份核验正在进行，请稍后开启预览"}};
  for (const Case& c : cases) {
    set_runtime(c.locked, c.camera_running, false);
    EXPECT_EQ(text(run("start_camera_preview")), c.answer);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(flags(), (Flags{false, false}));
    // No camera was opened, so the refusal came before the device was touched.
    EXPECT_TRUE(fake_->driver->opened().empty());
  }
}

TEST_F(CameraActions, TheStartSetsTheFlagsFromItsOutcome) {
  const std::string id = start();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(flags(), (Flags{false, true}));

  // The first preview is still open when its camera goes. The failed second start also takes down
  // the open flag that the first one had set.
  fake_->driver->unplug("cam-1");
  EXPECT_EQ(text(run("start_camera_preview")), "err 所选摄像头已断开，请重新选择；不会自动切换到其他设备");
  EXPECT_EQ(flags(), (Flags{false, false}));
}

TEST_F(CameraActions, AFrameOnALockedScreenStopsEveryPreview) {
  start();
  // Locks the screen and keeps the open flag as start() left it.
  set_runtime(true, false, true);
  // The session id is not the one in use, yet the answer is about the lock and the running preview
  // ends: the lock is looked at before the id.
  EXPECT_EQ(text(run("get_camera_frame", R"({"session_id":"x"})")), "err 电脑已锁屏，摄像头预览已停止");
  native::camera::controller()->settle();
  EXPECT_FALSE(native::camera::controller()->preview_active());
  EXPECT_EQ(flags(), (Flags{false, false}));
}

TEST_F(CameraActions, SessionIdsAreCheckedAndAnUnknownOneStopsNothing) {
  const std::string id = start();
  // An empty id and one of 513 characters are refused as malformed by both actions, while a
  // well-formed unknown id is accepted by the stop below and changes nothing.
  for (const std::string& bad : {std::string(), std::string(513, 's')}) {
    const std::string params = R"({"session_id":")" + bad + R"("})";
    EXPECT_EQ(text(run("get_camera_frame", params)), "err 摄像头或预览标识无效");
    EXPECT_EQ(text(run("stop_camera_preview", params)), "err 摄像头或预览标识无效");
  }
  EXPECT_EQ(text(run("stop_camera_preview", R"({"session_id":"unknown"})")), "ok null");
  EXPECT_TRUE(native::camera::controller()->preview_active());
  EXPECT_EQ(text(run("stop_camera_preview", R"({"session_id":")" + id + R"("})")), "ok null");
  EXPECT_FALSE(native::camera::controller()->preview_active());
}

TEST_F(CameraActions, AFrameSayingThePreviewEndedClearsTheFlag) {
  const std::string id = start();
  const std::string params = R"({"session_id":")" + id + R"("})";
  // No frame has arrived yet, so the image is null and the sequence 0 while the preview counts as
  // active.
  EXPECT_EQ(text(run("get_camera_frame", params)), R"(ok {"active":true,"error":null,"image":null,"sequence":0})");
  EXPECT_EQ(flags(), (Flags{false, true}));
  // The watchdog ends the preview nobody polled.
  fake_->clock = fake_->clock + 3.5;
  // The fake clock has been moved on by 3.5 since the last frame request, and the tick is made by
  // hand, so the test doesn't wait in real time. The next frame request then reports the end and
  // leaves the open flag down.
  native::camera::controller()->watchdog_tick();
  EXPECT_EQ(text(run("get_camera_frame", params)),
            R"(ok {"active":false,"error":"摄像头预览已停止","image":null,"sequence":0})");
  EXPECT_EQ(flags(), (Flags{false, false}));
}

TEST_F(CameraActions, TheDeviceListComesFromTheBridge) {
  // The only camera present is reported as the default.
  EXPECT_EQ(text(run("get_camera_devices")), R"(ok [{"id":"cam-1","is_default":true,"name":"Front"}])");
}

}  // namespace
}  // namespace tovu::control::dispatch
