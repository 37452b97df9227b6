/*
 * Covers the steps of placing an app bundle at its target: checking the paths, locking the target,
 * copying the package, proving the copy and publishing it. The tests take the steps one at a time
 * in a temporary tree and compare messages. The tree has a target's parent, a data directory and a
 * package kept apart from each other, because the path rules forbid any of them to contain
 * another. Package contents are created only by the tests that need them.
 */
#include "platform/install/app_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/package_fixture.h"

namespace tovu::platform::install {
namespace {

namespace fs = std::filesystem;

class AppTargetTest : public ::testing::Test {
 protected:
  // Only the two directories are made; the target and the package are bare paths until a test
  // creates them.
  AppTargetTest() {
    fs::create_directories(parent());
    fs::create_directories(data());
  }
  fs::path parent() const { return dir_.path() / "Applications"; }
  fs::path target() const { return parent() / "TOVU.app"; }
  fs::path data() const { return dir_.path() / "data"; }
  fs::path package() const { return dir_.path() / "v1/TOVU.app"; }
  fs::path lock_file() const { return parent() / kLockName; }
  static std::string message(const Result<void>& result) { return result ? "ok" : result.error().message; }
  // Takes the lock and gives it up again on return, so it tests whether the lock is free without
  // keeping it.
  std::string locked() const {
    auto lock = app_lock(target());
    return lock ? "ok" : lock.error().message;
  }
  // Makes an executable shell script that can stand in for the copy program.
  fs::path script(const std::string& name, const std::string& body) const {
    const fs::path path = dir_.path() / name;
    testing::write_file(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  testing::ShortTempDir dir_;
};

TEST_F(AppTargetTest, TargetRules) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    fs::path target, data, package;
    std::string message;
  };
  const fs::path real = dir_.path() / "real/TOVU.app";
  // A missing target is as good as an existing bundle. Overlap is refused in both directions for
  // each pair of target, data and package. A link to a real bundle fails as not canonical because
  // it resolves to another path; a dangling link resolves to nothing and has its own message.
  const Case cases[] = {
      {"free", [] {}, target(), data(), package(), "ok"},
      {"existing bundle", [&] { fs::create_directories(target()); }, target(), data(), package(), "ok"},
      {"other name", [] {}, parent() / "Other.app", data(), package(), std::string(kTargetNotCanonical)},
      {"no parent", [] {}, "TOVU.app", data(), package(), std::string(kParentMissing)},
      {"relative", [] {}, "Applications/TOVU.app", data(), package(),
       "Package paths must be canonical absolute paths"},
      {"parent not canonical", [] {}, parent() / "../Applications/TOVU.app", data(), package(),
       "Package paths must be canonical absolute paths"},
      {"data inside target", [] {}, target(), target() / "data", package(), std::string(kPathsOverlap)},
      {"target inside data", [&] { fs::create_directories(data() / "apps"); }, data() / "apps/TOVU.app", data(),
       package(), std::string(kPathsOverlap)},
      {"package inside data", [] {}, target(), data(), data() / "v1/TOVU.app", std::string(kPathsOverlap)},
      {"data inside package", [] {}, target(), package() / "data", package(), std::string(kPathsOverlap)},
      {"target inside package", [&] { fs::create_directories(package() / "Contents"); },
       package() / "Contents/TOVU.app", data(), package(), std::string(kPathsOverlap)},
      {"dangling link", [&] { fs::create_symlink(dir_.path() / "gone", target()); }, target(), data(), package(),
       std::string(kTargetAlias)},
      {"link to a bundle",
       [&] {
         fs::create_directories(real);
         fs::create_symlink(real, target());
       },
       target(), data(), package(), "Package paths must be canonical absolute paths"},
  };
  for (const Case& c : cases) {
    // Removes the bundle or link of the case before. For a link this deletes only the link, not
    // what it points to.
    fs::remove_all(target());
    c.arrange();
    EXPECT_EQ(message(target_path(c.target, c.data, c.package)), c.message) << c.name;
  }
  // A path counts as inside itself, and extra slashes do not matter. The next line shows that
  // whole components are compared: "/a/bc" begins with the text "/a/b" but is a sibling.
  EXPECT_TRUE(inside("/a/b/", "/a//b"));
  EXPECT_FALSE(inside("/a/bc", "/a/b"));
}

TEST_F(AppTargetTest, OneInstallerHoldsTheLockOfATarget) {
  {
    auto first = app_lock(target());
    ASSERT_TRUE(first.has_value()) << first.error().message;
    // The second attempt comes from the same process and is still refused, so the lock must belong
    // to its holder and not to the process.
    EXPECT_EQ(locked(), kLockHeld);
  }
  // Leaving the scope above released the lock; the file itself stays behind, and its mode is
  // checked next.
  EXPECT_EQ(locked(), "ok");
  struct stat info {};
  ASSERT_EQ(::stat(lock_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string_view message;
  };
  // A lock file that is not private, singly linked and the user's own is treated as held. The
  // owner case needs a user who may give files away, normally root.
  const Case cases[] = {
      {"hard link", [&] { fs::create_hard_link(lock_file(), dir_.path() / "second"); }, kLockHeld},
      {"readable by others", [&] { ::chmod(lock_file().c_str(), 0644); }, kLockHeld},
      {"another owner", [&] { ASSERT_EQ(::chown(lock_file().c_str(), ::geteuid() + 1, -1), 0); }, kLockHeld},
      {"symbolic link",
       [&] {
         fs::remove(lock_file());
         // The destination is itself a private file, so the link is the only thing left to refuse.
         testing::write_private(dir_.path() / "elsewhere", "");
         fs::create_symlink(dir_.path() / "elsewhere", lock_file());
       },
       kCannotAcquireLock},
  };
  for (const Case& c : cases) {
    // Starts each case from a new private file, because the mode, owner and link count changed by
    // one case would otherwise decide the next.
    fs::remove(lock_file());
    fs::remove(dir_.path() / "second");
    testing::write_private(lock_file(), "");
    c.arrange();
    EXPECT_EQ(locked(), c.message) << c.name;
  }
  // A bare name has no parent directory in which the lock file could be put.
  auto relative = app_lock("TOVU.app");
  ASSERT_FALSE(relative.has_value());
  EXPECT_EQ(relative.error().message, kLockParentMissing);
}

TEST_F(AppTargetTest, CopiesAreBoundedAndProvedByThePackage) {
  testing::make_bundle(package());
  auto binding = testing::bind(dir_.path(), data(), package(), false, true);
  const fs::path stage = parent() / ".tovu-install-x/TOVU.app";
  // Creates only the staging directory; the bundle inside it is left for the copier to make.
  fs::create_directories(stage.parent_path());
  ASSERT_EQ(message(Copier().copy_app(package(), stage)), "ok");
  // The binding names the original path, yet the copy passes: the package is compared by identity,
  // not by place.
  EXPECT_EQ(message(same_package(stage, binding)), "ok");

  struct Case {
    const char* name;
    fs::path program;
    std::chrono::milliseconds deadline;
    std::string_view message;
  };
  // The three failures are told apart: a program that ran and failed, one that outlived its
  // deadline, and one that could not be started. With exec the sleep replaces the shell, so the
  // process being waited for is the sleeping one and no child is left behind.
  const Case cases[] = {
      {"fails", "/bin/false", std::chrono::seconds(5), kCopyFailed},
      {"hangs", script("hang", "exec sleep 30"), std::chrono::milliseconds(200), kCopyTimedOut},
      {"missing", dir_.path() / "no-such-copier", std::chrono::seconds(5), kCannotCopy},
  };
  for (const Case& c : cases) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(message(Copier(c.program, c.deadline).copy_app(package(), parent() / "other")), c.message) << c.name;
    // Far less than the 30 seconds of the sleeping script, so a copier past its deadline is not
    // waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
  }

  // Another signer's build with the same identifiers is another package.
  fs::remove_all(stage);
  testing::make_bundle(stage, std::nullopt, "/dev/null", std::string("ABCDE12345"));
  EXPECT_EQ(message(same_package(stage, binding)), kApplicationChanged);
  // Now even the original package is refused, since the build recorded in the binding counts as
  // well.
  binding.build_id = "build-2";
  EXPECT_EQ(message(same_package(package(), binding)), kApplicationChanged);
}

TEST_F(AppTargetTest, PublicationNeverReplacesAPath) {
  testing::write_file(dir_.path() / "from/TOVU.app/a", "new");
  testing::write_file(target() / "a", "old");
  // After the refusal both sides must be as they were, which the next two lines check.
  EXPECT_EQ(message(publish_exclusive(dir_.path() / "from/TOVU.app", target())), kNotExclusive);
  EXPECT_EQ(testing::read_file(target() / "a"), "old");
  EXPECT_EQ(testing::read_file(dir_.path() / "from/TOVU.app/a"), "new");

  fs::remove_all(target());
  EXPECT_EQ(message(publish_exclusive(dir_.path() / "from/TOVU.app", target())), "ok");
  EXPECT_EQ(testing::read_file(target() / "a"), "new");
  // Publishing moves the bundle; nothing remains at the source.
  EXPECT_FALSE(fs::exists(dir_.path() / "from/TOVU.app"));
  // The length of 8 is given because the literal would otherwise end at its zero byte. A system
  // call would stop there too and act on "/tmp/a", so such a path is refused.
  EXPECT_EQ(message(publish_exclusive(std::string("/tmp/a\0b", 8), target())), kInvalidPath);
}

}  // namespace
}  // namespace tovu::platform::install
