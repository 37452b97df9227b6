// The built `tovu`'s production installation, run as a throwaway account:
// the placement policy's refusals, and a package sealed with a team
// installed into the account's own ~/.tovu and started through its
// supervisor, then reported and reconciled by the installed `tovu`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "platform/deployment/binding.h"
#include "platform/install/driver.h"
#include "platform/install/launcher.h"
#include "platform/package/manifest.h"
#include "platform/package/seal.h"
#include "platform/supervisor_managed.h"
#include "support/install_journal.h"
#include "support/package_fixture.h"
#include "support/service_process.h"
#include "support/throwaway_account.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTeam = "TOVUTEST01";

// An installation checks each package's seal several times: slow under the
// sanitizers on a busy machine.
constexpr std::chrono::seconds kInstallDeadline{300};

// The text member `key` of an answer, or "".
std::string text(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  return member && member->as_string() ? std::string(*member->as_string()) : std::string();
}

std::optional<json::Value> parsed(const process::Outcome& outcome) {
  auto value = json::parse(outcome.output);
  if (!value) return std::nullopt;
  return *value;
}

class CliProduction : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = testing::throwaway_account_unavailable()) GTEST_SKIP() << "Production policy not tested: " << *why;
    account_.emplace("tovup");
    ASSERT_TRUE(account_->failure().empty()) << account_->failure();
    // The build's programs load the shared core library from the build
    // tree, and the helper programs (seal verifier, supervisor and its
    // client, registrar) are found there.
    auto opened = account_->open_tree(TOVU_TEST_BINARY_DIR);
    ASSERT_TRUE(opened) << opened.error().message;
    ASSERT_TRUE(make_owned(home() / "Applications"));
    package_ = production_package();
  }

  const fs::path& home() const { return account_->home(); }
  fs::path target() const { return home() / "Applications/TOVU.app"; }
  fs::path installed_tovu() const { return target() / platform::package::kCliPath; }

  bool make_owned(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    return !error && account_->give(dir).has_value();
  }

  // A release package (not a development one) of the build's programs,
  // sealed with a ten-character team, made here and copied into the
  // account's home as the account's own files.
  fs::path production_package() {
    const fs::path made = testing::program_package(dir_.path() / "TOVU.app", "build-1", std::string(kTeam));
    auto manifest = testing::fixture_manifest();
    manifest.development = false;
    testing::write_file(made / platform::package::kManifestPath, manifest.write_json());
    // The GUI client records that it was started; the package has its icon.
    const fs::path client = made / platform::package::kClientPath;
    testing::write_file(client / "Contents/MacOS/TOVUClient", "#!/bin/sh\necho started >> \"$HOME/gui.started\"\n");
    fs::create_directories(client / platform::package::kResourcesPath);
    fs::copy_file(fs::path(TOVU_TEST_SOURCE_DIR) / "TovuNative/resources" / platform::install::kPackageIcon,
                  client / platform::package::kResourcesPath / platform::install::kPackageIcon);
    auto client_sealed =
        platform::package::write_seal(client, platform::package::kClientIdentifier, std::string(kTeam));
    EXPECT_TRUE(client_sealed) << client_sealed.error().message;
    auto sealed = platform::package::write_seal(made, platform::package::kIdentifier, std::string(kTeam));
    EXPECT_TRUE(sealed) << sealed.error().message;
    const fs::path copy = home() / "package/TOVU.app";
    fs::create_directories(copy.parent_path());
    fs::copy(made, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    auto given = account_->give(copy.parent_path());
    EXPECT_TRUE(given) << given.error().message;
    return copy;
  }

  // `tovu` (the build's, or another) run as the account; `environment`
  // replaces the account's own HOME when given.
  process::Outcome tovu(std::vector<std::string> arguments, const fs::path& program = testing::program_path("tovu"),
                        std::optional<fs::path> home_variable = std::nullopt) {
    process::Environment environment = account_->environment();
    if (home_variable)
      for (auto& [name, value] : environment)
        if (name == "HOME") value = home_variable->string();
    return account_->run(program, std::move(arguments), kInstallDeadline, environment);
  }

  // The supervisor's answer to `print` of the job of `installation_id`:
  // status 0 while the job is loaded.
  int print_job(const std::string& installation_id) {
    platform::deployment::Binding binding;
    binding.installation_id = installation_id;
    const std::string target =
        "gui/" + std::to_string(account_->uid()) + "/" + platform::supervisor_managed::label(binding);
    auto printed = account_->run(testing::program_path("tovu-launchctl"), {"print", target});
    return printed.exit.code.value_or(-1);
  }

  testing::ShortTempDir dir_;
  std::optional<testing::ThrowawayAccount> account_;
  fs::path package_;
};

