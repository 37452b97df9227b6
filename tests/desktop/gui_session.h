// The GUI's fixture build on a virtual display, against a scripted service:
// the service's answers (a snapshot, change events the test queues, the
// page's texts it records, a stop that lets go of the instance lock), the
// GUI's environment and command, and the re-run of a test program inside
// `xvfb-run -a dbus-run-session --` (no window manager, no compositor).
#ifndef TOVU_TESTS_DESKTOP_GUI_SESSION_H_
#define TOVU_TESTS_DESKTOP_GUI_SESSION_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/process/process.h"
#include "instance.h"
#include "support/scripted_control.h"
#include "support/service_process.h"

namespace tovu::desktop::testing {

using namespace std::chrono_literals;
using ::tovu::testing::ScriptedControl;
using Received = ScriptedControl::Received;

// The scripted service: a snapshot, change events the test queues, the
// texts the page hands to "submit_speech", and a stop that answers after
// `stop_answer` and lets go of the instance lock `lock_release` later.
struct Service {
  std::mutex mutex;
  std::deque<std::string> events;
  std::vector<std::string> told;
  std::optional<instance::Lock> lock;
  std::chrono::milliseconds stop_answer{0};
  std::chrono::milliseconds lock_release{300};
  std::optional<std::chrono::steady_clock::time_point> stop_asked;
  std::optional<std::chrono::steady_clock::time_point> released;

  std::uint64_t seq = 0;  // of the last event queued

  void push(const std::string& resource) {
    std::lock_guard hold(mutex);
    events.push_back(R"({"boot_id":"b","resource":")" + resource + R"(","seq":)" + std::to_string(++seq) + "}");
  }
  std::vector<std::string> texts() {
    std::lock_guard hold(mutex);
    return told;
  }
  void forget_told() {
    std::lock_guard hold(mutex);
    told.clear();
  }
  bool was_told(const std::string& text) {
    for (const auto& each : texts())
      if (each == text) return true;
    return false;
  }

