// For tests only: the deterministic desktop the bridge reads in place of
// the real one, and the resets between tests.
//
//   auto& fake = tovu::native::testing::use_fake();   // fresh, replaces the desktop
//   fake.set([](auto& r) { r.blocked = true; });
//   tovu::native::testing::use_linux();               // a fresh real one
#ifndef TOVU_NATIVE_TESTING_H_
#define TOVU_NATIVE_TESTING_H_

#include <functional>
#include <mutex>
#include <stdexcept>

#include "TovuNative/desktop.h"

namespace tovu::native::testing {

// What the fake answers, and what it was asked.
struct FakeReadings {
  bool blocked = false;
  std::vector<double> idle;
  AudioReading audio;
  std::vector<int> camera_nodes;
  bool accessibility = false;
  bool input_monitoring = false;
  std::string home = "/nonexistent";
  std::uint32_t duck_answer = 0;
  // Reads throw, as a failing system call deep inside would.
  bool fail_reads = false;
  // Counts and arguments seen.
  int observers_started = 0;
  int input_refreshes = 0;
  int delays_released = 0;
  std::vector<std::uint32_t> unducked;
};

class FakeDesktop final : public Desktop {
 public:
  void set(const std::function<void(FakeReadings&)>& change) {
    std::lock_guard lock(mutex_);
    change(readings_);
  }
  FakeReadings readings() {
    std::lock_guard lock(mutex_);
    return readings_;
  }

  bool session_blocked_by_system() override { return readings().blocked; }
  void start_observers() override {
    set([](FakeReadings& r) { ++r.observers_started; });
  }
  void release_shutdown_delay() override {
    set([](FakeReadings& r) { ++r.delays_released; });
  }
  void refresh_input() override;
  std::vector<double> idle_answers() override { return checked().idle; }
  AudioReading audio() override { return readings().audio; }
  std::uint32_t duck() override { return readings().duck_answer; }
  void unduck(std::uint32_t ducked) override {
    set([ducked](FakeReadings& r) { r.unducked.push_back(ducked); });
  }
  std::vector<int> camera_nodes() override { return checked().camera_nodes; }
  bool accessibility() override { return readings().accessibility; }
  bool input_monitoring() override { return readings().input_monitoring; }
  std::string home() override { return readings().home; }

 private:
  FakeReadings checked() {
    FakeReadings now = readings();
    if (now.fail_reads) throw std::runtime_error("reading failed");
    return now;
  }

  std::mutex mutex_;
  FakeReadings readings_;
};

// Installs a fresh fake (or a fresh Linux desktop) and resets the session
// record and its callbacks. Earlier desktops stay alive until the process
// ends, so a thread still using one is safe.
FakeDesktop& use_fake();
Desktop& use_linux();
void reset_session();

// The system asked to end the session and the service has not answered.
bool termination_pending();

// The installed-application list: the data folders scanned in place of
// the XDG ones (each may hold applications/ and icons/hicolor/), or a fixed
// JSON answer; none restores the default. Either drops the cached scan.
void set_application_folders(std::optional<std::vector<std::string>> folders);
void set_applications_answer(std::optional<std::string> json_text);
// Makes the cached scan `seconds` older.
void age_application_cache(double seconds);

}  // namespace tovu::native::testing

#endif  // TOVU_NATIVE_TESTING_H_