// Each refusal comes before anything is made or moved (no application at
// the target, no data directory anywhere): the placement policy's, and
// that of a first installation on an account with legacy release data.
TEST_F(CliProduction, RefusesOtherPlacementsAndLegacyDataBeforeMakingAnything) {
  const fs::path elsewhere = home() / "elsewhere";
  ASSERT_TRUE(make_owned(elsewhere));
  const std::string production = "TOVU: " + std::string(platform::install::kProductionPolicy) + "\n";
  const std::string development = "TOVU: " + std::string(platform::install::kDevelopmentPolicy) + "\n";
  const fs::path legacy = home() / "Library/Application Support/com.vantorq.tovu.release";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::optional<fs::path> home_variable;
    std::string message;
    bool legacy_data = false;  // the account still has the legacy release data directory
  };
  const std::vector<Case> cases = {
      {"without workers", {"--no-workers"}, std::nullopt, production},
      {"without the supervisor", {"--no-supervisor"}, std::nullopt, production},
      {"a data directory other than ~/.tovu", {"--data-dir", (home() / "data").string()}, std::nullopt, production},
      {"HOME other than the account's home", {}, elsewhere, production},
      {"development into the account's ~/.tovu",
       {"--allow-development-package", "--data-dir", (home() / ".tovu").string()},
       elsewhere,
       development},
      {"development with the account's home as HOME",
       {"--allow-development-package", "--data-dir", (home() / "fixture").string()},
       std::nullopt,
       development},
      {"a first installation beside legacy release data",
       {},
       std::nullopt,
       "TOVU: " + std::string(platform::install::kLegacyDataExists) + "\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.legacy_data) {
      ASSERT_TRUE(make_owned(legacy));
      ASSERT_TRUE(account_->give(home() / "Library"));
    }
    std::vector<std::string> arguments = {"service", "install", "--package", package_.string(), "--target-app",
                                          target().string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    auto refused = tovu(arguments, testing::program_path("tovu"), c.home_variable);
    EXPECT_EQ(refused.exit.code, 1) << refused.output;
    EXPECT_EQ(refused.error, c.message);
    EXPECT_FALSE(fs::exists(target()));
    for (const fs::path& data : {home() / ".tovu", home() / "data", home() / "fixture", elsewhere / ".tovu"})
      EXPECT_FALSE(fs::exists(data)) << data;
    if (c.legacy_data) {
      EXPECT_EQ(fs::remove_all(home() / "Library"), 3u);
    }
  }
}

