// The native snapshot and the permission report on the fake desktop: the
// rules on injected readings, and the exports' JSON.
#include "TovuNative/snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "TovuNative/audio.h"
#include "TovuNative/bridge.h"
#include "TovuNative/main_queue.h"
#include "TovuNative/monitor.h"
#include "TovuNative/permissions.h"
#include "TovuNative/session.h"
#include "TovuNative/snapshot_rules.h"
#include "TovuNative/testing.h"
#include "base/json/parse.h"

namespace {

namespace native = tovu::native;
using native::testing::FakeReadings;

// Takes ownership of the string an export returned, so the caller must not touch the pointer
// afterwards. Null or unparsable text records a failure and yields a default Value; the EXPECTs do
// not end the test.
tovu::json::Value take(char* text) {
  EXPECT_NE(text, nullptr);
  if (text == nullptr) return {};
  auto value = tovu::json::parse(text);
  // The parsed value is used after this release, so it must not point into the text.
  tovu_native_free(text);
  EXPECT_TRUE(value.has_value());
  return value ? *value : tovu::json::Value{};
}

// Works off what the exports queued for the main loop. The stop is asked for first, so that the
// run returns once the queue is served instead of blocking the test.
void drain_main_queue() {
  tovu_session_stop();
  tovu_session_run();
}

// The baseline sink: as the default it answers built-in speaker and not muted. Cases change a
// single field of it, so that a different answer comes from that field.
native::SinkReading speaker() {
  return {.name = "speaker", .muted = false, .volume = 0.8f, .form_factor = "internal", .headphones = false};
}

// A device whose one stream is active or not. It is marked running throughout, since a stream on a
// stopped device is not counted.
native::InputDeviceReading running_device(std::uint32_t id, bool active) {
  return {.id = id, .streams = {{.active = active}}, .running = true};
}

// Idle readings that must be skipped. NaN compares false with everything, so a plain minimum over
// the readings would depend on their order.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row: `given` shapes the readings, then the snapshot's `key` must equal `expected` as a JSON
// value. `name` labels a failure.
struct Case {
  const char* name;
  std::function<void(FakeReadings&)> given;
  const char* key;
  tovu::json::Value expected;
};

class Snapshot : public ::testing::Test {
 protected:
  // A new fake for each test, so no readings carry over. The pointer is borrowed, and a test that
  // calls use_fake() again must take the new one before it goes on through fake_.
  void SetUp() override { fake_ = &native::testing::use_fake(); }
  native::testing::FakeDesktop* fake_ = nullptr;
};

TEST_F(Snapshot, AnswersEachKeyByItsRule) {
  // The process id keeps test programs running side by side out of each other's files.
  const std::filesystem::path home = std::filesystem::temp_directory_path() / ("tovu-focus-" + std::to_string(::getpid()));
  const std::filesystem::path store = home / "Library/DoNotDisturb/DB/Assertions.json";
  std::filesystem::create_directories(store.parent_path());
  // The returned step outlives this call, so it holds its own copy of `text`; `home` and `store`
  // live as long as the table and are held by reference.
  const auto focus_file = [&](const std::string& text) {
    return [&, text](FakeReadings& r) {
      r.home = home.string();
      // Written when the case runs, not when the table is built, so each Focus case overwrites the
      // last one's file. The temporary stream closes at the end of the statement, before the
      // snapshot reads the store.
      std::ofstream(store) << text;
    };
  };
  const std::vector<Case> cases = {
      {"no default device: the null output, which plays", [](FakeReadings&) {}, "output_muted", false},
      {"no default device is not the built-in speaker", [](FakeReadings&) {}, "output_builtin_speaker", false},
      {"volume 0 is muted",
       [](FakeReadings& r) {
         r.audio.default_sink = speaker();
         // `muted` stays false here, so the volume alone must give the answer.
         r.audio.default_sink->volume = 0.0f;
       },
       "output_muted", true},
      {"muted", [](FakeReadings& r) { r.audio.default_sink = speaker(), r.audio.default_sink->muted = true; },
       "output_muted", true},
      {"unreadable volume is not muted",
       [](FakeReadings& r) {
         r.audio.default_sink = speaker();
         // No volume at all is a different reading from 0.0: unknown must not count as silent.
         r.audio.default_sink->volume.reset();
       },
       "output_muted", false},
      {"internal speaker", [](FakeReadings& r) { r.audio.default_sink = speaker(); }, "output_builtin_speaker", true},
      {"internal output with headphones",
       [](FakeReadings& r) {
         r.audio.default_sink = speaker();
         // The form factor is still "internal"; the headphones must override it.
         r.audio.default_sink->headphones = true;
       },
       "output_builtin_speaker", false},
      {"external output",
       [](FakeReadings& r) {
         r.audio.default_sink = speaker();
         r.audio.default_sink->form_factor = "";
       },
       "output_builtin_speaker", false},
      {"one failing input device beside an active one",
       [](FakeReadings& r) {
         // The size goes with the list at four bytes a device: 8 for two, 4 for one. Device 1
         // fails with status 3, and device 2 must still be looked at.
         r.audio.inputs.byte_size = 8;
         r.audio.inputs.devices = {{.id = 1, .streams_status = 3}, running_device(2, true)};
       },
       "microphone_busy", true},
      {"an active stream wins over failures: available",
       [](FakeReadings& r) {
         r.audio.inputs.byte_size = 8;
         r.audio.inputs.devices = {{.id = 1, .streams_status = 3}, running_device(2, true)};
       },
       "microphone_status", "available"},
      {"a failure and nothing active",
       [](FakeReadings& r) {
         // With device 1 unreadable and device 2 silent, "nothing is recording" cannot be claimed,
         // so the detail carries the failing status instead.
         r.audio.inputs.byte_size = 8;
         r.audio.inputs.devices = {{.id = 1, .streams_status = 3}, running_device(2, false)};
       },
       "microphone_detail", "CoreAudio could not determine all input stream states (status 3)"},
      {"nothing recording",
       [](FakeReadings& r) {
         r.audio.inputs.byte_size = 4;
         r.audio.inputs.devices = {running_device(1, false)};
       },
       "microphone_detail", "No active input audio stream was detected"},
      {"a stream on a device that is not running does not count",
       [](FakeReadings& r) {
         r.audio.inputs.byte_size = 4;
         // Built by hand, because running_device() cannot make a stopped device.
         r.audio.inputs.devices = {{.id = 1, .streams = {{.active = true}}, .running = false}};
       },
       "microphone_busy", false},
      {"a list of 16388 bytes is refused",
       [](FakeReadings& r) {
         // 16388 is 4097 entries of four bytes. The size alone must cause the refusal: the one
         // device given is active and would otherwise count.
         r.audio.inputs.byte_size = 16388;
         r.audio.inputs.devices = {running_device(1, true)};
       },
       "microphone_detail", "CoreAudio could not enumerate devices (status 561211770)"},
      {"no sound server", [](FakeReadings& r) { r.audio.inputs.status = 6; }, "microphone_detail",
       "CoreAudio could not enumerate devices (status 6)"},
      {"Focus store absent", [&](FakeReadings& r) { r.home = (home / "elsewhere").string(); }, "focus_status",
       "unavailable"},
      {"Focus data empty", focus_file(R"({"data":[]})"), "focus_status", "available"},
      {"Focus data empty is not active", focus_file(R"({"data":[]})"), "focus_active", false},
      {"Focus assertion in force", focus_file(R"({"data":[{"storeAssertionRecords":[{}]}]})"), "focus_active", true},
      {"Focus data not an array", focus_file(R"({"data":{}})"), "focus_status", "unavailable"},
      {"Focus store not JSON", focus_file("{"), "focus_status", "unavailable"},
      {"idle: the smallest finite answer", [](FakeReadings& r) { r.idle = {12.5, kNan, 3.25, -1.0, kInf}; },
       "idle_seconds", 3.25},
      {"idle: no usable answer is 0", [](FakeReadings& r) { r.idle = {-2.0, kNan, kInf}; }, "idle_seconds", 0.0},
      {"idle: no source is 0", [](FakeReadings&) {}, "idle_seconds", 0.0},
      {"the camera is not watched yet", [](FakeReadings&) {}, "camera_busy", false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh fake, so a reading left by the case before cannot decide this
    // one.
    native::testing::FakeDesktop& fake = native::testing::use_fake();
    fake.set(c.given);
    const tovu::json::Value snapshot = take(tovu_native_snapshot());
    ASSERT_TRUE(snapshot.is_object()) << c.name;
    // Pins the number of keys: a field added to or dropped from the snapshot has to be changed
    // here too.
    EXPECT_EQ(snapshot.as_object()->size(), 19u) << c.name;
    const tovu::json::Value* value = snapshot.find(c.key);
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(*value, c.expected) << c.name;
  }
  std::filesystem::remove_all(home);
}

TEST_F(Snapshot, FocusStoreWithoutReadPermissionAsksForIt) {
  // Root passes over the mode bits, so the chmod below would not make the file unreadable.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::filesystem::path store =
      std::filesystem::temp_directory_path() / ("tovu-focus-locked-" + std::to_string(::getpid()));
  // The file has to exist: an absent store answers "unavailable", not "permission_required".
  std::ofstream(store) << "{}";
  ::chmod(store.c_str(), 0);
  EXPECT_EQ(native::focus(store.string()).status, "permission_required");
  std::filesystem::remove(store);
}

TEST_F(Snapshot, LockedAndSleepingComeFromOneState) {
  native::set_flag(&native::SessionState::screen_locked, true, false);
  native::set_flag(&native::SessionState::screens_asleep, true, false);
  tovu::json::Value both = take(tovu_native_snapshot());
  EXPECT_EQ(*both.find("locked"), true);
  EXPECT_EQ(*both.find("sleeping"), true);

  // A new fake also starts with the session flags cleared, which the "sleeping" answer below
  // relies on.
  fake_ = &native::testing::use_fake();
  fake_->set([](FakeReadings& r) { r.blocked = true; });  // only the session says so
  tovu::json::Value session_only = take(tovu_native_snapshot());
  EXPECT_EQ(*session_only.find("locked"), true);
  EXPECT_EQ(*session_only.find("sleeping"), false);
}

TEST_F(Snapshot, RefreshesTheInputWatchOnTheMainLoopAndShowsItNextTime) {
  fake_->set([](FakeReadings& r) { r.input_monitoring = true, r.accessibility = true; });
  // The first snapshot only queues the watch for the main loop, so it still shows none, with -1 as
  // the pid of no input.
  tovu::json::Value first = take(tovu_native_snapshot());
  EXPECT_EQ(*first.find("input_tap_active"), false);
  EXPECT_EQ(*first.find("input_source_pid"), -1);
  drain_main_queue();
  // Recorded once the watch is up. Pid 0 is a real answer here and must stay distinct from the -1
  // of no input.
  native::record_input(0, true);
  tovu::json::Value second = take(tovu_native_snapshot());
  EXPECT_EQ(*second.find("input_tap_active"), true);
  EXPECT_EQ(*second.find("input_monitoring"), true);
  EXPECT_EQ(*second.find("accessibility"), true);
  EXPECT_EQ(*second.find("input_source_pid"), 0);
  EXPECT_EQ(*second.find("input_is_synthetic"), true);

  // Permission gone: the watch goes and the input fields reset.
  fake_->set([](FakeReadings& r) { r.input_monitoring = false; });
  // Serves the refresh queued by the second snapshot, now without the permission. The next
  // snapshot and drain go through one more full round before the third looks.
  drain_main_queue();
  (void)take(tovu_native_snapshot());
  drain_main_queue();
  tovu::json::Value third = take(tovu_native_snapshot());
  EXPECT_EQ(*third.find("input_tap_active"), false);
  EXPECT_EQ(*third.find("input_source_pid"), -1);
  // True is the reset value as well, so this field alone does not tell a reset from synthetic
  // input; the pid of -1 above does.
  EXPECT_EQ(*third.find("input_is_synthetic"), true);
  // Leaves no queued refresh behind for the next test.
  drain_main_queue();
}

TEST_F(Snapshot, BuiltInStateByDeviceName) {
  fake_->set([](FakeReadings& r) {
    native::SinkReading phones = speaker();
    phones.name = "phones";
    phones.headphones = true;
    native::SinkReading usb = speaker();
    usb.name = "usb";
    usb.form_factor = "";
    r.audio.default_sink = speaker();
    r.audio.sinks = {speaker(), phones, usb};
  });
  // Null, blank and "default" with space around it all mean the default sink. The answers are 1
  // for built-in, 0 for not built-in and -1 for a name that is not known.
  EXPECT_EQ(tovu_output_device_builtin_state(nullptr), 1);
  EXPECT_EQ(tovu_output_device_builtin_state("  default\n"), 1);
  EXPECT_EQ(tovu_output_device_builtin_state("  "), 1);
  EXPECT_EQ(tovu_output_device_builtin_state("phones"), 0);
  EXPECT_EQ(tovu_output_device_builtin_state("usb"), 0);
  EXPECT_EQ(tovu_output_device_builtin_state("Default"), -1);  // a name, and no sink has it
  // Without a server only the null output and the default are known.
  native::testing::use_fake();
  // The default is now the null output, which is known and not built in, hence 0 rather than -1.
  EXPECT_EQ(tovu_output_device_builtin_state("default"), 0);
  EXPECT_EQ(tovu_output_device_builtin_state("null-output"), 0);
  EXPECT_EQ(tovu_output_device_builtin_state("speaker"), -1);
}

TEST_F(Snapshot, CameraPermissionFromTheCaptureNodes) {
  // Each number is the errno of opening one camera node, 0 for success. One node that opens is
  // enough for "authorized", whatever the others say; "denied" needs refusals throughout; EBUSY is
  // no refusal, so EACCES beside it leaves the answer "unknown".
  const struct {
    std::vector<int> nodes;
    const char* status;
  } cases[] = {
      {{}, "unavailable"},  // no camera
      {{EACCES, 0}, "authorized"},
      {{EACCES, EPERM}, "denied"},
      {{EACCES, EBUSY}, "unknown"},
  };
  for (const auto& c : cases) {
    native::testing::use_fake().set([&](FakeReadings& r) { r.camera_nodes = c.nodes; });
    tovu::json::Value report = take(tovu_permissions_snapshot());
    EXPECT_EQ(*report.find("camera"), c.status);
    EXPECT_EQ(report.as_object()->size(), 3u);
    // The snapshot and the permission report must agree on the same readings.
    EXPECT_EQ(*take(tovu_native_snapshot()).find("camera_permission"), c.status);
  }
}

TEST_F(Snapshot, DuckingGoesThroughTheDesktop) {
  fake_->set([](FakeReadings& r) { r.duck_answer = 8; });
  EXPECT_EQ(tovu_audio_duck(), 8u);
  tovu_audio_unduck(8);
  // The whole list is compared, so the value has to arrive unchanged and exactly once.
  EXPECT_EQ(fake_->readings().unducked, std::vector<std::uint32_t>{8});
}

}  // namespace
