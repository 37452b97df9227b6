// The window shell with one real window: the fixture build of the GUI on a
// virtual display and a session bus, against a scripted service. The test
// runs itself again inside `xvfb-run -a dbus-run-session --`.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/process/process.h"
#include "instance.h"
#include "support/scripted_control.h"
#include "support/service_process.h"
#include "x_window.h"

namespace tovu::desktop {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedControl;
using Received = ScriptedControl::Received;

// Its presence alone tells the inner run from the outer one; the value is not read.
constexpr const char* kInsideSession = "TOVU_SMOKE_SESSION";

// The scripted service: a snapshot, change events the test queues, and a
// stop that lets go of the instance lock once answered.
struct Service {
  // Guards events and lock, which the test, the answers and the releasing thread all touch.
  std::mutex mutex;
  std::deque<std::string> events;
  // Empty until the test has taken the lock, because the directory to lock is known only once the
  // scripted control exists.
  std::optional<instance::Lock> lock;
  std::vector<std::string> operator()(const Received& r) {
    const std::string method = r.method();
    if (method == "workspace.get") return {ScriptedControl::result(r, *json::parse(R"({"settings_revision":1})"))};
    if (method == "events.subscribe") return {ScriptedControl::result(r, *json::parse(R"({"boot_id":"b","seq":0})"))};
    if (method == "events.next") {
      std::string event;
      {
        // The mutex is held only to take one event. The pause below runs without it, so the test
        // can queue an event meanwhile.
        std::lock_guard hold(mutex);
        if (!events.empty()) {
          event = events.front();
          events.pop_front();
        }
      }
      if (event.empty()) {
        // Paces the GUI's polling: with nothing queued, the answer is {"event":null} after 100 ms
        // instead of a busy loop.
        std::this_thread::sleep_for(100ms);
        event = "null";
      }
      // The queued text is spliced in as JSON, so it must be a complete value. The jobs event
      // becomes {"event":{"boot_id":"b","resource":"jobs","seq":1}}.
      return {ScriptedControl::result(r, *json::parse(R"({"event":)" + event + "}"))};
    }
    if (method == "service.stop") {
      std::vector<std::string> answer{ScriptedControl::result(r, *json::parse(R"({"state":"stopping"})"))};
      // Letting go on another thread, 300 ms later, lets the answer go out first. The GUI thus
      // meets a stop that is accepted while the lock is still held, and has to wait for it.
      std::thread([this] {
        std::this_thread::sleep_for(300ms);
        std::lock_guard hold(mutex);
        lock.reset();
      }).detach();
      return answer;
    }
    // Other methods, heartbeats among them, get an empty object, which is enough for the GUI to
    // carry on.
    return {ScriptedControl::result(r, json::Value::object())};
  }
};

// Keeps the heartbeats sent under the client name "gui" whose `visible` equals the argument. A
// beat without that parameter counts for neither state. Earlier beats stay recorded, so callers
// that look for a change must compare counts.
std::vector<std::string> visible_beats(const ScriptedControl& fake, bool visible) {
  std::vector<std::string> found;
  for (const auto& r : fake.received("gui.heartbeat")) {
    if (r.client == std::optional<std::string>("gui") && r.params().find("visible") &&
        *r.params().find("visible") == json::Value(visible)) {
      found.push_back(json::write_compact(r.params()));
    }
  }
  return found;
}

// Built from a short list instead of the full environment. DISPLAY and XAUTHORITY lead to the
// virtual display and the bus address to the private session, while HOME is a temporary directory,
// so the user's own files do not take part.
process::Environment gui_environment(const std::filesystem::path& home, const std::filesystem::path& data_dir) {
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

// Both streams append to one file instead of a capture, because the test has to read the log while
// the GUI is still running.
process::Command fixture_gui(const process::Environment& environment, const std::filesystem::path& log) {
  process::Command command;
  command.program = testing::program_path("tovu-client-fixture");
  command.environment = environment;
  command.input = process::NoInput{};
  command.output = process::AppendToFile{log};
  command.error = process::AppendToFile{log};
  return command;
}

// Gives -1 both when the tool could not be run and when it ended without an exit code, so a
// comparison with 0 fails in either case.
int run_tool(const std::string& program, std::vector<std::string> args) {
  process::Command command;
  command.program = program;
  command.arguments = std::move(args);
  command.environment = process::copy_environment({"PATH", "HOME", "DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"});
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, 30s);
  return outcome && outcome->exit.code ? *outcome->exit.code : -1;
}

// One GUI process goes through the whole sequence, and each step relies on the state the last one
// left: request counts grow from 1 to 3, and the window must be hidden before the second start can
// show it. Checks that later steps depend on are ASSERTs.
void run_inside_session() {
  // Shared, because the handler keeps a copy of the pointer while the test goes on to queue events
  // in the same object.
  auto service = std::make_shared<Service>();
  ScriptedControl fake([service](const Received& r) { return (*service)(r); });
  {
    // The lock must be held before the GUI starts, as a running service would hold it. Moving it
    // into the service lets the stop release it later.
    auto lock = instance::acquire_lock(fake.data_dir());
    ASSERT_TRUE(lock.has_value());
    service->lock.emplace(std::move(*lock));
  }
  testing::ShortTempDir home;
  const auto log = home.path() / "gui.log";
  const auto environment = gui_environment(home.path(), fake.data_dir());
  const auto started = std::chrono::steady_clock::now();
  auto gui = process::spawn(fixture_gui(environment, log));
  ASSERT_TRUE(gui.has_value());
  auto gui_log = [&] { return testing::read_file(log); };

  // The round trip: the page's start asks for the snapshot through the bridge.
  ASSERT_TRUE(fake.wait_for("workspace.get", 1, 30s)) << gui_log();
  const auto first_snapshot = std::chrono::steady_clock::now() - started;
  std::printf("first workspace.get after %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(first_snapshot).count()));
  ASSERT_TRUE(testing::eventually([&] { return !visible_beats(fake, true).empty(); }, 20s)) << gui_log();
  // The inline script of the fixture would have asked once more.
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(fake.received("workspace.get").size(), 1u);

  // A change event of the service makes the page ask again.
  {
    std::lock_guard hold(service->mutex);
    service->events.push_back(R"({"boot_id":"b","resource":"jobs","seq":1})");
  }
  ASSERT_TRUE(fake.wait_for("workspace.get", 2, 20s)) << gui_log();
  // Only the tool's exit code is checked; the content of the picture is not.
  EXPECT_EQ(run_tool("/usr/bin/import", {"-window", "root", testing::program_path("desktop-smoke.png")}), 0);

  // The window's menu strip takes the dark variant of the GTK theme when the
  // page turns dark, and the light one again after.
  const double light = testing::top_rows_brightness("TOVU", 12);
  // Light must be above 160 and dark below 110, so a shade in between passes for neither. The
  // negative value for a missing window fails here as well.
  ASSERT_GT(light, 160) << gui_log();
  {
    std::lock_guard hold(service->mutex);
    service->events.push_back(R"({"boot_id":"b","resource":"dark","seq":2})");
  }
  ASSERT_TRUE(fake.wait_for("workspace.get", 3, 20s)) << gui_log();
  // The third request shows only that the page got the event. The strip may be redrawn later,
  // hence the polling.
  EXPECT_TRUE(testing::eventually([] { return testing::top_rows_brightness("TOVU", 12) < 110; }, 10s));
  EXPECT_EQ(run_tool("/usr/bin/import", {"-window", "root", testing::program_path("desktop-smoke-dark.png")}), 0);
  {
    std::lock_guard hold(service->mutex);
    service->events.push_back(R"({"boot_id":"b","resource":"light","seq":3})");
  }
  EXPECT_TRUE(testing::eventually([] { return testing::top_rows_brightness("TOVU", 12) > 160; }, 10s));

  // Closing hides the window; the process lives on.
  ASSERT_TRUE(testing::close_window_titled("TOVU"));
  ASSERT_TRUE(testing::eventually([&] { return !visible_beats(fake, false).empty(); }, 20s)) << gui_log();
  // Gives a process that was about to end the time to do so, before it is checked to be alive.
  std::this_thread::sleep_for(300ms);
  auto alive = gui->try_wait();
  ASSERT_TRUE(alive.has_value());
  // The outer result says that the query worked; the inner one is empty as long as the process
  // runs.
  EXPECT_FALSE(alive->has_value());

  // A second start shows it again and leaves at once.
  const std::size_t shown_before = visible_beats(fake, true).size();
  process::Command second = fixture_gui(environment, home.path() / "second.log");
  // The second process must end by itself within 30 s, while the first one shows the window again.
  // It has its own log, so the two outputs do not mix.
  auto reopened = process::run(second, 30s);
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(reopened->exit.code, std::optional<int>(0));
  EXPECT_TRUE(testing::eventually([&] { return visible_beats(fake, true).size() > shown_before; }, 20s));

  // "Quit TOVU" stops the service and leaves once the lock is free.
  EXPECT_EQ(run_tool("/usr/bin/gdbus", {"call", "--session", "--dest", "com.vantorq.tovu.release.client",
                                         "--object-path", "/com/vantorq/tovu/release/client", "--method",
                                         "org.gtk.Actions.Activate", "quit-tovu", "[]", "{}"}),
            0);
  // The exit cannot come at once: the scripted service frees the lock 300 ms after the stop
  // request.
  auto ended = gui->wait(process::Clock::now() + 30s);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->exit.code, std::optional<int>(0)) << gui_log();
  const auto stops = fake.received("service.stop");
  ASSERT_EQ(stops.size(), 1u);
  // The stop carries no client name, unlike the heartbeats sent as "gui".
  EXPECT_FALSE(stops[0].client.has_value());
}

// The test has two roles. The outer run starts this same binary under a virtual display and a
// private bus and judges it by its exit code; the inner run, told apart by the environment
// variable, does the real work.
TEST(DesktopSmoke, OneRealWindowShowsThePageFollowsTheServiceHidesAndQuits) {
  if (std::getenv(kInsideSession)) {
    run_inside_session();
    return;
  }
  for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/dbus-run-session", "/usr/bin/gdbus", "/usr/bin/import"}) {
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is missing";
  }
  process::Command command;
  command.program = "/usr/bin/xvfb-run";
  // -a picks a free display number, so parallel runs do not collide. The link /proc/self/exe gives
  // this binary's own path, and the filter keeps the inner run to this suite.
  command.arguments = {"-a", "-s", "-screen 0 1280x900x24", "/usr/bin/dbus-run-session", "--",
                       std::filesystem::read_symlink("/proc/self/exe").string(),
                       "--gtest_filter=DesktopSmoke.*"};
  command.environment = process::copy_environment({"PATH", "LANG", "HOME"});
  command.environment.emplace_back(kInsideSession, "1");
  command.output = process::Capture{.limit = 1 << 20};
  command.error = process::Capture{.limit = 1 << 20};
  auto outcome = process::run(command, 180s);
  ASSERT_TRUE(outcome.has_value());
  // The inner run's failures are visible only in its output, so both streams go into the message.
  EXPECT_EQ(outcome->exit.code, std::optional<int>(0)) << outcome->output << outcome->error;
  // Passes on the inner output after a good run too, so the measured start time can be seen.
  std::fputs(outcome->output.c_str(), stdout);
}

}  // namespace
}  // namespace tovu::desktop
