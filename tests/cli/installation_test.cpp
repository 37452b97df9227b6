// The built `tovu`'s installation reports on a bound fixture directory:
// installation-status and archive-previous.
#include <gtest/gtest.h>

#include "base/json/parse.h"
#include "base/json/write.h"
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

}  // namespace
}  // namespace tovu
