// The built `tovu`'s installation reports on a bound fixture directory
// (installation-status and archive-previous), and its installation,
// upgrade and rollback of fixture packages through the test's own
// supervisor.
#include <gtest/gtest.h>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "platform/package/manifest.h"
#include "platform/package/seal.h"
#include "support/package_fixture.h"
#include "support/tovu_process.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;

TEST(CliInstallation, StatusAndArchivingOfABoundDirectory) {
  testing::ShortTempDir dir;
  const fs::path home = dir.path() / "user";
  fs::create_directories(home);
  const fs::path app = dir.path() / "Applications/TOVU.app";
  const fs::path data = dir.path() / "d";
  const process::Environment environment = {{"PATH", "/usr/bin:/bin"}, {"HOME", home.string()}};
  const auto run = [&](const std::string& action) {
    return testing::run_tovu({"--data-dir", data.string(), "service", action}, {}, environment);
  };

  fs::create_directories(data);
  auto unbound = run("installation-status");
  EXPECT_NE(unbound.exit.code, 0);
  EXPECT_NE(unbound.error.find("No installed Service binding"), std::string::npos) << unbound.error;

  testing::make_bundle(app);
  const auto binding = testing::bind(dir.path(), data, app, false, true);
  auto status = run("installation-status");
  ASSERT_EQ(status.exit.code, 0) << status.error;
  EXPECT_EQ(json::write_compact(*json::parse(status.output)),
            "{\"app\":\"" + app.string() + "\",\"build_id\":\"build-1\",\"installation_id\":\"" +
                binding.installation_id + "\",\"phase\":\"ready\",\"supervised\":false,\"workers\":true}");

  const std::string previous = "TOVU.previous-11111111-2222-4333-8444-555555555555.app";
  testing::make_bundle(app.parent_path() / previous);
  auto archived = run("archive-previous");
  ASSERT_EQ(archived.exit.code, 0) << archived.error;
  auto report = json::parse(archived.output);
  ASSERT_TRUE(report.has_value()) << archived.output;
  const fs::path archive = app.parent_path() / ".tovu-archives.noindex";
  EXPECT_EQ(*report->find("archive_directory")->as_string(), archive.string());
  ASSERT_EQ(report->find("archived")->as_array()->size(), 1u);
  EXPECT_EQ(*report->find("archived")->as_array()->front().find("app")->as_string(), (archive / previous).string());
  EXPECT_TRUE(fs::exists(archive / previous));
  EXPECT_NE(testing::read_file(home / ".local/state/tovu-lsregister/registry").find("-f " + app.string()),
            std::string::npos);
}

std::string member(const std::string& output, std::string_view key) {
  auto value = json::parse(output);
  if (!value) return {};
  const json::Value* found = value->find(key);
  return found && found->as_string() ? std::string(*found->as_string()) : std::string();
}

TEST(CliInstallation, InstallsThroughTheSupervisorUpgradesAndRollsBack) {
  testing::ShortTempDir dir;
  const fs::path home = dir.path() / "home";
  const fs::path target = home / "Applications/TOVU.app";
  const fs::path data = home / "fixture";
  fs::create_directories(target.parent_path());
  const fs::path v1 = dir.path() / "v1/TOVU.app";
  const fs::path v2 = dir.path() / "v2/TOVU.app";
  for (const fs::path& app : {v1, v2})
    testing::make_bundle(app, testing::program_path("tovu-service"), "/dev/null", std::nullopt,
                         testing::program_path("tovu"));
  auto manifest = testing::fixture_manifest();
  manifest.build_id = "build-2";
  testing::write_file(v2 / platform::package::kManifestPath, manifest.write_json());
  ASSERT_TRUE(platform::package::write_seal(v2, platform::package::kIdentifier, std::nullopt));
  // The supervisor of this test ends when its state directory goes.
  const process::Environment environment = {
      {"PATH", "/usr/bin:/bin"}, {"HOME", home.string()}, {"XDG_RUNTIME_DIR", dir.path().string()}};
  // An installation checks each package's seal several times: slow under
  // the sanitizers on a busy machine, so its bound is wider than run_tovu's.
  const auto install = [&](const std::string& action, const fs::path& package) {
    process::Command command;
    command.program = testing::program_path("tovu");
    command.arguments = {"--data-dir", data.string(), "service", action, "--allow-development-package",
                         "--package", package.string(), "--target-app", target.string()};
    command.environment = environment;
    command.output = process::Capture{.limit = 1 << 20};
    command.error = process::Capture{};
    auto outcome = process::run(command, std::chrono::seconds(300));
    EXPECT_TRUE(outcome.has_value());
    return outcome ? *outcome : process::Outcome{};
  };

  auto refused = install("rollback", v1);
  EXPECT_EQ(refused.error, "TOVU: No installed owner to roll back\n");

  auto first = install("install", v1);
  ASSERT_EQ(first.exit.code, 0) << first.error;
  const std::string id = member(first.output, "installation_id");
  EXPECT_EQ(json::parse(first.output)->find("service")->find("supervised")->as_bool(), true) << first.output;
  auto status = testing::run_tovu({"--data-dir", data.string(), "service", "status"}, {}, environment);
  EXPECT_EQ(status.exit.code, 0) << status.error;

  auto upgraded = install("install", v2);
  ASSERT_EQ(upgraded.exit.code, 0) << upgraded.error;
  EXPECT_EQ(member(upgraded.output, "installation_id"), id);
  EXPECT_EQ(fs::path(member(upgraded.output, "previous_app")).parent_path(),
            target.parent_path() / ".tovu-archives.noindex");

  auto rolled_back = install("rollback", v1);
  ASSERT_EQ(rolled_back.exit.code, 0) << rolled_back.error;
  EXPECT_EQ(member(rolled_back.output, "installation_id"), id);
  EXPECT_EQ(member(rolled_back.output, "build_id"), "build-1");
  auto installed = testing::run_tovu({"--data-dir", data.string(), "service", "installation-status"}, {}, environment);
  EXPECT_EQ(member(installed.output, "build_id"), "build-1") << installed.output;

  auto stopped = testing::run_tovu({"--data-dir", data.string(), "service", "stop"}, {}, environment);
  EXPECT_EQ(stopped.exit.code, 0) << stopped.error;
}

