// A throwaway account for tests that must run as an ordinary user with a
// home of its own (a production installation binds the account's home from
// the user database). Only root can make one:
//
//   if (auto why = testing::throwaway_account_unavailable()) GTEST_SKIP() << *why;
//   testing::ThrowawayAccount account("tovup");
//   ASSERT_TRUE(account.failure().empty()) << account.failure();
//   ASSERT_TRUE(account.open_tree(TOVU_TEST_BINARY_DIR));   // the build's programs and library
//   auto outcome = account.run(testing::program_path("tovu"), {"service", "status"});
//
// The account is `prefix` and a random suffix, its home /tmp/<name> (made by
// useradd), its runtime directory <home>/run (0700, its own). Programs run
// through setpriv with the account's user, group and groups, in its home, with
// a clean environment. The destructor stops every process of the account,
// removes exactly the access-list entries it added (and the mask entry where
// a path had no access list before) and removes the account with its home.
// A tree is opened to one account at a time: a second waits for the first.
#ifndef TOVU_TESTS_SUPPORT_THROWAWAY_ACCOUNT_H_
#define TOVU_TESTS_SUPPORT_THROWAWAY_ACCOUNT_H_

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/process/process.h"

namespace tovu::testing {

inline constexpr const char* kUseradd = "/usr/sbin/useradd";
inline constexpr const char* kUserdel = "/usr/sbin/userdel";
inline constexpr const char* kSetpriv = "/usr/bin/setpriv";
inline constexpr const char* kSetfacl = "/usr/bin/setfacl";
inline constexpr const char* kPkill = "/usr/bin/pkill";

// Why this process cannot make a throwaway account, or nothing.
inline std::optional<std::string> throwaway_account_unavailable() {
  if (::geteuid() != 0)
    return "a throwaway account needs root to create it (running as uid " + std::to_string(::geteuid()) + ")";
  for (const char* tool : {kUseradd, kUserdel, kSetpriv, kSetfacl, kPkill})
    if (::access(tool, X_OK) != 0)
      return std::string(tool) + " is missing (scripts/bootstrap installs passwd, util-linux, procps and acl)";
  return std::nullopt;
}

class ThrowawayAccount {
 public:
  explicit ThrowawayAccount(std::string_view prefix) {
    std::random_device random;
    std::string last_error = "every name was taken";
    for (int attempt = 0; attempt < 20 && name_.empty(); ++attempt) {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(random()) & 0xffffffu);
      const std::string name = std::string(prefix) + suffix;
      const std::filesystem::path home = std::filesystem::path("/tmp") / name;
      if (::getpwnam(name.c_str()) != nullptr || std::filesystem::exists(std::filesystem::symlink_status(home)))
        continue;
      // No lastlog or faillog record (-l), a private home, a group of its own.
      auto made = tool(kUseradd, {"--create-home", "--home-dir", home.string(), "--shell", "/usr/sbin/nologin",
                                  "--user-group", "--no-log-init", "--key", "HOME_MODE=0700", name});
      if (!made) {
        failure_ = made.error().message;
        return;
      }
      // Another useradd may hold the user database (1, 10) or have taken
      // the id (4) or the name (9) meanwhile: try again.
      const int code = made->exit.code.value_or(-1);
      if (!made->exit.success() && code != 9) {
        // A failed useradd may have left the account or its home half made.
        if (::getpwnam(name.c_str()) != nullptr) {
          name_ = name;
          failure_ = "useradd failed: " + made->error;
          return;
        }
        std::error_code error;
        std::filesystem::remove_all(home, error);
      }
      if (code == 1 || code == 4 || code == 9 || code == 10) {
        last_error = made->error;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        continue;
      }
      if (!made->exit.success()) {
        failure_ = "useradd failed: " + made->error;
        return;
      }
      name_ = name;
    }
    if (name_.empty()) {
      failure_ = "no throwaway account could be made: " + last_error;
      return;
    }
    const struct passwd* entry = ::getpwnam(name_.c_str());
    if (entry == nullptr) {
      failure_ = "the new account is not in the user database";
      return;
    }
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
    home_ = entry->pw_dir;
    runtime_dir_ = home_ / "run";
    std::error_code error;
    std::filesystem::create_directory(runtime_dir_, error);
    if (error || ::chown(runtime_dir_.c_str(), uid_, gid_) != 0 || ::chmod(runtime_dir_.c_str(), 0700) != 0)
      failure_ = "cannot make the account's runtime directory";
  }

