// The built `tovu`'s `service reconcile-install`: nothing to reconcile, a
// running service, an upgrade interrupted while copying finished and
// started, and a complete installation kept stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/json/parse.h"
#include "platform/install/journal.h"
#include "support/install_journal.h"
#include "support/package_fixture.h"
#include "support/tovu_process.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;

TEST(CliReconcile, FinishesAnInterruptedUpgradeAndReportsACompleteOne) {
  testing::ShortTempDir dir;
  const fs::path home = dir.path() / "home";
  const fs::path target = home / "Applications/TOVU.app";
  const fs::path data = home / "fixture";
  fs::create_directories(target.parent_path());
  const fs::path v1 = testing::program_package(dir.path() / "v1/TOVU.app", "build-1");
  const fs::path v2 = testing::program_package(dir.path() / "v2/TOVU.app", "build-2");
  const process::Environment environment = {
      {"PATH", "/usr/bin:/bin"}, {"HOME", home.string()}, {"XDG_RUNTIME_DIR", dir.path().string()}};
  // Installing and reconciling verify package seals many times: slow in
  // a sanitizer build on a busy machine.
  const auto service = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {"--data-dir", data.string(), "service"});
    return testing::run_tovu(std::move(words), {}, environment, testing::program_path("tovu"),
                             std::chrono::seconds(300));
  };

  fs::create_directories(data);
  auto nothing = service({"reconcile-install"});
  EXPECT_EQ(nothing.exit.code, 1);
  EXPECT_EQ(nothing.error, "TOVU: No installation journal to reconcile\n");
  fs::remove(data);

  auto installed = service({"install", "--allow-development-package", "--package", v1.string(), "--target-app",
                            target.string(), "--no-supervisor", "--no-workers"});
  ASSERT_EQ(installed.exit.code, 0) << installed.error;
  auto running = service({"reconcile-install"});
  EXPECT_EQ(running.error, "TOVU: Stop the executor before installation recovery\n");
  ASSERT_EQ(service({"stop"}).exit.code, 0);

  // The upgrade to v2 stopped while it copied into its stage.
  const platform::install::Journal copying =
      testing::upgrade_journal(data, v2, "build-2", platform::install::kCopying);
  testing::write_journal(data, copying);
  testing::write_binding(data, copying.new_binding);
  auto finished = service({"reconcile-install"});
  ASSERT_EQ(finished.exit.code, 0) << finished.error;
  auto result = json::parse(finished.output);
  ASSERT_TRUE(result.has_value()) << finished.output;
  EXPECT_EQ(*result->find("build_id")->as_string(), "build-2");
  EXPECT_EQ(result->find("installed")->as_bool(), true);
  EXPECT_EQ(result->find("service")->find("started")->as_bool(), true) << finished.output;
  EXPECT_EQ(service({"status"}).exit.code, 0);
  auto status = json::parse(service({"installation-status"}).output);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status->find("build_id")->as_string(), "build-2");
  EXPECT_EQ(*status->find("phase")->as_string(), "ready");

  ASSERT_EQ(service({"stop"}).exit.code, 0);
  auto complete = service({"reconcile-install", "--no-start"});
  ASSERT_EQ(complete.exit.code, 0) << complete.error;
  auto report = json::parse(complete.output);
  ASSERT_TRUE(report.has_value()) << complete.output;
  EXPECT_EQ(report->find("already_reconciled")->as_bool(), true);
  EXPECT_EQ(*report->find("installation_id")->as_string(), copying.new_binding.installation_id);
  EXPECT_EQ(report->find("service"), nullptr);
}

}  // namespace
}  // namespace tovu
