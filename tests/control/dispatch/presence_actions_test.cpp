// The presence action through the dispatcher: its names, forgetting and
// restoring the identity profile and what the runtime's presence record
// keeps of it, the main-thread pane, the settings panes, and the owner's
// face from enrolment to unlocking history, over the tests' own models and
// the fake camera.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TovuNative/testing.h"
#include "app/core/core.h"
#include "app/history.h"
#include "base/context/context.h"
#include "base/uuid.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "control/dispatch.h"
#include "platform/face/identity.h"
#include "storage/face/profile.h"
#include "storage/private_files.h"
#include "support/control_server.h"
#include "support/face_camera.h"
#include "support/face_models.h"
#include "support/recording_program.h"

namespace tovu::control::dispatch {
namespace {

namespace fs = std::filesystem;
using testing::ControlServer;

// The headless layer with an idle time the tests set: a face check is taken
// only when the idle time grew with it (no input came in meanwhile), which
// the headless layer's constant zero would leave to how fast the check ran.
class IdleUi final : public app::host::NativeUi {
 public:
  void set_idle(double seconds) { idle_.store(seconds); }
  // Takes the headless snapshot whole and overwrites only idle_seconds, so every other field keeps
  // the headless value and a check sees whatever idle time was set last.
  json::Value snapshot() override {
    json::Value snapshot = headless_.snapshot();
    snapshot["idle_seconds"] = idle_.load();
    return snapshot;
  }
  bool show_caption(const app::host::Caption& caption) override { return headless_.show_caption(caption); }
  void hide_caption() override { headless_.hide_caption(); }
  void finish_caption(const std::string& job_id) override { headless_.finish_caption(job_id); }
  bool caption_pending() override { return headless_.caption_pending(); }

 private:
  app::host::HeadlessUi headless_;
  // Atomic because the tests, and the callback handed to the fake camera, write it while a face
  // check may be reading it through snapshot().
  std::atomic<double> idle_ = 0.0;
};

// The function-local static is built on first use, so the static initializer of kPrepared can rely
// on it whatever the initialization order. The core's options and the tests share this one object,
// which is how set_idle reaches the running core.
const std::shared_ptr<IdleUi>& shared_idle_ui() {
  static const auto ui = std::make_shared<IdleUi>();
  return ui;
}
IdleUi& idle_ui() { return *shared_idle_ui(); }

// The comma expression turns the assignment into a static initializer: the hook is in place before
// main runs a test, and so before a test here first asks for the server. The value true only gives
// the constant something to hold.
const bool kPrepared = (ControlServer::prepare() = [](const fs::path&, runtime::Runtime&,
                                                      app::host::CoreOptions& options) {
  options.native = shared_idle_ui();
}, true);

app::core::Core& core() { return *ControlServer::get().state().core; }

// One client's connection, for the actions that grant history to it.
const std::shared_ptr<const context::Call>& client() {
  // Made once and never freed, so no destructor runs at exit. The session id stays the same for
  // the whole process, so a history grant earned in one run() still holds in the next.
  static const auto* call = [] {
    context::Call made;
    made.session.id = *uuid::generate_v4();
    return new std::shared_ptr<const context::Call>(std::make_shared<const context::Call>(std::move(made)));
  }();
  return *call;
}

// Flattens an answer into one comparable string, "ok " plus compact JSON or "err " plus the
// message. The params are dereferenced without a check, so they must be valid JSON. The resume
// hook carries client() into the coroutine, so each call comes from the same connection.
std::string run(std::string_view method, std::string_view params = "{}") {
  Answer answer = runtime::block_on(ControlServer::get().runtime(),
                                    dispatch(core(), std::string(method), *json::parse(params)),
                                    context::resume_hook(client()));
  return answer ? "ok " + json::write_compact(*answer) : "err " + answer.error().message;
}

// The action is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
std::string presence(std::string_view action) {
  return run("presence_action", R"({"action":")" + std::string(action) + R"("})");
}

fs::path owner_file() { return storage::face::profile_path(ControlServer::get().data_dir()); }

// Sample i is the unit vector along axis i, which keeps the samples distinct and of length one;
// the count must not exceed the embedding's dimension.
std::string profile_of(std::size_t samples) {
  std::vector<storage::face::Embedding> list(samples, storage::face::Embedding{});
  for (std::size_t i = 0; i < samples; ++i) list[i][i] = 1.0f;
  return *storage::face::encode_profile(list);
}

struct Presence {
  bool enrolled;
  std::uint64_t samples;
  std::optional<std::string> storage_error;
  std::string state;
  bool operator==(const Presence&) const = default;
};

// Copies the four fields under a single lock, so they belong to the same moment. The reason text
// is left out and checked separately where it matters.
Presence presence_record() {
  auto runtime = core().runtime().lock_anyway();
  return {runtime->presence.enrolled, runtime->presence.identity_samples, runtime->presence.identity_storage_error,
          runtime->presence.state};
}

class PresenceActions : public ::testing::Test {
 protected:
  // The core outlives each test, so state is reset here. The profile's directory goes first and
  // the identity is refreshed after it, so the refresh finds no file from an earlier test.
  void SetUp() override {
    desktop_ = &native::testing::use_fake();
    std::error_code ignored;
    fs::remove_all(owner_file().parent_path(), ignored);
    ASSERT_TRUE(platform::face::refresh_file_identity());
    core().runtime().lock_anyway()->history = app::history::HistoryLock();
  }
  // Also runs after a failed ASSERT, so a history locked by one test does not refuse actions in
  // the next.
  void TearDown() override { core().runtime().lock_anyway()->history = app::history::HistoryLock(); }

