// The tovu of an installed package finds its data directory through the
// installation binding of the account's ~/.tovu.
#include <gtest/gtest.h>

#include "base/json/parse.h"
#include "support/installed_fixture.h"
#include "support/tovu_process.h"

namespace tovu {
namespace {

TEST(CliInstalled, TheInstalledToolUsesTheBoundDataDirectory) {
  testing::ShortTempDir dir;
  const auto home = dir.path() / "h";
  const auto data = home / ".tovu";
  testing::install(dir.path(), data, /*supervised=*/false);
  const auto installed = dir.path() / "TOVU.app/Contents/MacOS/tovu";
  const process::Environment environment = {{"HOME", home.string()}, {"PATH", "/usr/bin:/bin"}};

  const auto stopped = testing::run_tovu({"service", "stop"}, {}, environment, installed);
  EXPECT_EQ(stopped.exit.code, 0) << stopped.error;
  EXPECT_EQ(*json::parse(stopped.output), *json::parse(R"({"already_stopped":true,"state":"stopped"})"));
  const auto unreachable = testing::run_tovu({"settings", "get"}, {}, environment, installed);
  EXPECT_EQ(unreachable.exit.code, 1);
  EXPECT_EQ(unreachable.error.find("Service package"), std::string::npos) << unreachable.error;
  const auto none = testing::run_tovu({}, {}, environment, installed);
  EXPECT_EQ(none.error, "TOVU: Unknown command; use --help\n");
  const auto hook = testing::run_tovu({"hook", "codex"}, R"({"hook_event_name":"Stop","session_id":"s"})",
                                      environment, installed);
  EXPECT_EQ(hook.output, "{}\n");
  EXPECT_EQ(hook.error, "TOVU: notification was not delivered\n");

  const auto build_tree = testing::run_tovu({"service", "stop"}, {}, environment);
  EXPECT_EQ(build_tree.error, "TOVU: Executable is not in a Service package\n");
}

}  // namespace
}  // namespace tovu
