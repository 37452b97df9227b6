// The login start of an installed, supervised service: the desktop
// session runs the autostart entry's command, our supervisor, which starts
// the service from the installed login item.
#include <gtest/gtest.h>

#include "platform/supervisor/client.h"
#include "platform/supervisor_managed.h"
#include "support/installed_fixture.h"

namespace tovu {
namespace {

TEST(LoginStart, AFreshSupervisorAtLoginStartsTheInstalledService) {
  testing::ShortTempDir dir;
  const auto data = dir.path() / "d";
  const auto home = dir.path() / "home";
  const auto binding = testing::install(dir.path(), data, /*supervised=*/true);
  ASSERT_TRUE(platform::supervisor_managed::install_login_item(binding.spec(), true));

  // The entry's command, run as the session runs it: a fresh supervisor
  // with the login's HOME and its own state directory.
  const std::string entry = testing::read_file(home / platform::supervisor_managed::kAutostartPath);
  const std::size_t exec = entry.find("\nExec=");
  ASSERT_NE(exec, std::string::npos) << entry;
  const std::string line = entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6);
  const std::size_t space = line.find(' ');
  ASSERT_NE(space, std::string::npos) << line;
  process::Command login{.program = line.substr(0, space), .arguments = {line.substr(space + 1)}};
  login.environment = {{"HOME", home.string()}, {"XDG_RUNTIME_DIR", dir.path().string()}, {"PATH", "/usr/bin:/bin"}};
  auto supervisor = process::spawn(login);
  ASSERT_TRUE(supervisor.has_value());

  const auto log = data / "logs/tovu-service.log";
  EXPECT_TRUE(testing::eventually(
      [&] {
        if (testing::read_file(log).find("SERVICE_CONTROL_READY") == std::string::npos) return false;
        const int fd = testing::connect_unix(data / "control/owner.sock");
        if (fd >= 0) ::close(fd);
        return fd >= 0;
      },
      std::chrono::seconds(60)))
      << testing::read_file(log);

  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  auto stopped = platform::supervisor::request({"bootout", platform::supervisor_managed::target(binding)});
  ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->status, 0) << stopped->output;
  EXPECT_TRUE(testing::read_file(log).ends_with("[INFO] SERVICE_STOP_COMPLETE\n")) << testing::read_file(log);
}

}  // namespace
}  // namespace tovu
