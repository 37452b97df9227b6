/*
 * Starts the service from a package installed under a temporary directory, once through its
 * supervisor and otherwise through the package's launcher, and watches it from outside. Readiness
 * is read from the log and the control socket together, and a stop counts as finished when the log
 * ends with the completion line. The supervised case uses a fixture that points XDG_RUNTIME_DIR at
 * the temporary directory and boots the service out at the end; the launcher cases install without
 * supervision and stop the service over its control socket.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/deployment/deployment.h"
#include "platform/install/launcher.h"
#include "platform/launch/launch.h"
#include "platform/supervisor/client.h"
#include "platform/supervisor_managed.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "storage/db/database.h"
#include "storage/db_fixture.h"
#include "storage/replay_fence/fence.h"
#include "support/installed_fixture.h"
#include "support/package_fixture.h"
#include "support/program.h"

namespace tovu {
namespace {

using testing::install;

// True only when the log holds the ready line and the owner socket also accepts a connection. It
// does not wait, so callers either poll it or use it to require that the service is up already.
bool serving(const std::filesystem::path& data_dir) {
  if (testing::read_file(data_dir / "logs/tovu-service.log").find("SERVICE_CONTROL_READY") == std::string::npos)
    return false;
  const int fd = testing::connect_unix(data_dir / "control/owner.sock");
  // Polling calls this repeatedly, so each probe connection is closed at once; the descriptor's
  // number can still be compared afterwards.
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

// Success means that the stop request was answered, not that the service has ended; callers then
// wait for the completion line in the log. A failed connection is returned as the error.
Result<json::Value> stop_service(const std::filesystem::path& data_dir) {
  // The path is taken by value so that the coroutine owns it across its suspensions.
  auto stop = [](std::filesystem::path dir) -> boost::asio::awaitable<Result<json::Value>> {
    auto client = co_await control::client::connect(dir);
    if (!client) co_return fail(client.error());
    co_return co_await control::client::call(*client, "service.stop", json::Value::object(), "stop-1");
  };
  return runtime::block_on(stop(data_dir));
}

class Installed : public ::testing::Test {
 protected:
  // The variable is set before the install, so that the supervisor's socket lies under this
  // fixture's own directory, where the destructor looks for it.
  Installed() {
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    binding_ = install(dir_.path(), data(), true);
  }
  // The bootout comes before the variable is unset and before dir_ is destroyed. Without a socket
  // no supervisor was started and there is nothing to ask; the result is ignored because the test
  // may have booted the service out already.
  ~Installed() override {
    const auto socket = dir_.path() / "tovu-supervisor/supervisor.sock";
    if (std::filesystem::exists(socket))
      (void)platform::supervisor::request({"bootout", platform::supervisor_managed::target(binding_)});
    ::unsetenv("XDG_RUNTIME_DIR");
  }

  std::filesystem::path app() const { return dir_.path() / "TOVU.app"; }
  std::filesystem::path data() const { return dir_.path() / "d"; }
  // The flag is part of the bound command line and must stay last, since the test drops it with
  // pop_back to get arguments that differ.
  std::vector<std::string> bound_args() const {
    auto args = platform::launch::arguments(binding_.spec());
    args.push_back("--no-workers");
    return args;
  }

  testing::ShortTempDir dir_;
  platform::deployment::Binding binding_;
};

// Each attempt clears one more condition: first the executable is wrong, then the arguments, then
// only the supervisor is lacking, and at last the start succeeds. The order of the messages shows
// that the binding is checked before the supervisor.
TEST_F(Installed, TheServiceStartsOnlyAsBoundAndThroughItsSupervisor) {
  ASSERT_TRUE(platform::deployment::load(data())) << platform::deployment::load(data()).error().message;

  // The build's own program is not the bound executable.
  auto outcome = testing::run_program("tovu-service", bound_args());
  EXPECT_EQ(outcome.error, "TOVU service: Service arguments or executable differ from the installed binding\n");

  // The bound executable with other arguments.
  process::Command command;
  command.program = app() / "Contents/MacOS/tovu-service";
  command.environment = process::copy_environment({"PATH", "HOME"});
  command.error = process::Capture{};
  command.arguments = bound_args();
  command.arguments.pop_back();  // workers on, the binding says off
  EXPECT_EQ(process::run(command, std::chrono::seconds(60))->error,
            "TOVU service: Service arguments or executable differ from the installed binding\n");

  // The bound command line from a shell: not under the supervisor.
  command.arguments = bound_args();
  EXPECT_EQ(process::run(command, std::chrono::seconds(60))->error,
            "TOVU service: Start the installed Service through its bound supervisor\n");

  // Through the supervisor it starts, serves and stops in order.
  ASSERT_TRUE(platform::supervisor_managed::start(binding_.spec()));
  const auto socket = data() / "control/owner.sock";
  const auto log = data() / "logs/tovu-service.log";
  ASSERT_TRUE(testing::eventually([&] { return serving(data()); }, std::chrono::seconds(60)));
  EXPECT_EQ(testing::read_file(data() / platform::supervisor_managed::kAgentPath),
            *platform::supervisor_managed::bytes(binding_));
  EXPECT_NE(testing::read_file(data() / "control/launch.json").find("\"installed\": true"), std::string::npos);

  auto stopped = platform::supervisor::request({"bootout", platform::supervisor_managed::target(binding_)});
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->status, 0);
  // Read without polling, so the service must have written its last line by the time the bootout
  // is answered.
  EXPECT_TRUE(testing::read_file(log).ends_with("[INFO] SERVICE_STOP_COMPLETE\n")) << testing::read_file(log);
  // symlink_status looks at the entry itself, so even a dangling link left at the socket's path
  // would fail this.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
}

TEST(Launcher, StartsTheInstalledServiceOfHomeAndOpensItsGui) {
  testing::ShortTempDir dir;
  // The launcher gets no arguments and only HOME and PATH, so it has to find the data directory as
  // .tovu under HOME.
  const auto data_dir = dir.path() / ".tovu";
  const auto record = dir.path() / "gui-env";
  const auto binding = install(dir.path(), data_dir, false, record);
  // The launch metadata the installer records for its service.
  testing::write_private(data_dir / platform::launch::kLaunchPath, *binding.spec().encode());
  process::Command launcher;
  launcher.program = dir.path() / "TOVU.app/Contents/MacOS/tovu-service";
  launcher.environment = {{"HOME", dir.path().string()}, {"PATH", "/usr/bin:/bin"}};
  launcher.error = process::Capture{};
  auto outcome = process::run(launcher, std::chrono::seconds(120));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->exit.code, 0) << outcome->error;
  // Checked once, without polling: the launcher may exit only after the service answers. The GUI's
  // record is polled for, as the GUI may write it later.
  EXPECT_TRUE(serving(data_dir));
  ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(record); }));
  EXPECT_NE(testing::read_file(record).find("TOVU_SERVICE_DATA_DIR=" + data_dir.string() + "\n"), std::string::npos);
  ASSERT_TRUE(stop_service(data_dir).has_value());
  EXPECT_TRUE(testing::eventually([&] {
    return testing::read_file(data_dir / "logs/tovu-service.log").ends_with("SERVICE_STOP_COMPLETE\n");
  }));
}

// The application menu's entry of a development installation runs the
// package's launcher for the home it was installed for, whatever HOME the
// desktop gives it: with nothing running it starts the service and opens the
// GUI; with the service running it opens the GUI again and starts nothing.
TEST(Launcher, TheDesktopEntryStartsTheServiceWhenNoneRunsAndAlwaysOpensTheGui) {
  testing::ShortTempDir dir;
  const auto data_dir = dir.path() / "home/.tovu";
  const auto record = dir.path() / "gui-env";
  const auto binding = install(dir.path(), data_dir, false, record);
  testing::write_private(data_dir / platform::launch::kLaunchPath, *binding.spec().encode());
  ASSERT_TRUE(platform::install::publish_launcher(binding));
  const auto log = data_dir / "logs/tovu-service.log";
  auto launch = [&] {
    // Removing the record of the launch before makes its return proof that this launch opened the
    // GUI.
    std::filesystem::remove(record);
    process::Command gio;
    gio.program = "/usr/bin/gio";
    gio.arguments = {"launch", platform::install::launcher_path(binding.login_home).string()};
    gio.environment = {{"HOME", (dir.path() / "elsewhere").string()}, {"PATH", "/usr/bin:/bin"}};
    gio.error = process::Capture{};
    auto outcome = process::run(gio, std::chrono::seconds(60));
    // An ASSERT inside the lambda leaves only the lambda; the test itself goes on.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->exit.code, 0) << outcome->error;
    ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(record); }, std::chrono::seconds(60)));
    EXPECT_NE(testing::read_file(record).find("TOVU_SERVICE_DATA_DIR=" + data_dir.string() + "\n"),
              std::string::npos);
  };
  // Counts the ready lines in the log, one for each start: two launches that share one service
  // give 1, a second start would give 2.
  auto starts = [&] {
    const std::string text = testing::read_file(log);
    std::size_t count = 0;
    for (std::size_t at = text.find("SERVICE_CONTROL_READY"); at != std::string::npos;
         at = text.find("SERVICE_CONTROL_READY", at + 1))
      ++count;
    return count;
  };
  launch();
  EXPECT_TRUE(serving(data_dir));  // the GUI opens once the service answers
  launch();
  EXPECT_EQ(starts(), 1u);
  ASSERT_TRUE(stop_service(data_dir).has_value());
  EXPECT_TRUE(testing::eventually([&] { return testing::read_file(log).ends_with("SERVICE_STOP_COMPLETE\n"); }));
}

}  // namespace
}  // namespace tovu
