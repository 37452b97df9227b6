// The bridge's Linux back ends against real servers that the tests start:
// logind's mock on a private bus, PulseAudio with null sinks, Xvfb.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "TovuNative/audio.h"
#include "TovuNative/bridge.h"
#include "TovuNative/session.h"
#include "TovuNative/snapshot.h"
#include "TovuNative/testing.h"
#include "base/json/parse.h"
#include "tests/native/desktop_servers.h"

namespace {

namespace native = tovu::native;
namespace desktop = tovu::testing::desktop;
using namespace std::chrono_literals;

// Takes a fresh reading on each call. The text belongs to the caller, so it is parsed into a Value
// first and then handed to tovu_native_free. A null text records a test failure; it and text that
// does not parse both give a default Value, so the polling helpers can go on.
tovu::json::Value snapshot() {
  char* text = tovu_native_snapshot();
  EXPECT_NE(text, nullptr);
  if (text == nullptr) return {};
  auto value = tovu::json::parse(text);
  tovu_native_free(text);
  return value ? *value : tovu::json::Value{};
}

// A missing key answers false just as a different value does, so snapshot_says("locked", false)
// holds only when the key is present and false. Each call reads a new snapshot, which makes it fit
// as a polled condition.
bool snapshot_says(const char* key, const tovu::json::Value& expected) {
  const tovu::json::Value now = snapshot();
  const tovu::json::Value* value = now.find(key);
  return value != nullptr && *value == expected;
}

// The callbacks are bare function pointers without a context argument, so what they saw has to
// live at namespace scope. Blocks are counted rather than flagged, so a second call for the same
// lock would show.
std::atomic<int> blocks{0};
std::atomic<int> last_action{-1};
void on_block() { ++blocks; }
void on_action(int32_t code) { last_action = code; }

class LogindSession : public ::testing::Test {
 protected:
  // The counters outlive a single test, and the shell that runs the tests may carry its own
  // XDG_SESSION_ID; both are cleared so that each test starts from the same state.
  void SetUp() override {
    blocks = 0;
    last_action = -1;
    ::unsetenv("XDG_SESSION_ID");
  }
  void TearDown() override {
    ::unsetenv("XDG_SESSION_ID");
    // Nothing of the real desktop outlives its servers.
    native::testing::use_fake();
  }
};

// The expected count of block callbacks runs 0, 1 (lock), 2 (locked hint), 3 (sleep). Every step
// in between lifts the block without adding to it.
TEST_F(LogindSession, LockSleepAndShutdownReachTheBridge) {
  desktop::LogindBus bus;
  ASSERT_TRUE(bus.ready());
  ASSERT_TRUE(bus.call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock.AddSession",
                       {"s7", "seat0", "uint32 0", "root", "true"})
                  .exit.success());
  ::setenv("XDG_SESSION_ID", "s7", 1);
  const std::string session = "/org/freedesktop/login1/session/s7";
  // The mock's session exists and is named in the environment before the switch, so the first
  // query already has a session to ask about. It answers 0 because nothing has locked it yet.
  native::testing::use_linux();
  EXPECT_EQ(tovu_user_session_blocked(), 0);
  tovu_native_initialize();
  tovu_set_block_callback(on_block);
  tovu_session_set_actions(on_action);
  // The condition holds from the start; the call is there to let the main loop run, because
  // tovu_native_initialize leaves the start of the observers to that loop.
  ASSERT_TRUE(desktop::run_until([] { return true; }));
  // Registering a callback while the session is not blocked must not call it.
  EXPECT_EQ(blocks.load(), 0);

  // A lock blocks once; the unlock calls nobody.
  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.Lock", {}).exit.success());
  EXPECT_TRUE(desktop::run_until([] { return blocks.load() == 1; }));
  EXPECT_EQ(tovu_user_session_blocked(), 1);
  EXPECT_TRUE(snapshot_says("locked", true));
  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.Unlock", {}).exit.success());
  // No callback tells of an unlock, so the test polls the bridge's answer instead.
  EXPECT_TRUE(desktop::run_until([] { return tovu_user_session_blocked() == 0; }));
  // Checked again after the unlock: it catches both a call made for the unlock and a late second
  // call for the lock.
  EXPECT_EQ(blocks.load(), 1);

  // The locked hint alone also blocks, and lifting it unblocks.
  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.SetLockedHint", {"true"}).exit.success());
  EXPECT_TRUE(desktop::run_until([] { return blocks.load() == 2; }));
  ASSERT_TRUE(bus.call(session, "org.freedesktop.login1.Session.SetLockedHint", {"false"}).exit.success());
  EXPECT_TRUE(desktop::run_until([] { return tovu_user_session_blocked() == 0; }));