  ~ThrowawayAccount() {
    if (name_.empty()) return;
    if (!stop_processes()) std::fprintf(stderr, "throwaway account %s: processes left running\n", name_.c_str());
    close_trees();
    auto removed = tool(kUserdel, {"--remove", name_});
    if (!removed || !removed->exit.success()) removed = tool(kUserdel, {"--remove", "--force", name_});
    if (!removed || !removed->exit.success())
      std::fprintf(stderr, "throwaway account %s: userdel failed: %s\n", name_.c_str(),
                   removed ? removed->error.c_str() : removed.error().message.c_str());
    std::error_code error;
    if (!home_.empty()) std::filesystem::remove_all(home_, error);
  }

  ThrowawayAccount(const ThrowawayAccount&) = delete;
  ThrowawayAccount& operator=(const ThrowawayAccount&) = delete;

  // Empty when the account is ready; otherwise why it is not.
  const std::string& failure() const { return failure_; }
  const std::string& name() const { return name_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }
  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& runtime_dir() const { return runtime_dir_; }

  // Gives the account search access to every directory above `tree` (along
  // the path as given and along its canonical form) and search and read
  // access to `tree` and everything in it, through access-list entries of
  // its user id. Symbolic links inside are left alone (their targets inside
  // are covered).
  Result<void> open_tree(const std::filesystem::path& tree) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(tree, error);
    if (error) return fail("cannot resolve " + tree.string());
    std::set<std::filesystem::path> above;
    for (const std::filesystem::path& path : {tree.lexically_normal(), canonical}) {
      for (std::filesystem::path at = path.parent_path();; at = at.parent_path()) {
        if (std::filesystem::is_directory(std::filesystem::symlink_status(at))) above.insert(at);
        if (at == at.root_path()) break;
      }
    }
    // One account at a time holds a tree open: the entries and masks of two
    // would mix, and neither could restore the lists it found.
    const int lock = ::open(canonical.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0) return fail("cannot open " + canonical.string());
    locks_.push_back(lock);
    while (::flock(lock, LOCK_EX) != 0)
      if (errno != EINTR) return fail("cannot lock " + canonical.string());
    std::vector<std::filesystem::path> inside{canonical};
    if (!list_tree(canonical, inside)) return fail("cannot list " + canonical.string());
    if (auto granted = grant({above.begin(), above.end()}, "--x"); !granted) return granted;
    return grant(inside, "rX");
  }

  // Makes `path` and everything in it the account's (symbolic links
  // themselves, not their targets).
  Result<void> give(const std::filesystem::path& path) const {
    std::error_code error;
    if (::lchown(path.c_str(), uid_, gid_) != 0) return fail("cannot give " + path.string());
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return {};
    for (auto it = std::filesystem::recursive_directory_iterator(path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (::lchown(it->path().c_str(), uid_, gid_) != 0) return fail("cannot give " + it->path().string());
    }
    if (error) return fail("cannot list " + path.string());
    return {};
  }

  // The account's clean environment.
  process::Environment environment() const {
    return {{"HOME", home_.string()},
            {"PATH", "/usr/bin:/bin"},
            {"XDG_RUNTIME_DIR", runtime_dir_.string()},
            {"USER", name_},
            {"LOGNAME", name_},
            {"LANG", "C.UTF-8"}};
  }

  // Runs `program` as the account, in its home, with `environment` (by
  // default the account's own), both output streams captured.
  process::Outcome run(const std::filesystem::path& program, std::vector<std::string> arguments,
                       std::chrono::seconds deadline = std::chrono::seconds(60),
                       std::optional<process::Environment> environment = std::nullopt) const {
    process::Command command;
    command.program = kSetpriv;
    command.arguments = {"--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_), "--init-groups",
                         "--", program.string()};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    command.environment = environment ? *environment : this->environment();
    command.working_directory = home_;
    command.output = process::Capture{.limit = 1 << 20};
    command.error = process::Capture{};
    auto outcome = process::run(command, deadline);
    if (outcome) return *outcome;
    process::Outcome failed;
    failed.error = outcome.error().message;
    return failed;
  }

  // Ends every process of the account: SIGTERM, a short grace, then SIGKILL
  // until none is left. True when none is left.
  bool stop_processes() {
    const std::string uid = std::to_string(uid_);
    (void)tool(kPkill, {"-TERM", "-u", uid});
    const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (has_processes() && std::chrono::steady_clock::now() < grace)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (has_processes()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      (void)tool(kPkill, {"-KILL", "-u", uid});
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  struct Grant {
    std::filesystem::path path;
    bool had_list = false;  // an access list beyond the mode bits before the grant
  };

  static Result<process::Outcome> tool(const char* program, std::vector<std::string> arguments) {
    process::Command command;
    command.program = program;
    command.arguments = std::move(arguments);
    command.environment = {{"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"}};
    command.output = process::Capture{};
    command.error = process::Capture{};
    return process::run(command, std::chrono::seconds(60));
  }

  // Appends everything under `dir` except symbolic links. Entries that
  // other programs remove meanwhile are passed over.
  static bool list_tree(const std::filesystem::path& dir, std::vector<std::filesystem::path>& out) {
    std::error_code error;
    const auto gone = [](const std::filesystem::path& path) {
      std::error_code ignored;
      return !std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
    };
    std::filesystem::directory_iterator it(dir, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      std::error_code status_error;
      const auto status = it->symlink_status(status_error);
      if (status_error || std::filesystem::is_symlink(status)) continue;
      out.push_back(it->path());
      if (std::filesystem::is_directory(status) && !list_tree(it->path(), out)) return false;
    }
    return !error || gone(dir);
  }

  static bool has_access_list(const std::filesystem::path& path) {
    return ::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0;
  }

  // setfacl with `options` over `paths`, in batches.
  static Result<void> setfacl(const std::vector<std::string>& options,
                              const std::vector<std::filesystem::path>& paths) {
    constexpr std::size_t kBatch = 256;
    for (std::size_t at = 0; at < paths.size(); at += kBatch) {
      std::vector<std::string> arguments = options;
      arguments.push_back("--");
      for (std::size_t i = at; i < paths.size() && i < at + kBatch; ++i) arguments.push_back(paths[i].string());
      auto ran = tool(kSetfacl, arguments);
      if (!ran) return fail(ran.error());
      if (ran->exit.success()) continue;
      // Files that other programs removed meanwhile are no longer there to
      // change; the rest must be.
      std::vector<std::string> present(options.begin(), options.end());
      present.push_back("--");
      std::error_code error;
      for (std::size_t i = options.size() + 1; i < arguments.size(); ++i) {
        if (std::filesystem::exists(std::filesystem::symlink_status(arguments[i], error)))
          present.push_back(arguments[i]);
      }
      auto again = tool(kSetfacl, std::move(present));
      if (!again) return fail(again.error());
      if (!again->exit.success()) return fail("setfacl failed: " + ran->error);
    }
    return {};
  }

  Result<void> grant(const std::vector<std::filesystem::path>& paths, std::string_view permissions) {
    std::vector<std::filesystem::path> plain, listed;
    for (const auto& path : paths) {
      const bool had = has_access_list(path);
      (had ? listed : plain).push_back(path);
      granted_.push_back({path, had});
    }
    // Where a path had a list of its own, its mask stays as it was (-n).
    const std::string entry = "u:" + std::to_string(uid_) + ":" + std::string(permissions);
    if (auto set = setfacl({"-m", entry}, plain); !set) return set;
    return setfacl({"-n", "-m", entry}, listed);
  }

  void close_trees() {
    std::vector<std::filesystem::path> plain, listed;
    for (const Grant& grant : granted_) {
      std::error_code error;
      if (!std::filesystem::exists(std::filesystem::symlink_status(grant.path, error))) continue;
      (grant.had_list ? listed : plain).push_back(grant.path);
    }
    const std::string entry = "u:" + std::to_string(uid_);
    for (auto removed : {setfacl({"-x", entry}, plain), setfacl({"-x", "m::"}, plain),
                         setfacl({"-n", "-x", entry}, listed)})
      if (!removed) std::fprintf(stderr, "throwaway account %s: %s\n", name_.c_str(), removed.error().message.c_str());
    granted_.clear();
    for (int lock : locks_) ::close(lock);
    locks_.clear();
  }

  bool has_processes() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string pid = entry.path().filename().string();
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream status(entry.path() / "status");
      std::string line;
      bool zombie = false;
      while (std::getline(status, line)) {
        if (line.starts_with("State:")) zombie = line.find("Z (zombie)") != std::string::npos;
        if (line.starts_with("Uid:")) {
          // Real, effective, saved and file-system ids: any of them.
          std::istringstream ids(line.substr(4));
          uid_t id;
          while (ids >> id)
            if (id == uid_ && !zombie) return true;
          break;
        }
      }
    }
    return false;
  }

  std::string failure_;
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::filesystem::path home_;
  std::filesystem::path runtime_dir_;
  std::vector<Grant> granted_;
  std::vector<int> locks_;  // flock held on each opened tree until its entries are removed
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_THROWAWAY_ACCOUNT_H_
