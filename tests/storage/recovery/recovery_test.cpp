/*
 * Checks the decision whether a prepared data directory may be started, and the lock that keeps an
 * older executable off the same storage. A PreparedDirectory supplies a valid receipt, database
 * and fence file; a test spoils one of them and compares the answer of validate. Changes to
 * receipt_ stay in memory until write_receipt puts them on disk, which matters to validate and
 * legacy_lock, whereas hold_legacy is handed the receipt itself. The path tests cover the walk
 * that refuses links, aliases and entries of the wrong type.
 */
#include "storage/recovery/recovery.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db_fixture.h"
#include "storage/replay_fence/fence.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
namespace fence = tovu::storage::replay_fence;
namespace recovery = tovu::storage::recovery;
using tovu::storage::recovery::Receipt;
using tovu::testing::close_database;
using tovu::testing::exec_file;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::PreparedDirectory;
using tovu::testing::TempDir;
using tovu::testing::write_file;

// Turns the prepared directory into a fixture, so each test gets a fresh one. The table test below
// creates PreparedDirectory objects itself instead, as it needs a new one per case.
class Prepared : public ::testing::Test, public PreparedDirectory {};

TEST_F(Prepared, AReadyReceiptWithItsDatabaseValidates) {
  auto validated = recovery::validate(data_dir());
  ASSERT_EQ(outcome(validated), "ok");
  EXPECT_EQ(*validated, receipt_);
}