  // logind sends PrepareForSleep with true before the sleep and with false after the wake. It
  // comes from the manager and not from session s7, so this path is separate from the lock.
  ASSERT_TRUE(bus.emit_manager("PrepareForSleep", "true"));
  EXPECT_TRUE(desktop::run_until([] { return blocks.load() == 3; }));
  EXPECT_TRUE(snapshot_says("sleeping", true));
  ASSERT_TRUE(bus.emit_manager("PrepareForSleep", "false"));
  EXPECT_TRUE(desktop::run_until([] { return tovu_user_session_blocked() == 0; }));
  EXPECT_TRUE(snapshot_says("sleeping", false));

  // Shutdown: seen under the delay, told as code 4; the stop lets it go on.
  const auto inhibitors = [&] {
    return bus.call("/org/freedesktop/login1", "org.freedesktop.login1.Manager.ListInhibitors", {}).output;
  };
  // logind waits only for delay inhibitors that are already held when the shutdown begins, so the
  // bridge must hold one before the signal is sent.
  EXPECT_NE(inhibitors().find("delay"), std::string::npos) << inhibitors();
  ASSERT_TRUE(bus.emit_manager("PrepareForShutdown", "true"));
  EXPECT_TRUE(desktop::run_until([] { return last_action.load() == 4; }));
  EXPECT_TRUE(native::testing::termination_pending());
  // The stop is queued first and the run then works through the queue and returns. The inhibitor
  // may vanish from logind's list a little later, hence the polling.
  tovu_session_stop();
  tovu_session_run();
  EXPECT_TRUE(desktop::eventually([&] { return inhibitors().find("delay") == std::string::npos; })) << inhibitors();
}

TEST_F(LogindSession, NoSessionOrNoBusIsNotBlocked) {
  {
    desktop::LogindBus bus;  // logind without a session for this process
    ASSERT_TRUE(bus.ready());
    native::testing::use_linux();
    EXPECT_EQ(tovu_user_session_blocked(), 0);
    tovu_native_initialize();
    ASSERT_TRUE(desktop::run_until([] { return true; }));
    // Asked before and after the observers' start, since a missing session must not turn into a
    // block once they are running.
    EXPECT_EQ(tovu_user_session_blocked(), 0);
    EXPECT_TRUE(snapshot_says("locked", false));
  }
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tovu-bus", 1);
  // Switched to the Linux back ends again after the address has changed, so that this half runs
  // against a bus that cannot be reached.
  native::testing::use_linux();
  EXPECT_EQ(tovu_user_session_blocked(), 0);
  EXPECT_TRUE(snapshot_says("locked", false));
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  native::testing::use_fake();
}

// The first channel's volume of the sink input, in PulseAudio's units.
long input_volume(desktop::PulseServer& pulse, const std::string& index) {
  const std::string listing = pulse.pactl({"list", "sink-inputs"}).output;
  // The newline after the index keeps input 1 from matching "Sink Input #12".
  const std::size_t at = listing.find("Sink Input #" + index + "\n");
  if (at == std::string::npos) return -1;
  // The search starts at this input's own Volume line, so the volumes of inputs listed earlier are
  // passed over.
  const std::size_t volume = listing.find("front-left: ", listing.find("Volume:", at));
  if (volume == std::string::npos) return -1;
  // 12 is the length of "front-left: ". strtol skips padding and stops at the first character that
  // is no digit, so "front-left: 40000 / 61%" gives 40000.
  return std::strtol(listing.c_str() + volume + 12, nullptr, 10);
}

// The short listing puts the index first, followed by a tab. With no inputs the listing is empty
// and so is the answer, which lets a test poll until a stream appears.
std::string first_input(desktop::PulseServer& pulse) {
  const std::string listing = pulse.pactl({"list", "short", "sink-inputs"}).output;
  return listing.substr(0, listing.find('\t'));
}

class PulseState : public ::testing::Test {
 protected:
  void TearDown() override { native::testing::use_fake(); }
};

TEST_F(PulseState, MuteVolumeAndTheBuiltInSpeakerFollowTheServer) {
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  native::testing::use_linux();
  EXPECT_TRUE(snapshot_says("output_muted", false));
  EXPECT_TRUE(snapshot_says("output_builtin_speaker", true));
  // 1 means built in, 0 another device and -1 no such device. "default" follows the server's
  // default sink, as nullptr does further down.
  EXPECT_EQ(tovu_output_device_builtin_state("default"), 1);
  EXPECT_EQ(tovu_output_device_builtin_state("speaker"), 1);
  EXPECT_EQ(tovu_output_device_builtin_state("other"), 0);
  EXPECT_EQ(tovu_output_device_builtin_state("missing"), -1);

  ASSERT_TRUE(pulse.pactl({"set-sink-mute", "speaker", "1"}).exit.success());
  EXPECT_TRUE(desktop::eventually([] { return snapshot_says("output_muted", true); }));
  ASSERT_TRUE(pulse.pactl({"set-sink-mute", "speaker", "0"}).exit.success());
  // The mute switch is off again here, yet a volume of zero also has to read as muted. 100% then
  // clears it.
  ASSERT_TRUE(pulse.pactl({"set-sink-volume", "speaker", "0"}).exit.success());
  EXPECT_TRUE(desktop::eventually([] { return snapshot_says("output_muted", true); }));
  ASSERT_TRUE(pulse.pactl({"set-sink-volume", "speaker", "100%"}).exit.success());
  EXPECT_TRUE(desktop::eventually([] { return snapshot_says("output_muted", false); }));

  ASSERT_TRUE(pulse.pactl({"set-default-sink", "other"}).exit.success());
  EXPECT_TRUE(desktop::eventually([] { return snapshot_says("output_builtin_speaker", false); }));
  // The same question without a name now gives 0, because the default sink has moved from
  // "speaker" to "other".
  EXPECT_EQ(tovu_output_device_builtin_state(nullptr), 0);
}

