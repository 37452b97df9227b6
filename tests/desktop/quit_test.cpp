// Quitting: the stop confirmation's outcomes as the GUI meets them, with the
// real service and with a scripted one while the test holds the lock.
#include "desktop/quit.h"

#include <gtest/gtest.h>

#include <thread>

#include "control/shared_client.h"
#include "instance.h"
#include "support/capture.h"
#include "support/fake_shell.h"
#include "support/scripted_control.h"
#include "support/service_process.h"

namespace tovu::desktop {
namespace {

using namespace std::chrono_literals;
using testing::FakeShell;
using testing::ScriptedControl;
using Received = ScriptedControl::Received;

// Members are initialised in declaration order before the constructor body runs, so runtime, shell
// and dock are ready when the body uses them. They go in reverse, so the fixture lets go of quit
// before the runtime.
struct Fixture {
  explicit Fixture(std::filesystem::path data_dir) {
    auto client = app::gui_client::GuiClient::create(
        *runtime, std::move(data_dir), app::gui_client::Options{.connect = control::shared_connector(*runtime)});
    quit.reset(new Quit{.runtime = *runtime, .client = client, .shell = shell, .dock = dock});
    // Starting from a closed window lets a test tell that a failed quit set the flag again.
    dock->window_open = false;
  }
  // True once the quit has ended either way, with an exit or with an event. Callers then check
  // which of the two it was.
  bool settled() {
    return testing::eventually([&] { return !shell->exits().empty() || !shell->events().empty(); }, 20s);
  }
  std::unique_ptr<runtime::Runtime> runtime = std::move(*runtime::Runtime::create());
  std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
  std::shared_ptr<DockState> dock = std::make_shared<DockState>();
  std::shared_ptr<Quit> quit;
};

// The lock is the proof that the service is gone: the test can take it itself only after the
// service let go.
TEST(Quit, TheRunningServiceStopsAndTheGuiLeavesOnceTheLockIsFree) {
  testing::ShortTempDir dir;
  Fixture f(dir.path() / "data");
  std::filesystem::create_directories(dir.path() / "res");
  auto started = runtime::block_on(
      *f.runtime, control::lifecycle::ensure_running(control::lifecycle::Options{
                      .data_dir = dir.path() / "data", .resources = dir.path() / "res",
                      .service_binary = testing::program_path("tovu-service"), .gui_app = std::nullopt,
                      .no_workers = true}));
  ASSERT_TRUE(started.has_value()) << started.error().message;
  // False holds the exit back while the stop runs. The result arrives later through the shell,
  // hence the wait in settled().
  EXPECT_FALSE(on_exit_request(f.quit));
  ASSERT_TRUE(f.settled());
  EXPECT_EQ(f.shell->exits(), std::vector<int>{0});
  EXPECT_TRUE(f.shell->events().empty());
  EXPECT_TRUE(instance::acquire_lock(dir.path() / "data").has_value());
  // The exit that the quit requested goes through.
  EXPECT_TRUE(on_exit_request(f.quit));
  EXPECT_TRUE(on_final_exit(*f.quit));
}

// With nothing to stop, the quit ends in exit code 0 and must not create the data directory on the
// way.
TEST(Quit, NoServiceAndNoDirectoryLeavesAtOnce) {
  testing::ShortTempDir dir;
  Fixture f(dir.path() / "missing");
  EXPECT_FALSE(on_exit_request(f.quit));
  ASSERT_TRUE(f.settled());
  EXPECT_EQ(f.shell->exits(), std::vector<int>{0});
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST(Quit, AFailedStopBringsTheWindowBackAndALaterQuitStartsOver) {
  testing::ShortTempDir dir;
  Fixture f(dir.path());
  // A held lock with nobody answering looks like a live executor out of reach, so the stop cannot
  // be confirmed.
  auto held = instance::acquire_lock(dir.path());
  ASSERT_TRUE(held.has_value());
  EXPECT_FALSE(on_exit_request(f.quit));
  ASSERT_TRUE(f.settled());
  EXPECT_TRUE(f.shell->exits().empty());
  EXPECT_EQ(f.shell->events(), std::vector<std::string>{
                                   R"(tovu:quit-failed "Executor exists but control is unavailable; stop is not confirmed")"});
  EXPECT_EQ(f.shell->shown(), 1);
  EXPECT_TRUE(f.dock->window_open.load());
  EXPECT_TRUE(f.dock->icon_shown.load());
  // Both flags must be clear again, or the next request would be taken for a running or an already
  // allowed quit.
  EXPECT_FALSE(f.quit->quit_in_progress.load());
  EXPECT_FALSE(f.quit->client->exit_allowed().load());
  *held = instance::Lock();
  EXPECT_FALSE(on_exit_request(f.quit));
  // The event of the first failure is still recorded, so settled() would return at once here. Only
  // the exits tell that the second quit is done.
  ASSERT_TRUE(testing::eventually([&] { return !f.shell->exits().empty(); }, 20s));
}

TEST(Quit, TwoQuickQuitsStartOneStop) {
  ScriptedControl fake([](const Received& r) -> std::vector<std::string> {
    // The slow answer keeps the first stop under way while the second request arrives.
    std::this_thread::sleep_for(300ms);
    return {ScriptedControl::result(r, json::Value::object())};
  });
  Fixture f(fake.data_dir());
  EXPECT_FALSE(on_exit_request(f.quit));
  EXPECT_FALSE(on_exit_request(f.quit));
  ASSERT_TRUE(f.settled());
  EXPECT_EQ(f.shell->exits(), std::vector<int>{0});
  EXPECT_EQ(fake.received("service.stop").size(), 1u);
}

TEST(Quit, TheSystemEndingTheGuiConfirmsTheStopWithinItsOwnBound) {
  ScriptedControl fake([](const Received&) -> std::vector<std::string> { return {}; });  // never answers
  Fixture f(fake.data_dir());
  // Waiting 960 s for the answer would outlast the system's patience at logout.
  EXPECT_EQ(f.quit->stop_options.answer_limit, 960s);
  EXPECT_EQ(f.quit->termination_options.answer_limit, 5s);
  EXPECT_EQ(f.quit->termination_options.confirm_limit, 10s);
  // Shortened limits keep the test quick: 200 ms for the answer plus 300 ms for the confirmation
  // is about 500 ms, well under the 2 s checked below.
  f.quit->termination_options = {.answer_limit = 200ms, .confirm_limit = 300ms, .poll = 20ms};
  // Holding the lock rules out confirmation by a free lock, so both waits run to their end.
  auto held = instance::acquire_lock(fake.data_dir());
  ASSERT_TRUE(held.has_value());
  testing::LogCapture log;
  const auto began = std::chrono::steady_clock::now();
  // Unlike on_exit_request, this call blocks until its limits have passed, and its outcome goes to
  // the log instead of the shell.
  EXPECT_FALSE(on_final_exit(*f.quit));
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  EXPECT_EQ(log.lines(), std::vector<std::string>{
                             "tovu_desktop_lib::desktop: Service stop could not be confirmed during OS termination"});
  EXPECT_TRUE(f.shell->events().empty());
  EXPECT_EQ(fake.received("service.stop").size(), 1u);
  // After an allowed exit nothing more is sent.
  f.quit->client->exit_allowed() = true;
  EXPECT_TRUE(on_final_exit(*f.quit));
  EXPECT_EQ(fake.received("service.stop").size(), 1u);
}

}  // namespace
}  // namespace tovu::desktop
