// The MCP SDK's client (tests/mcp/sdk, installed by scripts/bootstrap) as
// the peer of the built `tovu mcp`, against a real service and then
// against the same data directory once the service has stopped.
#include <gtest/gtest.h>

#include "support/service_process.h"
#include "support/tovu_process.h"

namespace tovu {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kSdk = std::filesystem::path(TOVU_TEST_SOURCE_DIR) / "tests/mcp/sdk";

// The peer runs as a separate node process that gets the mode, the path of the built program and
// the data directory. A run that yields no outcome fails the expectation here and returns a
// default one, so callers can still read its fields.
process::Outcome session(std::string_view mode, const std::filesystem::path& data) {
  process::Command command;
  command.program = "/usr/bin/env";
  command.arguments = {"node", (kSdk / "session.mjs").string(), std::string(mode), testing::program_path("tovu"),
                       data.string()};
  // PATH has to be passed on, since env looks up node there.
  command.environment = process::copy_environment({"PATH", "LANG", "HOME"});
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(120));
  EXPECT_TRUE(outcome.has_value());
  return outcome ? *outcome : process::Outcome{};
}

TEST(McpSdk, AnAgentSpeaksAndKeepsRemindersThroughTheServer) {
  ASSERT_TRUE(std::filesystem::exists(kSdk / "node_modules/@modelcontextprotocol/sdk/package.json"))
      << "the SDK client is missing; run scripts/bootstrap";
  testing::ShortTempDir dir;
  const auto data = dir.path() / "d";
  std::filesystem::create_directories(dir.path() / "r");
  testing::ServiceProcess service(
      {"--data-dir", data.string(), "--resources", (dir.path() / "r").string(), "--background", "--no-workers"});
  // The service comes up in its own time, so its status is polled for up to 60 seconds; a session
  // begun earlier could find nobody to talk to.
  ASSERT_TRUE(testing::eventually(
      [&] { return testing::run_tovu({"--data-dir", data.string(), "service", "status"}).exit.code == 0; }, 60s));

  const auto served = session("running", data);
  EXPECT_EQ(served.exit.code, 0) << served.error;

  EXPECT_EQ(testing::run_tovu({"--data-dir", data.string(), "service", "stop"}).exit.code, 0);
  // Waiting for the exit makes sure the second session meets a service that is gone, not one still
  // shutting down.
  EXPECT_TRUE(service.wait().exit.success());
  const auto stopped = session("stopped", data);
  EXPECT_EQ(stopped.exit.code, 0) << stopped.error;
}

}  // namespace
}  // namespace tovu
