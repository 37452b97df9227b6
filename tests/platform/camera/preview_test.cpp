// The service's side of the camera over the bridge's fake cameras: the
// identifier rule, "default" resolved once and saved, the saved selection's
// bad contents, the status messages, and the reset.
#include "platform/camera/preview.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "TovuNative/camera_testing.h"
#include "TovuNative/testing.h"
#include "storage/paths.h"

namespace {

namespace fs = std::filesystem;
namespace camera = tovu::platform::camera;
namespace fake_camera = tovu::native::camera::testing;

// One data directory for the whole program (the cell is set once).
const fs::path& data_dir() {
  // The initialiser runs once, on the first call, so later calls do not set the service directory
  // again. The process id keeps parallel runs apart, and remove_all drops what an earlier process
  // with the same id may have left.
  static const fs::path dir = [] {
    fs::path made = fs::temp_directory_path() / ("tovu-camera-" + std::to_string(::getpid()));
    fs::remove_all(made);
    fs::create_directories(made);
    EXPECT_TRUE(tovu::storage::paths::set_service_data_dir(made));
    return made;
  }();
  return dir;
}

fs::path binding() { return data_dir() / "camera-default.json"; }

// A missing file reads as an empty string, the same as an empty file, so tests that care about the
// difference ask fs::exists.
std::string contents(const fs::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Removing first means a new file is made, not an existing one or a link's target rewritten. The
// temporary stream closes at the end of its statement, so the text is on file before the next call
// reads it.
void write(const std::string& text) {
  fs::remove(binding());
  std::ofstream(binding()) << text;
}

class CameraService : public ::testing::Test {
 protected:
  // Gives each test fresh fakes and an empty data directory, hence no saved choice. cam-1 is added
  // first, and the tests count on "default" picking it. A test may call this again midway to start
  // over.
  void SetUp() override {
    tovu::native::testing::use_fake();
    fake_ = &fake_camera::use_fake();
    fake_->driver->add({"cam-1", "Front", "front"});
    fake_->driver->add({"cam-2", "Back", "back"});
    fs::remove_all(data_dir());
    fs::create_directories(data_dir());
  }
  // error_of_start keeps no session id, so there is no token at hand here to stop a preview it
  // left running.
  void TearDown() override { camera::stop_preview(""); }

  // Folds both outcomes into one string, so a single comparison checks either the device chosen or
  // the exact error. A successful start leaves its preview running.
  std::string error_of_start(const std::string& requested) {
    auto started = camera::start_preview(requested);
    return started ? "started on " + *started->find("device_id")->as_string() : started.error().message;
  }

  fake_camera::FakeCameras* fake_ = nullptr;
};

TEST_F(CameraService, IdentifiersAreOneTo512BytesWithoutControlCharacters) {
  // The limit counts bytes: 512 pass, 513 do not. U+0085 and U+009F are control characters beyond
  // ASCII, while U+00A0, just past that range, is allowed; "\xff\xfe" is not valid UTF-8. The
  // literal after \x7f is split because the hex escape would otherwise take in the b.
  const std::pair<std::string, bool> cases[] = {
      {"cam-1", true},           {std::string(512, 'a'), true}, {"摄像头 2", true},
      {"", false},               {std::string(513, 'a'), false}, {"a\nb", false},
      {"a\x7f" "b", false},      {"a\u0085b", false},            {"a\u009fb", false},
      {"\xff\xfe", false},       {"a\u00a0b", true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(camera::valid_identifier(text), valid) << text;

  // Stop and capture share one message for a bad identifier, and start has its own.
  for (const std::string& bad : {std::string(513, 'a'), std::string("a\nb")}) {
    EXPECT_EQ(camera::stop_preview(bad).error().message, "摄像头或预览标识无效");
    EXPECT_EQ(camera::capture_frame(bad).error().message, "摄像头或预览标识无效");
    EXPECT_EQ(error_of_start(bad), "Camera identifier is invalid");
  }
}

TEST_F(CameraService, DefaultIsResolvedOnceAndSaved) {
  EXPECT_EQ(error_of_start("default"), "started on cam-1");
  // The file holds a JSON string, so the quotes are part of the expected text.
  EXPECT_EQ(contents(binding()), R"("cam-1")");
  // Saved: a new first camera does not change the choice.
  SetUp();
  // cam-2 is not the first camera, so getting it back shows that the file was read and the list
  // order was not used.
  write(R"("cam-2")");
  EXPECT_EQ(camera::resolve_device("default").value(), "cam-2");
  // An unplugged saved camera is an error, never another camera.
  fake_->driver->unplug("cam-2");
  EXPECT_EQ(error_of_start("default"), "所选摄像头已断开，请重新选择；不会自动切换到其他设备");
  // cam-1 is still plugged in, so an empty list shows there was no fallback to it. This relies on
  // the second SetUp, since cam-1 was opened at the start of the test.
  EXPECT_TRUE(fake_->driver->opened().empty());
  // A concrete id is used as it is, and nothing is saved.
  fs::remove(binding());
  // No cam-9 was ever added: resolving a concrete id does not check that the camera exists.
  EXPECT_EQ(camera::resolve_device("cam-9").value(), "cam-9");
  EXPECT_FALSE(fs::exists(binding()));
}

TEST_F(CameraService, WithoutCamerasDefaultSavesNothing) {
  fake_->driver->unplug("cam-1");
  fake_->driver->unplug("cam-2");
  EXPECT_EQ(error_of_start("default"), "未发现可用摄像头，请连接设备后刷新列表");
  EXPECT_FALSE(fs::exists(binding()));
}

TEST_F(CameraService, ABadSavedSelectionIsRefusedUntilReset) {
  // The refused texts are the word "default" itself, a non-string, an escaped control character,
  // two values, and an overlong file. That last one is 4097 spaces plus 7 bytes, 4104 in all; the
  // final case shows that whitespace alone is no reason to refuse.
  const std::pair<std::string, std::string> cases[] = {
      {"\"default\"", "Saved camera selection is invalid; select a camera again"},
      {"42", "Saved camera selection is invalid; select a camera again"},
      {"\"a\\u0001b\"", "Saved camera selection is invalid; select a camera again"},
      {"\"cam-1\" \"cam-2\"", "Saved camera selection is invalid; select a camera again"},
      {std::string(4097, ' ') + "\"cam-1\"", "Saved camera selection is invalid; select a camera again"},
      {" \t\"cam-2\"\r\n", "cam-2"},
  };
  for (const auto& [text, answer] : cases) {
    write(text);
    auto resolved = camera::resolve_device("default");
    EXPECT_EQ(resolved ? *resolved : resolved.error().message, answer) << text;
    EXPECT_EQ(contents(binding()), text);  // never repaired on its own
  }
  ASSERT_TRUE(camera::reset_default_binding());
  EXPECT_FALSE(fs::exists(binding()));
  EXPECT_TRUE(camera::reset_default_binding());  // nothing to reset
  // The last text written named cam-2, so cam-1 here shows the old choice is gone and the first
  // camera is picked afresh.
  EXPECT_EQ(camera::resolve_device("default").value(), "cam-1");
}

TEST_F(CameraService, ASelectionBehindALinkIsNotRead) {
  const fs::path elsewhere = data_dir() / "elsewhere.json";
  // The target holds a valid choice, so the failure below comes from the link and not from the
  // contents.
  std::ofstream(elsewhere) << R"("cam-2")";
  fs::create_symlink(elsewhere, binding());
  auto resolved = camera::resolve_device("default");
  ASSERT_FALSE(resolved);
  EXPECT_TRUE(resolved.error().message.starts_with("Could not read saved camera selection: ")) << resolved.error().message;
}

// Neither thread finds a saved choice at the outset, so both may try to resolve and save one. Each
// writes only its own string, which is read after the joins.
TEST_F(CameraService, TwoSimultaneousDefaultStartsSaveOneCamera) {
  std::string first, second;
  std::thread a([&] { first = error_of_start("default"); });
  std::thread b([&] { second = error_of_start("default"); });
  a.join();
  b.join();
  EXPECT_EQ(first, "started on cam-1");
  EXPECT_EQ(second, "started on cam-1");
  std::vector<std::string> files;
  // The listing must hold just the saved selection, so a temporary or lock file left behind by
  // either start would fail the test.
  for (const auto& entry : fs::directory_iterator(data_dir())) files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"camera-default.json"});
}

TEST_F(CameraService, StatusCodesBecomeMessages) {
  // No status reads like -4, and the unlisted 17 like -6. 2^32 - 9 is 4294967287, whose low 32
  // bits as a signed number are -9.
  const std::pair<std::optional<std::int64_t>, std::string> cases[] = {
      {-1, "尚未获得摄像头权限，请先在系统设置中授权"},
      {-2, "摄像头正被其他应用使用，请关闭占用它的应用后重试"},
      {-3, "未发现可用摄像头，请连接设备后刷新列表"},
      {-4, "摄像头无法启动，请检查设备连接或更换摄像头"},
      {std::nullopt, "摄像头无法启动，请检查设备连接或更换摄像头"},
      {-5, "摄像头采样超时，请检查预览画面后重试"},
      {-6, "摄像头暂时不可用，请稍后重试"},
      {-7, "摄像头任务无法在当前线程执行，请重试"},
      {-8, "电脑已锁屏或休眠，摄像头操作已停止"},
      {-9, "所选摄像头已断开，请重新选择；不会自动切换到其他设备"},
      {(std::int64_t{1} << 32) - 9, "所选摄像头已断开，请重新选择；不会自动切换到其他设备"},  // low 32 bits
      {17, "摄像头暂时不可用，请稍后重试"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(camera::status_message(status), text) << status.value_or(0);
  // Takes the same path from the driver up: a busy camera must end in the text of status -2.
  fake_->driver->set_in_use("cam-2");
  EXPECT_EQ(error_of_start("cam-2"), "摄像头正被其他应用使用，请关闭占用它的应用后重试");
}

TEST_F(CameraService, FramesAndStopsReachTheBridge) {
  auto started = camera::start_preview("cam-1");
  ASSERT_TRUE(started);
  const std::string token = *started->find("session_id")->as_string();
  auto frame = camera::capture_frame(token);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->find("active")->as_bool(), true);
  ASSERT_TRUE(camera::stop_preview(token));
  // A stopped session's token is still accepted: capture succeeds and reports active as false
  // instead of failing.
  EXPECT_EQ(camera::capture_frame(token)->find("active")->as_bool(), false);
  EXPECT_EQ(camera::list_cameras()->as_array()->size(), 2u);
}

}  // namespace