TEST_F(PulseState, RecordingMakesTheMicrophoneBusy) {
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  native::testing::use_linux();
  EXPECT_TRUE(snapshot_says("microphone_busy", false));
  EXPECT_TRUE(snapshot_says("microphone_status", "available"));
  auto recorder = pulse.client("/usr/bin/parecord", {"--device=mic", "/dev/null"});
  EXPECT_TRUE(desktop::eventually([] { return snapshot_says("microphone_busy", true); }));
  EXPECT_TRUE(snapshot_says("microphone_detail", "An input audio stream is currently active"));
  // Dropping the client ends its recording stream, and the microphone must then be reported free
  // again.
  recorder.reset();
  EXPECT_TRUE(desktop::eventually([] { return snapshot_says("microphone_busy", false); }));
}

TEST_F(PulseState, DuckingLowersOtherAudioToAQuarterAndBringsBackItsOwnVolume) {
  desktop::PulseServer pulse;
  ASSERT_TRUE(pulse.ready());
  native::testing::use_linux();
  auto player = pulse.client("/usr/bin/pacat", {"--device=speaker", "/dev/zero"});
  ASSERT_TRUE(desktop::eventually([&] { return !first_input(pulse).empty(); }));
  const std::string input = first_input(pulse);
  // 40000 is below PulseAudio's full volume of 65536, so restoring the input to 100% would not
  // pass for bringing back its own volume.
  ASSERT_TRUE(pulse.pactl({"set-sink-input-volume", input, "40000"}).exit.success());
  ASSERT_TRUE(desktop::eventually([&] { return input_volume(pulse, input) == 40000; }));

  // The number names this ducking for the later unduck; 0 means that nothing was ducked. A quarter
  // of 40000 is the 10000 expected next.
  const std::uint32_t ducked = tovu_audio_duck();
  EXPECT_NE(ducked, 0u);
  EXPECT_TRUE(desktop::eventually([&] { return input_volume(pulse, input) == 10000; }, 2000ms))
      << input_volume(pulse, input);
  tovu_audio_unduck(ducked);
  EXPECT_TRUE(desktop::eventually([&] { return input_volume(pulse, input) == 40000; }, 2000ms))
      << input_volume(pulse, input);
}

TEST_F(PulseState, WithoutAServerTheNullOutputPlays) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/tovu-pulse", 1);
  native::testing::use_linux();
  EXPECT_TRUE(snapshot_says("output_muted", false));
  // Without a server the microphone is neither busy nor available, so its status must be
  // "unknown".
  EXPECT_TRUE(snapshot_says("microphone_status", "unknown"));
  EXPECT_EQ(tovu_audio_duck(), 0u);
  EXPECT_EQ(tovu_output_device_builtin_state("null-output"), 0);
  ::unsetenv("PULSE_SERVER");
}

TEST(XInput, InputLowersTheIdleTimeAndReadsAsSynthetic) {
  desktop::XServer x;
  ASSERT_TRUE(x.ready());
  native::testing::use_linux();
  (void)snapshot();  // asks the main loop to watch input
  ASSERT_TRUE(desktop::run_until([] { return snapshot_says("input_tap_active", true); }));
  EXPECT_TRUE(snapshot_says("input_monitoring", true));
  // 1200 ms without input leaves a margin over the 1.0 second that the idle time must reach.
  std::this_thread::sleep_for(1200ms);
  const tovu::json::Value before = snapshot();
  ASSERT_NE(before.find("idle_seconds"), nullptr);
  // The fallback of 0 fails this check if the value is no number; the 99 used after the input does
  // the same for the opposite comparison.
  EXPECT_GE(before.find("idle_seconds")->as_f64().value_or(0), 1.0);

  ASSERT_TRUE(x.xdotool({"mousemove", "20", "30"}).exit.success());
  ASSERT_TRUE(x.xdotool({"key", "a"}).exit.success());
  EXPECT_TRUE(desktop::run_until([] { return snapshot_says("input_source_pid", 0); }));
  EXPECT_TRUE(snapshot_says("input_is_synthetic", true));
  EXPECT_LT(snapshot().find("idle_seconds")->as_f64().value_or(99), 1.0);
  // This test has no fixture whose TearDown would do it, so it returns to the fake desktop itself.
  native::testing::use_fake();
}

}  // namespace
