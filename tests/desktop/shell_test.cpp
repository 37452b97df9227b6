/*
 * Runs the built client program as a child process and compares its exit code and output with
 * exact text. One test covers the identity printed for a command-line flag, the other the single
 * error line of a start that cannot go on. Neither needs a display or a service.
 */
#include <gtest/gtest.h>

#include "support/program.h"

namespace tovu {
namespace {

// The whole output is compared, so key order and the closing newline count too.
constexpr const char* kClientIdentity =
    R"({"build_id":"mac-V67kcU","contract":1,"desktop":true,"frontend_embedded":true,)"
    R"("identifier":"com.vantorq.tovu.release.client","installation_contract":1,)"
    R"("package_version":"0.1.0-beta.4","product":"TOVU","role":"client","standalone":true})"
    "\n";

TEST(DesktopShell, RuntimeRoleAnywhereAfterTheProgramNamePrintsTheIdentity) {
  for (const auto& args : {std::vector<std::string>{"--runtime-role"},
                           std::vector<std::string>{"--other", "--runtime-role"},
                           std::vector<std::string>{"--runtime-role", "x"}}) {
    const auto outcome = testing::run_program("TOVUClient", args);
    EXPECT_EQ(outcome.exit.code, 0);
    EXPECT_EQ(outcome.output, kClientIdentity);
  }
}

}  // namespace
}  // namespace tovu

namespace tovu {
namespace {

// The child sees only PATH, LANG and the given entries. DISPLAY is not passed on, so the GUI finds
// no display even on a desktop.
process::Outcome run_gui(std::vector<std::pair<std::string, std::string>> environment) {
  process::Command command;
  command.program = std::string(TOVU_TEST_BINARY_DIR) + "/TOVUClient";
  command.environment = process::copy_environment({"PATH", "LANG"});
  for (auto& entry : environment) command.environment.push_back(std::move(entry));
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  EXPECT_TRUE(outcome.has_value());
  // An empty outcome lets the caller's checks fail normally instead of reading a result that is
  // not there.
  return outcome ? *outcome : process::Outcome{};
}

TEST(DesktopShell, ARelativeDataDirectoryOrNoDisplayEndsTheGuiWithOneLine) {
  const auto relative = run_gui({{"TOVU_SERVICE_DATA_DIR", "relative/dir"}});
  EXPECT_EQ(relative.exit.code, 1);
  EXPECT_EQ(relative.error, "Service connection path must be absolute\n");
  // An absolute path gets past the first check, so this run reaches the display and ends there,
  // with code 0 instead of 1.
  const auto headless = run_gui({{"TOVU_SERVICE_DATA_DIR", "/nonexistent/tovu"}});
  EXPECT_EQ(headless.exit.code, 0);
  EXPECT_EQ(headless.error, "TOVU GUI failed to start; details redacted\n");
}

}  // namespace
}  // namespace tovu