// The checks have an order: an incomplete receipt is reported before the database is touched, so
// the "preparing" case gets its answer even with the database file gone.
TEST(RecoveryValidate, TheReceiptGatesTheStart) {
  struct Case {
    const char* name;
    // The cases use lambdas without captures, which convert to this plain function pointer;
    // whatever a case needs must come in through the parameter.
    void (*arrange)(PreparedDirectory&);
    const char* answer;
  };
  const Case cases[] = {
      {"no receipt", [](PreparedDirectory& p) { fs::remove(p.data_dir() / "control/installation.json"); },
       "Installation preparation required"},
      {"preparing",
       [](PreparedDirectory& p) {
         p.receipt_.phase = "preparing";
         p.write_receipt();
         fs::remove(p.database_file());  // not even opened
       },
       "Recovery required: installation preparation is incomplete"},
      {"other schema",
       [](PreparedDirectory& p) {
         p.receipt_.schema = 2;
         p.write_receipt();
       },
       "Recovery required: installation preparation is incomplete"},
      {"other contract",
       [](PreparedDirectory& p) {
         p.receipt_.contract = 0;
         p.write_receipt();
       },
       "Recovery required: installation preparation is incomplete"},
      {"unknown key",
       [](PreparedDirectory& p) {
         // Removes the closing brace from the encoded receipt and appends one more key and a new
         // brace. The text stays valid JSON, so the refusal is due to the unknown key and not to
         // broken syntax.
         write_file(p.data_dir() / "control/installation.json",
                    p.receipt_.encode()->substr(0, p.receipt_.encode()->size() - 1) +
                        ",\"extra\":1}");
       },
       "Invalid installation receipt"},
      {"another database",
       [](PreparedDirectory& p) {
         p.receipt_.database_id = "00000000-0000-4000-8000-000000000000";
         p.write_receipt();
       },
       "Recovery required: installation database identity changed"},
      {"missing fence",
       [](PreparedDirectory& p) { fs::remove(p.data_dir() / "control/replay-fence.json"); },
       "Recovery required: replay fence is missing"},
      {"schema version 7",
       [](PreparedDirectory& p) {
         // Versions 7, 0 and "six" get the same answer, while a missing row gets another one, so
         // the value and its presence are told apart.
         exec_file(p.database_file(), "UPDATE meta SET value='7' WHERE key='schema_version'");
       },
       "Unsupported database version; use forward repair"},
      {"schema version 0",
       [](PreparedDirectory& p) {
         exec_file(p.database_file(), "UPDATE meta SET value='0' WHERE key='schema_version'");
       },
       "Unsupported database version; use forward repair"},
      {"schema version text",
       [](PreparedDirectory& p) {
         exec_file(p.database_file(), "UPDATE meta SET value='six' WHERE key='schema_version'");
       },
       "Unsupported database version; use forward repair"},
      {"no schema version",
       [](PreparedDirectory& p) {
         exec_file(p.database_file(), "DELETE FROM meta WHERE key='schema_version'");
       },
       "Supported TOVU database schema is required"},
      {"broken reference",
       [](PreparedDirectory& p) {
         // Foreign keys are switched off for this connection, as SQLite would otherwise refuse a
         // step whose job does not exist. The stored row then has to be found by the reference
         // check.
         exec_file(p.database_file(),
                   "PRAGMA foreign_keys=OFF;"
                   "INSERT INTO content_steps VALUES('no-such-job','k','s','{}');");
       },
       "Database references require repair; execution remains stopped"},
      {"not a database",
       [](PreparedDirectory& p) {
         // The write-ahead log and its index go first, so that SQLite cannot take pages of the old
         // database from them. Removing a file that does not exist is no error here.
         fs::remove(p.database_file().native() + "-wal");
         fs::remove(p.database_file().native() + "-shm");
         write_file(p.database_file(), std::string(8192, 'x'));
       },
       "Database integrity check failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory per case keeps the damage done by one arrange function out of the next.
    PreparedDirectory prepared;
    c.arrange(prepared);
    EXPECT_EQ(prepared.validate(), c.answer);
  }
}

TEST_F(Prepared, TheDatabaseMustBeAPrivateRegularFileReachedDirectly) {
  const fs::path other = dir_ / "elsewhere.sqlite";
  // A second name raises the link count to 2, which is refused because the file could then be
  // changed through a path outside the data directory. Removing that name brings the count back to
  // 1.
  fs::create_hard_link(database_file(), other);
  EXPECT_EQ(validate(), "Recovery path has unsafe ownership/type or hard links");
  fs::remove(other);
  EXPECT_EQ(validate(), "ok");

  fs::rename(database_file(), other);
  // The target is the same valid database, so the link alone causes the refusal.
  fs::create_symlink(other, database_file());
  EXPECT_EQ(validate(), "Recovery paths cannot follow symbolic links");
  // Removes the link and leaves its target in place, so the rename can put the real file back.
  fs::remove(database_file());
  fs::rename(other, database_file());

  // Changing the owner needs root, so this part requires the test to run as root. The contents
  // stay the same; ownership of the directory alone is enough for a refusal.
  ASSERT_EQ(::chown(data_dir().c_str(), 65534, 65534), 0);
  EXPECT_EQ(validate(), "Recovery path has unsafe ownership/type or hard links");
  ASSERT_EQ(::chown(data_dir().c_str(), 0, 0), 0);
  EXPECT_EQ(validate(), "ok");
}

// The second argument says whether the last component must be a regular file or a directory; a
// mismatch is an error either way.
TEST(RecoveryPath, WalksEveryComponentWithoutFollowingLinks) {
  TempDir dir;
  fs::create_directories(dir / "a/b");
  write_file(dir / "a/b/file", "x");
  fs::create_directory_symlink(dir / "a", dir / "link");
  const std::string base = dir.path().native();
  struct Case {
    std::string path;
    bool file;
    const char* answer;
  };
  // Components are judged from left to right. In "/missing/../a" the walk stops at the missing
  // name before it reaches "..", while "/a/../a/b" gets past a and fails on the alias. Doubled
  // separators, "." and a trailing slash are accepted.
  const Case cases[] = {
      {"", false, "Recovery paths must be absolute"},
      {"relative/path", false, "Recovery paths must be absolute"},
      {base + "/a/../a/b", false, "Recovery paths cannot contain aliases"},
      {base + "//a/./b/", false, "ok"},
      {base + "/a/b/file", true, "ok"},
      {base + "/a/b/file", false, "Recovery path has unsafe ownership/type or hard links"},
      {base + "/a/b", true, "Recovery path has unsafe ownership/type or hard links"},
      {base + "/link/b", false, "Recovery paths cannot follow symbolic links"},
      {base + "/missing/../a", false, "Recovery path is missing or inaccessible"},
      {base + "/a/missing", false, "Recovery path is missing or inaccessible"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(recovery::path(c.path, c.file)), c.answer) << c.path;
  }
}

class LegacyLock : public Prepared {
 protected:
  fs::path legacy() const { return dir_ / "legacy"; }
};

TEST_F(LegacyLock, HoldsTheLegacyInstanceLockNamedByTheReceipt) {
  fs::create_directory(legacy());
  receipt_.legacy_data_dir = legacy();
  write_receipt();
  auto held = recovery::legacy_lock(data_dir());
  ASSERT_EQ(outcome(held), "ok");
  // The outer result reports errors, the inner value may be empty when there is nothing to lock.
  // Both need checking before the lock is used.
  ASSERT_TRUE(*held);
  EXPECT_EQ((*held)->directory, legacy());
  // Another open file of the same lock cannot take it while it is held.
  const int other = ::open((legacy() / "instance.lock").c_str(), O_RDWR);
  // flock belongs to the open file description, so a second open conflicts even within one
  // process.
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(outcome(recovery::hold_legacy(data_dir(), receipt_)),
            "Legacy executor owns migrated storage; keep the Service stopped");
  // Giving up the value releases the lock, and the other descriptor can then take it.
  held->reset();
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST_F(LegacyLock, RefusesWhileAnOlderExecutableHoldsIt) {
  fs::create_directory(legacy());
  receipt_.legacy_data_dir = legacy();
  // One pipe tells the parent that the child holds the lock, the other tells the child to quit.
  // Without them the parent could test before the lock is taken or after it is gone.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  // The child leaves through _exit, so it runs none of the test program's exit handlers and does
  // not continue with later tests.
  if (child == 0) {
    auto lock = tovu::instance::acquire_lock(legacy());
    char byte = lock ? '1' : '0';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  EXPECT_EQ(outcome(recovery::hold_legacy(data_dir(), receipt_)),
            "Legacy executor owns migrated storage; keep the Service stopped");
  (void)!::write(release[1], &byte, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // By now waitpid has returned, so the child is gone and the kernel has dropped its lock.
  EXPECT_EQ(outcome(recovery::hold_legacy(data_dir(), receipt_)), "ok");
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST_F(LegacyLock, RefusesADirectoryThatOverlapsTheDataDirectory) {
  // The data directory spelled with "." and doubled separators is the same one.
  const fs::path respelled = data_dir().parent_path().native() + "//./" + data_dir().filename().native();
  // Covers the same directory, another spelling of it, a child and a parent. Each is created
  // first, so that the answer concerns the overlap and not a missing path.
  for (const fs::path& overlapping : {data_dir(), respelled, data_dir() / "old", dir_.path()}) {
    fs::create_directories(overlapping);
    receipt_.legacy_data_dir = overlapping;
    EXPECT_EQ(outcome(recovery::hold_legacy(data_dir(), receipt_)),
              "Recovery required: invalid legacy executor path")
        << overlapping;
  }
  receipt_.legacy_data_dir = dir_ / "missing";
  EXPECT_EQ(outcome(recovery::hold_legacy(data_dir(), receipt_)),
            "Recovery path is missing or inaccessible");
}

// The receipt names no legacy directory here, so the choice falls back on the given home: its
// .tovu directory is paired with the release directory below Library.
TEST_F(LegacyLock, TheDefaultDirectoriesDependOnTheHome) {
  const fs::path home = dir_ / "home";
  const fs::path release = home / "Library/Application Support/com.vantorq.tovu.release";
  fs::create_directories(home / ".tovu");
  // The default data directory without a legacy release directory: nothing
  // to lock, and nothing made.
  auto none = recovery::hold_legacy(home / ".tovu", receipt_, home);
  ASSERT_EQ(outcome(none), "ok");
  EXPECT_FALSE(*none);
  EXPECT_FALSE(fs::exists(home / "Library"));
  fs::create_directories(release);
  // A data directory other than the default one leaves the release
  // directory alone, even one named like it elsewhere.
  for (const fs::path& other : {data_dir(), fs::path("/.tovu"), dir_ / ".tovu"}) {
    none = recovery::hold_legacy(other, receipt_, home);
    ASSERT_EQ(outcome(none), "ok") << other;
    EXPECT_FALSE(*none) << other;
  }
  EXPECT_FALSE(fs::exists(release / "instance.lock"));
  // The default one, however it is spelled, locks it.
  for (const fs::path& spelled : {home / ".tovu/", fs::path(home.native() + "//./.tovu")}) {
    // The lock lives for one pass of the loop. It has to be released before the next spelling is
    // tried, because a second holder would be refused.
    auto held = recovery::hold_legacy(spelled, receipt_, home);
    ASSERT_EQ(outcome(held), "ok") << spelled;
    ASSERT_TRUE(*held) << spelled;
    EXPECT_EQ((*held)->directory, release);
    EXPECT_TRUE(fs::exists(release / "instance.lock"));
  }
}

}  // namespace