// The packages the build lays out (the tovu-package target, and the same
// rule with the tests' face models) install as they stand, and their own
// service answers. The one with face models takes the owner's face: its
// enrolment goes past the models to the camera (there is none here); the
// one without refuses enrolment for the missing model.
TEST(CliInstallation, TheBuiltPackagesInstallAndAnswer) {
  struct Case {
    fs::path package;
    bool faces;
  };
  for (const Case& c : {Case{fs::path(TOVU_TEST_BINARY_DIR) / "TOVU.app", false},
                        Case{fs::path(TOVU_TEST_BINARY_DIR) / "faces/TOVU.app", true}}) {
    SCOPED_TRACE(c.package);
    testing::ShortTempDir dir;
    const fs::path home = dir.path() / "home";
    const fs::path target = home / "Applications/TOVU.app";
    const fs::path data = home / "fixture";
    fs::create_directories(target.parent_path());
    const process::Environment environment = {
        {"PATH", "/usr/bin:/bin"}, {"HOME", home.string()}, {"XDG_RUNTIME_DIR", dir.path().string()}};
    process::Command command;
    command.program = testing::program_path("tovu");
    command.arguments = {"--data-dir", data.string(), "service", "install", "--allow-development-package",
                         "--no-supervisor", "--no-workers", "--package", c.package.string(), "--target-app",
                         target.string()};
    command.environment = environment;
    command.output = process::Capture{.limit = 1 << 20};
    command.error = process::Capture{};
    auto installed = process::run(command, std::chrono::seconds(300));
    ASSERT_TRUE(installed.has_value());
    ASSERT_EQ(installed->exit.code, 0) << installed->error;
    EXPECT_TRUE(fs::is_regular_file(target / "Contents/MacOS/tovu-service"));
    EXPECT_TRUE(fs::is_directory(target / "Contents/Helpers/TOVUClient.app"));
    EXPECT_EQ(fs::exists(target / "Contents/Resources/models/face_detection_yunet_2023mar.onnx"), c.faces);

    auto status = testing::run_tovu({"--data-dir", data.string(), "service", "status"}, {}, environment);
    EXPECT_EQ(status.exit.code, 0) << status.error;
    auto snapshot = testing::run_tovu({"--data-dir", data.string(), "call", "get_snapshot"}, {}, environment);
    auto capabilities = json::parse(snapshot.output);
    ASSERT_TRUE(capabilities && capabilities->find("capabilities")) << snapshot.output << snapshot.error;
    EXPECT_EQ(*capabilities->find("capabilities")->find("camera_assist"), json::Value(c.faces));
    auto enrolled = testing::run_tovu(
        {"--data-dir", data.string(), "presence", "action", "--params-stdin", "--request-key", "enrol-1"},
        R"({"action":"enroll"})", environment);
    if (c.faces) {
      ASSERT_EQ(enrolled.exit.code, 0) << enrolled.error;
      const auto answer = json::parse(enrolled.output);
      ASSERT_TRUE(answer && answer->find("value")) << enrolled.output;
      EXPECT_EQ(*answer->find("value")->find("outcome"), json::Value("unavailable")) << enrolled.output;
      EXPECT_EQ(*answer->find("value")->find("detail"), json::Value("未发现可用摄像头，请连接设备后刷新列表"));
    } else {
      EXPECT_EQ(enrolled.exit.code, 1) << enrolled.output;
      EXPECT_NE(enrolled.error.find("action_failed"), std::string::npos) << enrolled.error;
    }
    auto stopped = testing::run_tovu({"--data-dir", data.string(), "service", "stop"}, {}, environment);
    EXPECT_EQ(stopped.exit.code, 0) << stopped.error;
  }
}

}  // namespace
}  // namespace tovu