  native::testing::FakeDesktop* desktop_ = nullptr;
};

TEST_F(PresenceActions, NamesAreExact) {
  // Near misses of real names: wrong case, one letter short of "enroll", empty, and a trailing
  // space. Nothing is trimmed or folded, and the message quotes the name as given.
  for (const char* name : {"Forget", "enrol", "", "verify "}) {
    EXPECT_EQ(presence(name),
              "err INVALID_PARAMS: Invalid action parameters: action: unknown presence action `" + std::string(name) + "`");
  }
  for (const char* name : {"request_camera", "request_calendar", "request_accessibility", "request_input_monitoring"}) {
    EXPECT_EQ(presence(name), R"(ok {"outcome":"requested"})") << name;
  }
}

TEST_F(PresenceActions, ForgetIsGuardedByHistoryAndEmptiesTheProfile) {
  ASSERT_TRUE(storage::private_files::put(owner_file(), profile_of(2)));
  EXPECT_EQ(presence("unlock_identity"), R"(ok {"samples":2})");
  EXPECT_EQ(presence_record(), (Presence{true, 2, std::nullopt, "unknown"}));

  // A lock built with a hash counts as locked, one built without as open. No password is entered
  // here, so the text of the hash does not matter.
  core().runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash"));
  EXPECT_EQ(presence("forget"), "err 请先解锁历史消息");
  // The refusal must come before the file is touched. A profile is 13 bytes plus 512 per sample:
  // 13 + 2 * 512 = 1037.
  EXPECT_EQ(fs::file_size(owner_file()), 1037u);
  EXPECT_TRUE(presence_record().enrolled);

  core().runtime().lock_anyway()->history = app::history::HistoryLock();
  // Set to something other than "unknown", so the check below shows that forgetting resets the
  // state.
  core().runtime().lock_anyway()->presence.state = "present";
  EXPECT_EQ(presence("forget"), R"(ok {"outcome":"forgotten"})");
  // Forgetting leaves an empty file in place rather than removing it; file_size would throw if it
  // were gone.
  EXPECT_EQ(fs::file_size(owner_file()), 0u);
  EXPECT_EQ(presence_record(), (Presence{false, 0, std::nullopt, "unknown"}));
  EXPECT_EQ(core().runtime().lock_anyway()->presence.reason, "身份档案已删除");
}

TEST_F(PresenceActions, UnlockIdentityKeepsItsErrorAndLeavesEnrolmentAlone) {
  // With no profile file the action still succeeds, with zero samples.
  EXPECT_EQ(presence("unlock_identity"), R"(ok {"samples":0})");
  EXPECT_EQ(presence_record(), (Presence{false, 0, std::nullopt, "unknown"}));
  EXPECT_EQ(core().runtime().lock_anyway()->presence.reason, "档案访问已恢复，等待本人核验");

  // Values that a load of the file could not produce, so any overwriting by the failed unlock
  // would show.
  core().runtime().lock_anyway()->presence.enrolled = true;
  core().runtime().lock_anyway()->presence.identity_samples = 3;
  core().runtime().lock_anyway()->presence.state = "present";
  ASSERT_TRUE(storage::private_files::put(owner_file(), "TOVUFACE"));
  const std::string incompatible = "身份档案格式不兼容，请移除后重新录入";
  EXPECT_EQ(presence("unlock_identity"), "err " + incompatible);
  // A failed read records only its error; enrolment, sample count and state stay as they were. The
  // successful read below clears the error, takes the count from the file and puts the state back
  // to "unknown".
  EXPECT_EQ(presence_record(), (Presence{true, 3, incompatible, "present"}));

  ASSERT_TRUE(storage::private_files::put(owner_file(), profile_of(1)));
  EXPECT_EQ(presence("unlock_identity"), R"(ok {"samples":1})");
  EXPECT_EQ(presence_record(), (Presence{true, 1, std::nullopt, "unknown"}));
}

TEST_F(PresenceActions, TheNotificationsPaneWithoutAMainThreadJobAnswersChannelClosed) {
  // This core has no session host: the main-thread job is dropped unrun.
  ASSERT_FALSE(core().host());
  EXPECT_EQ(presence("request_notifications"), "err channel closed");
}

TEST_F(PresenceActions, SettingsActionsOpenTheirPanes) {
  const fs::path dir = ControlServer::get().data_dir() / "settings-program";
  const fs::path program = testing::recording_program(dir);
  core().set_settings_program(program);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"open_full_disk_settings", {"end"}},  // the full-disk pane has no panel of its own
      {"open_camera_settings", {"camera", "end"}},
      {"open_accessibility_settings", {"universal-access", "end"}},
  };
  for (const auto& [action, arguments] : cases) {
    // Removes the previous case's record, so a program that was not started cannot pass on old
    // arguments.
    fs::remove(dir / "args");
    EXPECT_EQ(presence(action), R"(ok {"outcome":"opened"})") << action;
    EXPECT_EQ(testing::recorded(dir), arguments) << action;
  }
  // The core is shared, so later tests must get the real settings program back.
  core().set_settings_program(std::string(platform::native::kSettingsProgram));
}

