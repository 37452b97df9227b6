/*
 * Tests the lock file that lets one holder at a time own a data directory, both within a process
 * and against a forked child that gets killed.
 */
#include "instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "storage/db_fixture.h"

namespace {

namespace fs = std::filesystem;
using tovu::testing::outcome;
using tovu::testing::TempDir;

TEST(InstanceLock, IsExclusivePerOpenFileAndCreatesTheDirectory) {
  TempDir dir;
  auto first = tovu::instance::acquire_lock(dir / "a/b");
  ASSERT_EQ(outcome(first), "ok");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "a/b/instance.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The same process asks again and is still refused, because the lock belongs to the open file
  // and not to the process.
  auto second = tovu::instance::acquire_lock(dir / "a/b");
  EXPECT_FALSE(second);
  EXPECT_EQ(second.error().os_error, EWOULDBLOCK);
  *first = tovu::instance::Lock();
  EXPECT_EQ(outcome(tovu::instance::acquire_lock(dir / "a/b")), "ok");
}

TEST(InstanceLock, RefusesASymbolicLinkAndOutlivesAKilledHolder) {
  TempDir dir;
  fs::create_symlink(dir / "target", dir / "instance.lock");
  // The link's target does not exist, so the refusal comes from the link itself.
  EXPECT_EQ(tovu::instance::acquire_lock(dir.path()).error().os_error, ELOOP);
  fs::remove(dir / "instance.lock");

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    auto lock = tovu::instance::acquire_lock(dir.path());
    (void)!::write(ready[1], lock ? "1" : "0", 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child has reported, so the attempt below cannot run before the child holds
  // the lock.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  EXPECT_FALSE(tovu::instance::acquire_lock(dir.path()));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child has been reaped by now, so its descriptors are closed and the lock is gone, though
  // the file remains.
  EXPECT_EQ(outcome(tovu::instance::acquire_lock(dir.path())), "ok");
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
