// scripts/bootstrap run by root in another account's clone (the way for an
// account without sudo): the npm modules it installs are the account's, so
// that the account's own `npm ci` works afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/process/process.h"
#include "support/service_process.h"
#include "support/throwaway_account.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;

// The paths under `dir` (itself included) that `uid` does not own.
std::vector<std::string> not_owned_by(const fs::path& dir, uid_t uid) {
  std::vector<std::string> others;
  const auto check = [&](const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != uid) others.push_back(path.string());
  };
  check(dir);
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    check(it->path());
  return others;
}

process::Outcome run_as_root(const fs::path& program, std::vector<std::string> arguments, const fs::path& in) {
  process::Command command{.program = program,
                           .arguments = std::move(arguments),
                           .environment = {{"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}, {"HOME", "/root"}},
                           .working_directory = in,
                           .output = process::Capture{},
                           .error = process::Capture{}};
  auto outcome = process::run(command, std::chrono::seconds(240));
  return outcome ? *outcome : process::Outcome{};
}

TEST(Bootstrap, RunAsRootInAnAccountsCloneLeavesTheModulesToTheAccount) {
  if (auto why = testing::throwaway_account_unavailable()) GTEST_SKIP() << *why;
  // A clone of the account with the script and one folder of pinned modules
  // (a module of its own folder: no network), with no modules yet, or with
  // modules an earlier run as root left.
  for (const bool left_by_root : {false, true}) {
    SCOPED_TRACE(left_by_root ? "modules left by root" : "no modules yet");
    testing::ThrowawayAccount account("tovub");
    ASSERT_TRUE(account.failure().empty()) << account.failure();
    const fs::path tree = account.home() / "tovu";
    const fs::path frontend = tree / "frontend";
    fs::create_directories(tree / "scripts");
    fs::copy_file(fs::path(TOVU_TEST_SOURCE_DIR) / "scripts/bootstrap", tree / "scripts/bootstrap");
    testing::write_file(frontend / "dep/package.json", R"({"name":"dep","version":"1.0.0"})");
    testing::write_file(frontend / "package.json",
                        R"({"name":"page","version":"1.0.0","dependencies":{"dep":"file:./dep"}})");
    testing::write_file(frontend / "package-lock.json", R"({
  "name": "page", "version": "1.0.0", "lockfileVersion": 3, "requires": true,
  "packages": {
    "": {"name": "page", "version": "1.0.0", "dependencies": {"dep": "file:./dep"}},
    "dep": {"version": "1.0.0"},
    "node_modules/dep": {"resolved": "dep", "link": true}
  }
})");
    ASSERT_TRUE(account.give(tree));
    if (left_by_root) {
      auto installed = run_as_root("/usr/bin/npm", {"ci", "--ignore-scripts", "--no-audit", "--no-fund"}, frontend);
      ASSERT_EQ(installed.exit.code, 0) << installed.output << installed.error;
      ASSERT_EQ(not_owned_by(frontend / "node_modules", 0), std::vector<std::string>{});
    }

    auto bootstrapped = run_as_root("/bin/bash", {(tree / "scripts/bootstrap").string()}, tree);
    ASSERT_EQ(bootstrapped.exit.code, 0) << bootstrapped.output << bootstrapped.error;
    ASSERT_TRUE(fs::is_symlink(frontend / "node_modules/dep"));
    EXPECT_EQ(not_owned_by(frontend / "node_modules", account.uid()), std::vector<std::string>{});

    // The account installs its modules again itself.
    auto again = account.run("/usr/bin/npm", {"ci", "--ignore-scripts", "--no-audit", "--no-fund", "--prefix",
                                              frontend.string()});
    EXPECT_EQ(again.exit.code, 0) << again.output << again.error;
    EXPECT_TRUE(fs::is_symlink(frontend / "node_modules/dep"));
  }
}

}  // namespace
}  // namespace tovu
