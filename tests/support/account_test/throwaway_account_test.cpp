// The throwaway account of the tests: what it runs as and sees, and that
// it leaves nothing behind (account, home, processes, access lists).
#include "support/throwaway_account.h"

#include <gtest/gtest.h>
#include <pwd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/service_process.h"

namespace tovu {
namespace {

namespace fs = std::filesystem;

// The raw access list of `path` ("" when it has none beyond its mode).
std::string access_list(const fs::path& path) {
  const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0);
  if (size < 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const ssize_t read = ::getxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
  bytes.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
  return bytes;
}

// Whether the raw list names user `uid` (a 4-byte header, then entries of
// a 16-bit tag, 16-bit permissions and 32-bit id; tag 2 is a named user).
bool names_user(const std::string& list, uid_t uid) {
  for (std::size_t at = 4; at + 8 <= list.size(); at += 8) {
    std::uint16_t tag;
    std::uint32_t id;
    std::memcpy(&tag, list.data() + at, sizeof tag);
    std::memcpy(&id, list.data() + at + 4, sizeof id);
    if (tag == 2 && id == uid) return true;
  }
  return false;
}

struct State {
  std::string list;
  mode_t mode = 0;
};

State state(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {access_list(path), info.st_mode};
}

// Whether a process (not a zombie) runs as `uid`.
bool runs_as(uid_t uid) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    struct stat info {};
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos || ::stat(entry.path().c_str(), &info) != 0 ||
        info.st_uid != uid)
      continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    if (end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z') return true;
  }
  return false;
}

TEST(ThrowawayAccount, OpensATreeToTheAccountAndLeavesNothingBehind) {
  if (auto why = testing::throwaway_account_unavailable()) GTEST_SKIP() << *why;
  // A tree that only root can enter (0700 all the way), one file of it
  // with an access list of its own, and a file beside the tree.
  testing::ShortTempDir dir;
  const fs::path tree = dir.path() / "tree";
  const fs::path inner = tree / "inner";
  fs::create_directories(inner);
  testing::write_file(inner / "secret", "inside\n");
  testing::write_file(inner / "listed", "listed\n");
  testing::write_file(dir.path() / "beside", "beside\n");
  for (const fs::path& path : {tree, inner}) ::chmod(path.c_str(), 0700);
  for (const fs::path& path : {inner / "secret", inner / "listed", dir.path() / "beside"}) ::chmod(path.c_str(), 0600);
  process::Command list{.program = testing::kSetfacl, .arguments = {"-m", "u:65534:r", (inner / "listed").string()}};
  auto listed = process::run(list, std::chrono::seconds(30));
  ASSERT_TRUE(listed && listed->exit.success());
  std::map<fs::path, State> before;
  for (const fs::path& path : {fs::path("/"), dir.path().parent_path(), dir.path(), tree, inner, inner / "secret",
                               inner / "listed", dir.path() / "beside"})
    before[path] = state(path);
  ASSERT_FALSE(before[inner / "listed"].list.empty());

  std::string name;
  uid_t uid = 0;
  fs::path home;
  {
    testing::ThrowawayAccount account("tovup");
    ASSERT_TRUE(account.failure().empty()) << account.failure();
    name = account.name();
    uid = account.uid();
    home = account.home();
    EXPECT_TRUE(name.starts_with("tovup")) << name;
    const struct passwd* entry = ::getpwnam(name.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(fs::path(entry->pw_dir), home);
    EXPECT_EQ(home.parent_path(), fs::path("/tmp"));
    struct stat info {};
    ASSERT_EQ(::stat(account.runtime_dir().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, uid);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Its own user and groups, in its home, with nothing but its
    // environment.
    auto id = account.run("/usr/bin/id", {"-u"});
    EXPECT_EQ(id.output, std::to_string(uid) + "\n") << id.error;
    auto groups = account.run("/usr/bin/id", {"-G"});
    EXPECT_EQ(groups.output, std::to_string(account.gid()) + "\n");
    auto where = account.run("/bin/pwd", {});
    EXPECT_EQ(where.output, home.string() + "\n");
    auto environment = account.run("/usr/bin/env", {});
    EXPECT_EQ(environment.output, "HOME=" + home.string() + "\nPATH=/usr/bin:/bin\nXDG_RUNTIME_DIR=" +
                                      account.runtime_dir().string() + "\nUSER=" + name + "\nLOGNAME=" + name +
                                      "\nLANG=C.UTF-8\n");

    EXPECT_NE(account.run("/bin/cat", {(inner / "secret").string()}).exit.code, 0);
    auto opened = account.open_tree(tree);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(account.run("/bin/cat", {(inner / "secret").string()}).output, "inside\n");
    EXPECT_EQ(account.run("/bin/cat", {(inner / "listed").string()}).output, "listed\n");
    EXPECT_EQ(account.run("/bin/ls", {inner.string()}).output, "listed\nsecret\n");
    // Above the tree it may only pass through.
    EXPECT_NE(account.run("/bin/cat", {(dir.path() / "beside").string()}).exit.code, 0);
    EXPECT_NE(account.run("/bin/ls", {dir.path().string()}).exit.code, 0);

    // A process that left its session and its streams behind.
    auto left = account.run("/bin/sh", {"-c", "setsid /bin/sleep 300 </dev/null >/dev/null 2>&1 &"});
    EXPECT_EQ(left.exit.code, 0) << left.error;
    EXPECT_TRUE(testing::eventually([&] { return runs_as(uid); }));
  }

  EXPECT_EQ(::getpwnam(name.c_str()), nullptr);
  EXPECT_FALSE(fs::exists(fs::symlink_status(home)));
  EXPECT_FALSE(runs_as(uid));
  for (const auto& [path, was] : before) {
    SCOPED_TRACE(path.string());
    const State now = state(path);
    EXPECT_FALSE(names_user(now.list, uid));
    // Lists of other tools (the root's and /tmp's) may change meanwhile.
    if (path.native().starts_with(dir.path().native())) {
      EXPECT_EQ(now.mode, was.mode);
      EXPECT_TRUE(now.list == was.list) << "access list of " << was.list.size() << " bytes now " << now.list.size();
    }
  }
}

}  // namespace
}  // namespace tovu