  std::vector<std::string> operator()(const Received& r) {
    const std::string method = r.method();
    if (method == "workspace.get") return {ScriptedControl::result(r, *json::parse(R"({"settings_revision":1})"))};
    if (method == "events.subscribe") {
      std::lock_guard hold(mutex);
      events.clear();
      return {ScriptedControl::result(r, *json::parse(R"({"boot_id":"b","seq":)" + std::to_string(seq) + "}"))};
    }
    if (method == "events.next") {
      std::string event;
      {
        std::lock_guard hold(mutex);
        if (!events.empty()) {
          event = events.front();
          events.pop_front();
        }
      }
      if (event.empty()) {
        std::this_thread::sleep_for(100ms);
        event = "null";
      }
      return {ScriptedControl::result(r, *json::parse(R"({"event":)" + event + "}"))};
    }
    if (method == "submit_speech") {
      const json::Value* text = r.params().find("text");
      std::lock_guard hold(mutex);
      told.push_back(text && text->as_string() ? *text->as_string() : std::string());
      return {ScriptedControl::result(r, json::Value::object())};
    }
    if (method == "service.stop") {
      {
        std::lock_guard hold(mutex);
        stop_asked = std::chrono::steady_clock::now();
      }
      std::this_thread::sleep_for(stop_answer);
      std::vector<std::string> answer{ScriptedControl::result(r, *json::parse(R"({"state":"stopping"})"))};
      std::thread([this] {
        std::this_thread::sleep_for(lock_release);
        std::lock_guard hold(mutex);
        lock.reset();
        released = std::chrono::steady_clock::now();
      }).detach();
      return answer;
    }
    return {ScriptedControl::result(r, json::Value::object())};
  }
};

inline std::vector<std::string> visible_beats(const ScriptedControl& fake, bool visible) {
  std::vector<std::string> found;
  for (const auto& r : fake.received("gui.heartbeat")) {
    if (r.client == std::optional<std::string>("gui") && r.params().find("visible") &&
        *r.params().find("visible") == json::Value(visible)) {
      found.push_back(json::write_compact(r.params()));
    }
  }
  return found;
}

inline process::Environment gui_environment(const std::filesystem::path& home, const std::filesystem::path& data_dir) {
  process::Environment environment =
      process::copy_environment({"PATH", "LANG", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"});
  environment.emplace_back("HOME", home.string());
  environment.emplace_back("TOVU_SERVICE_DATA_DIR", data_dir.string());
  // Test-only: no bubblewrap sandbox in containers, software drawing, and
  // no leak report for the toolkit's process-long allocations.
  environment.emplace_back("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1");
  environment.emplace_back("LIBGL_ALWAYS_SOFTWARE", "1");
  environment.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
  return environment;
}

// The GUI `program` of the build: the fixture build with the test's page,
// or the real one with the application's page.
inline process::Command gui_command(const std::string& program, const process::Environment& environment,
                                    const std::filesystem::path& log) {
  process::Command command;
  command.program = ::tovu::testing::program_path(program);
  command.environment = environment;
  command.input = process::NoInput{};
  command.output = process::AppendToFile{log};
  command.error = process::AppendToFile{log};
  return command;
}

// A desktop tool's exit code (-1 when it could not run), its output in `output`.
inline int run_tool(const std::string& program, std::vector<std::string> args, std::string* output = nullptr) {
  process::Command command;
  command.program = program;
  command.arguments = std::move(args);
  command.environment = process::copy_environment({"PATH", "HOME", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"});
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, 30s);
  if (output) *output = outcome ? outcome->output : std::string();
  return outcome && outcome->exit.code ? *outcome->exit.code : -1;
}

// Runs the tests matching `filter` of this program again inside a virtual
// display with a session bus, once `inside` is set there; true when this
// call is the inner run (the caller then does the work).
inline bool in_gui_session(const char* inside, const char* filter) {
  if (std::getenv(inside)) return true;
  for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/dbus-run-session", "/usr/bin/gdbus", "/usr/bin/xdotool"}) {
    if (!std::filesystem::exists(tool)) {
      ADD_FAILURE() << tool << " is missing";
      return false;
    }
  }
  process::Command command;
  command.program = "/usr/bin/xvfb-run";
  command.arguments = {"-a", "-s", "-screen 0 1280x900x24", "/usr/bin/dbus-run-session", "--",
                       std::filesystem::read_symlink("/proc/self/exe").string(), std::string("--gtest_filter=") + filter};
  command.environment = process::copy_environment({"PATH", "LANG", "HOME"});
  command.environment.emplace_back(inside, "1");
  command.output = process::Capture{.limit = 1 << 20};
  command.error = process::Capture{.limit = 1 << 20};
  auto outcome = process::run(command, 300s);
  EXPECT_TRUE(outcome.has_value());
  if (outcome) {
    EXPECT_EQ(outcome->exit.code, std::optional<int>(0)) << outcome->output << outcome->error;
    std::fputs(outcome->output.c_str(), stdout);
  }
  return false;
}

// A GUI of the build (the fixture build unless told) against `service`,
// started and showing its page.
struct RunningGui {
  std::string program = "tovu-client-fixture";
  std::shared_ptr<Service> service = std::make_shared<Service>();
  ScriptedControl fake{[service = service](const Received& r) { return (*service)(r); }};
  ::tovu::testing::ShortTempDir home;
  std::filesystem::path log = home.path() / "gui.log";
  process::Environment environment;
  std::optional<process::Child> gui;
  std::chrono::steady_clock::duration opened{};

  RunningGui() {
    auto lock = instance::acquire_lock(fake.data_dir());
    EXPECT_TRUE(lock.has_value());
    if (lock) service->lock.emplace(std::move(*lock));
    environment = gui_environment(home.path(), fake.data_dir());
  }
  std::string gui_log() const { return ::tovu::testing::read_file(log); }
  // Starts it and waits until the window is shown with its page.
  bool start() {
    const auto started = std::chrono::steady_clock::now();
    auto child = process::spawn(gui_command(program, environment, log));
    if (!child) return false;
    gui.emplace(std::move(*child));
    const bool shown = fake.wait_for("workspace.get", 1, 60s) &&
                       ::tovu::testing::eventually([&] { return !visible_beats(fake, true).empty(); }, 30s);
    opened = std::chrono::steady_clock::now() - started;
    return shown;
  }
  // Activates "Quit TOVU" as the menu does.
  bool quit() {
    return run_tool("/usr/bin/gdbus", {"call", "--session", "--dest", "com.vantorq.tovu.release.client",
                                       "--object-path", "/com/vantorq/tovu/release/client", "--method",
                                       "org.gtk.Actions.Activate", "quit-tovu", "[]", "{}"}) == 0;
  }
};

}  // namespace tovu::desktop::testing

#endif  // TOVU_TESTS_DESKTOP_GUI_SESSION_H_
