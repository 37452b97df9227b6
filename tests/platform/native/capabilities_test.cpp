// Capabilities, the settings panes and the calendar readers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json/parse.h"
#include "platform/native/capabilities.h"
#include "platform/notifications/access.h"
#include "support/recording_program.h"

namespace {

namespace fs = std::filesystem;
namespace native = tovu::platform::native;
using tovu::json::Value;
using tovu::testing::recorded;
using tovu::testing::recording_program;

// A temporary directory that lives as long as the object.
struct Dir {
  fs::path path;
  Dir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "tovu-caps-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Dir() {
    // The overload with an error code does not throw on a failed removal, which matters inside a
    // destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so the text is flushed and the file closed before the function
  // returns.
  std::ofstream(path) << text;
}

TEST(OpenSettings, StartsTheProgramOnThePanesPanel) {
  // Each recorded list closes with "end". The last two panes have nothing before it: the program
  // is started without naming a panel. Both spellings of the notifications pane lead to the same
  // panel.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"camera", {"camera", "end"}},
      {"microphone", {"microphone", "end"}},
      {"accessibility", {"universal-access", "end"}},
      {"notifications", {"notifications", "end"}},
      {"notification", {"notifications", "end"}},
      {"calendar", {"online-accounts", "end"}},
      {"input_monitoring", {"end"}},
      {"full_disk_access", {"end"}},
  };
  for (const auto& [pane, arguments] : cases) {
    // A new directory for each pane, so a record left by the previous one cannot be taken for this
    // one's.
    Dir dir;
    auto opened = native::open_settings(pane, recording_program(dir.path));
    ASSERT_TRUE(opened) << pane << ": " << opened.error().message;
    EXPECT_EQ(recorded(dir.path), arguments) << pane;
  }
}

TEST(OpenSettings, UnknownPaneStartsNothingAndAbsentProgramAnswersItsError) {
  Dir dir;
  const fs::path program = recording_program(dir.path);
  // Names must match exactly: another case, an empty name and a trailing space are all refused.
  for (const char* pane : {"Camera", "", "camera "}) {
    auto refused = native::open_settings(pane, program);
    ASSERT_FALSE(refused) << pane;
    EXPECT_EQ(refused.error().message, native::kUnknownPane);
  }
  // A program started by mistake would need a moment to write its record, so checking at once
  // would prove nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(dir.path / "args"));

  // The pane is valid here, so the error comes from starting the program. Its wording is left
  // open.
  auto absent = native::open_settings("camera", dir.path / "missing");
  ASSERT_FALSE(absent);
  EXPECT_FALSE(absent.error().message.empty());
}

TEST(Capabilities, FaceFeaturesFollowTheModelFilesAndNotificationsTheProbe) {
  Dir resources;
  const Value without = native::capabilities(resources.path);
  // The notification entries mirror the history probe's answer.
  const Value access = tovu::platform::notifications::access_status(15);
  // The fixed part is written out, and the two notification entries are copied from the probe, so
  // the test holds whatever the host answers. Comparing whole objects also catches an extra key.
  Value expected = *tovu::json::parse(R"({"platform":"linux","camera_assist":false,
      "input_activity":true,"history_face_unlock":false})");
  expected["notifications"] = *access.find("available");
  expected["notification_status"] = *access.find("status");
  EXPECT_EQ(without, expected);

  // The content is no real model; the presence of the file is what counts.
  write(resources.path / "models" / "face_detection_yunet_2023mar.onnx", "x");
  EXPECT_EQ(*native::capabilities(resources.path).find("camera_assist"), Value(false));  // one model is not enough
  // With both files present the two face features turn on together.
  write(resources.path / "models" / "face_recognition_sface_2021dec.onnx", "x");
  const Value with = native::capabilities(resources.path);
  EXPECT_EQ(*with.find("camera_assist"), Value(true));
  EXPECT_EQ(*with.find("history_face_unlock"), Value(true));
}

TEST(Calendar, PermissionReadsATextStatusElseDenied) {
  // A status text is passed through. A number, a missing key and a value that is not an object all
  // fall back to "denied".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"status":"authorized"})", "authorized"},
      {R"({"status":"restricted"})", "restricted"},
      {R"({"status":3})", "denied"},
      {R"({})", "denied"},
      {"5", "denied"},
  };
  for (const auto& [text, status] : cases) {
    EXPECT_EQ(native::calendar_permission_from(tovu::json::parse(text)), status) << text;
  }
  // A bridge that gave no answer at all reads the same as a refusal.
  EXPECT_EQ(native::calendar_permission_from(tovu::fail("Native bridge returned no data")), "denied");
}

TEST(Calendar, TodayOnLinuxIsRestrictedWithoutEvents) {
  const auto [status, events] = native::today_calendar();
  EXPECT_EQ(status, "restricted");
  EXPECT_TRUE(events.empty());
}

}  // namespace