TEST_F(PresenceActions, TheOwnersFaceUnlocksHistory) {
  const std::string unenrolled = presence("verify");
  EXPECT_NE(unenrolled.find(R"("outcome":"unenrolled")"), std::string::npos) << unenrolled;
  // Has to run before the models are installed: verifying without a profile answers normally,
  // while enrolling needs the model and names the missing file.
  EXPECT_EQ(presence("enroll"), "err 缺少人脸模型文件：face_detection_yunet_2023mar.onnx");

  testing::install_face_models(ControlServer::get().data_dir());
  testing::FaceCamera camera;
  core().settings().lock_anyway()->camera_device_id = "cam-1";
  const std::vector<std::vector<std::uint8_t>> burst(8, testing::face_frame(testing::kOneFace, testing::kOwner));
  // Idle time that grew with the check: no input came in meanwhile.
  idle_ui().set_idle(100.0);
  // Raises the idle time from 100 to 160 during the feed. It must be set back to 100 before each
  // further check, since 160 to 160 would not count as growth.
  auto idle_on = [] { idle_ui().set_idle(160.0); };

  // The feed is started before the action because run() blocks until the answer; fed.get()
  // afterwards confirms that the feed succeeded.
  auto fed = camera.feed(burst, testing::kFaceFrameWidth, testing::kFaceFrameHeight, idle_on);
  const std::string enrolled = presence("enroll");
  ASSERT_TRUE(fed.get());
  EXPECT_NE(enrolled.find(R"("outcome":"enrolled")"), std::string::npos) << enrolled;
  // Eight identical frames end as one stored sample: 13 + 512 = 525 bytes.
  EXPECT_EQ(fs::file_size(owner_file()), 525u);

  // Locked only after enrolment; the refused get_reminders proves the lock holds before the face
  // is used to open it.
  core().runtime().lock_anyway()->history = app::history::HistoryLock(std::string("hash"));
  EXPECT_EQ(run("get_reminders"), "err 请先解锁历史消息");
  idle_ui().set_idle(100.0);
  fed = camera.feed(burst, testing::kFaceFrameWidth, testing::kFaceFrameHeight, idle_on);
  const std::string verified = presence("verify");
  ASSERT_TRUE(fed.get());
  EXPECT_NE(verified.find(R"("outcome":"owner")"), std::string::npos) << verified;
  EXPECT_NE(verified.find(R"("applied":true)"), std::string::npos) << verified;

  idle_ui().set_idle(100.0);
  fed = camera.feed(burst, testing::kFaceFrameWidth, testing::kFaceFrameHeight, idle_on);
  EXPECT_EQ(run("unlock_history_face"), "ok null");
  ASSERT_TRUE(fed.get());
  // Succeeds because the unlock was granted to the same client() session that asks here.
  EXPECT_TRUE(run("get_reminders").starts_with("ok ["));

  // The history still has its hash, yet forgetting is now allowed, unlike in the guarded case
  // above, because this client has unlocked it.
  EXPECT_EQ(presence("forget"), R"(ok {"outcome":"forgotten"})");
  EXPECT_EQ(fs::file_size(owner_file()), 0u);
  // SetUp does not clear the models, so they are removed here; otherwise a repeated run would not
  // get the missing-model error.
  fs::remove_all(ControlServer::get().data_dir() / "models");
}

}  // namespace
}  // namespace tovu::control::dispatch