TEST_F(CliProduction, InstallsIntoTheAccountsTovuUnderItsSupervisor) {
  // No --data-dir: an installation command binds HOME's .tovu.
  auto installed = tovu({"service", "install", "--package", package_.string(), "--target-app", target().string()});
  ASSERT_EQ(installed.exit.code, 0) << installed.error;
  auto result = parsed(installed);
  ASSERT_TRUE(result) << installed.output;
  const std::string id = text(*result, "installation_id");
  EXPECT_EQ(result->find("supervised")->as_bool(), true);
  EXPECT_EQ(result->find("workers")->as_bool(), true);
  ASSERT_NE(result->find("service"), nullptr) << installed.output;
  EXPECT_EQ(result->find("service")->find("supervised")->as_bool(), true) << installed.output;

  // The account's own data directory, bound to the target as a release.
  const fs::path data = home() / ".tovu";
  struct stat info {};
  ASSERT_EQ(::stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, account_->uid());
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  auto binding = platform::deployment::Binding::decode(testing::read_file(data / platform::deployment::kBindingPath));
  ASSERT_TRUE(binding) << binding.error().message;
  EXPECT_FALSE(binding->development);
  EXPECT_EQ(binding->team_id, std::optional<std::string>(kTeam));
  EXPECT_EQ(binding->login_home, home());
  EXPECT_EQ(binding->app, target());
  EXPECT_EQ(binding->installation_id, id);
  EXPECT_EQ(print_job(id), 0);

  // One valid entry in the desktop's application list runs the installed
  // package's launcher; the package's icon is the entry's.
  const fs::path entry = platform::install::launcher_path(home());
  std::vector<fs::path> entries;
  for (const auto& item : fs::directory_iterator(entry.parent_path())) entries.push_back(item.path());
  EXPECT_EQ(entries, std::vector<fs::path>{entry});
  const std::string written = testing::read_file(entry);
  EXPECT_NE(written.find("\nExec=" + (target() / platform::package::kServicePath).string() + "\n"),
            std::string::npos)
      << written;
  auto valid = account_->run("/usr/bin/desktop-file-validate", {entry.string()});
  EXPECT_EQ(valid.exit.code, 0) << valid.output << valid.error;
  EXPECT_EQ(valid.output, "");
  EXPECT_EQ(testing::read_file(platform::install::launcher_icon_path(home())),
            testing::read_file(package_ / platform::package::kClientPath / platform::package::kResourcesPath /
                               platform::install::kPackageIcon));
  // The entry opens the GUI of the running service; after "Quit TOVU" (the
  // service stopped) it starts the service under its supervisor first.
  auto launch_entry = [&] {
    fs::remove(home() / "gui.started");
    auto launched = account_->run("/usr/bin/gio", {"launch", entry.string()});
    EXPECT_EQ(launched.exit.code, 0) << launched.error;
    EXPECT_TRUE(testing::eventually([&] { return fs::exists(home() / "gui.started"); }, std::chrono::seconds(60)));
  };
  launch_entry();
  EXPECT_EQ(tovu({"service", "status"}, installed_tovu()).exit.code, 0);
  ASSERT_EQ(tovu({"service", "stop"}, installed_tovu()).exit.code, 0);
  const auto quit = std::chrono::steady_clock::now();
  launch_entry();
  std::printf("after the stop, the entry had the service answering and the GUI opened in %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quit)
                      .count()));
  EXPECT_EQ(tovu({"service", "status"}, installed_tovu()).exit.code, 0);
  EXPECT_EQ(print_job(id), 0);

  // The installed tovu finds its data directory from its own place.
  auto status = tovu({"service", "status"}, installed_tovu());
  EXPECT_EQ(status.exit.code, 0) << status.error;
  auto reported = tovu({"service", "installation-status"}, installed_tovu());
  ASSERT_EQ(reported.exit.code, 0) << reported.error;
  auto installation = parsed(reported);
  ASSERT_TRUE(installation) << reported.output;
  EXPECT_EQ(installation->find("supervised")->as_bool(), true);
  EXPECT_EQ(installation->find("workers")->as_bool(), true);
  EXPECT_EQ(text(*installation, "phase"), "ready");
  EXPECT_EQ(text(*installation, "app"), target().string());

  // Stopped, the job stays loaded; the reconciliation finds nothing left
  // to do and starts the service again through the supervisor.
  auto stopped = tovu({"service", "stop"}, installed_tovu());
  ASSERT_EQ(stopped.exit.code, 0) << stopped.error;
  EXPECT_EQ(print_job(id), 0);
  auto reconciled = tovu({"service", "reconcile-install"}, installed_tovu());
  ASSERT_EQ(reconciled.exit.code, 0) << reconciled.error;
  auto again = parsed(reconciled);
  ASSERT_TRUE(again) << reconciled.output;
  EXPECT_EQ(again->find("already_reconciled")->as_bool(), true);
  EXPECT_EQ(text(*again, "installation_id"), id);
  ASSERT_NE(again->find("service"), nullptr) << reconciled.output;
  EXPECT_EQ(again->find("service")->find("supervised")->as_bool(), true) << reconciled.output;
  EXPECT_EQ(tovu({"service", "status"}, installed_tovu()).exit.code, 0);

  // Kept stopped, no job stays loaded.
  ASSERT_EQ(tovu({"service", "stop"}, installed_tovu()).exit.code, 0);
  auto kept = tovu({"service", "reconcile-install", "--no-start"}, installed_tovu());
  ASSERT_EQ(kept.exit.code, 0) << kept.error;
  auto stopped_result = parsed(kept);
  ASSERT_TRUE(stopped_result) << kept.output;
  EXPECT_EQ(stopped_result->find("already_reconciled")->as_bool(), true);
  EXPECT_EQ(stopped_result->find("service"), nullptr) << kept.output;
  EXPECT_NE(print_job(id), 0);
  EXPECT_NE(tovu({"service", "status"}, installed_tovu()).exit.code, 0);
}

}  // namespace
}  // namespace tovu
