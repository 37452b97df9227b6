#include "storage/db/store_health.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/config_file.h"
#include "storage/config_file_fixture.h"
#include "storage/db_fixture.h"
#include "support/failing_store.h"
#include "support/small_file_system.h"

namespace {

namespace db = tovu::storage::db;
using tovu::Result;
using tovu::StoreFault;
using tovu::testing::close_database;
using tovu::testing::open_database;
using tovu::testing::TempDir;

// A write of a row that needs pages of its own.
Result<void> write_row(const db::Database& database) {
  return database.call_blocking([](db::Connection& c) {
    return db::execute(c, "INSERT INTO t(a) VALUES(?1)", {tovu::testing::text_needing_pages()});
  });
}

Result<void> read_rows(const db::Database& database) {
  return database.call_blocking([](db::Connection& c) -> Result<void> {
    auto count = db::query_text(c, "SELECT CAST(count(*) AS TEXT) FROM t");
    if (!count) return tovu::fail(std::move(count.error()));
    return {};
  });
}

std::string reason(const db::Database& database) {
  return std::string(db::store_health::reason(database.store_health().fault()));
}

// A write the store refused for its own sake marks the failure and the
// store; a read, or a failure of the request itself, changes nothing; the
// next commit clears the mark.
TEST(StoreHealth, AStoreFailureMarksTheStoreUntilTheNextCommit) {
  struct Case {
    StoreFault fault;
    std::string reason;
  };
  for (const Case& c : {Case{StoreFault::no_space, "no space left"}, Case{StoreFault::read_only, "read-only"}}) {
    SCOPED_TRACE(c.reason);
    TempDir dir;
    auto database = open_database(dir / "tovu.sqlite");
    ASSERT_TRUE(database.call_blocking([](db::Connection& x) { return x.execute_batch("CREATE TABLE t(a)"); }));
    EXPECT_EQ(reason(database), "");
    {
      tovu::testing::FailingStore failing(database, c.fault);
      auto refused = write_row(database);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().store_fault, c.fault) << refused.error().message;
      EXPECT_EQ(reason(database), c.reason);
      EXPECT_TRUE(read_rows(database));
      auto own_fault =
          database.call_blocking([](db::Connection& x) { return x.execute_batch("INSERT INTO nowhere VALUES(1)"); });
      ASSERT_FALSE(own_fault);
      EXPECT_EQ(own_fault.error().store_fault, StoreFault::none);
      EXPECT_EQ(reason(database), c.reason);
    }
    EXPECT_EQ(reason(database), c.reason);
    EXPECT_TRUE(write_row(database));
    EXPECT_EQ(reason(database), "");
    close_database(database);
  }
}

// The same with a real file system that has run full: the engine's failure
// and the log's sync are the store's, and writes come back once space does.
TEST(StoreHealth, AFullFileSystemMarksTheStoreUntilSpaceReturns) {
  tovu::testing::SmallFileSystem disk(4 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
  auto database = open_database(disk.path() / "tovu.sqlite");
  ASSERT_TRUE(database.call_blocking([](db::Connection& x) { return x.execute_batch("CREATE TABLE t(a)"); }));
  disk.fill();
  Result<void> refused;
  for (int i = 0; i < 64 && refused; ++i) refused = write_row(database);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().store_fault, StoreFault::no_space) << refused.error().message;
  EXPECT_EQ(reason(database), "no space left");
  disk.free();
  EXPECT_TRUE(write_row(database));
  EXPECT_EQ(reason(database), "");
  close_database(database);
}

// The configuration files on a file system of their own that runs full,
// the database beside them on one with room: a settings write the files
// refused marks the store, and a later commit of the database alone does
// not clear it; the next write of the files that succeeds does.
TEST(StoreHealth, AFileWriteRefusedForWantOfSpaceMarksTheStoreUntilAFileWriteSucceeds) {
  tovu::testing::SmallFileSystem disk(1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  ASSERT_TRUE(database.call_blocking([](db::Connection& x) { return x.execute_batch("CREATE TABLE t(a)"); }));
  const auto files = tovu::testing::open_config_files(disk.path());
  ASSERT_TRUE(database.attach_config_files(files));
  auto settings = files->settings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(database.store_fault(), StoreFault::none);

  disk.fill();
  settings->theme = "dark";
  auto refused = files->save_settings_intent(*settings, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().store_fault, StoreFault::no_space) << refused.error().message;
  EXPECT_EQ(database.store_fault(), StoreFault::no_space);
  EXPECT_TRUE(write_row(database));
  EXPECT_EQ(reason(database), "");
  EXPECT_EQ(database.store_fault(), StoreFault::no_space);

  disk.free();
  EXPECT_EQ(database.store_fault(), StoreFault::no_space);
  EXPECT_TRUE(files->save_settings_intent(*settings, false));
  EXPECT_EQ(database.store_fault(), StoreFault::none);
  close_database(database);
}

// The configuration files and the environment file on one small disk:
// whichever of them was refused for want of space, a later write of any of
// them that succeeds shows that the disk takes writes again.
TEST(StoreHealth, AWriteOfAnyFileBesideTheDatabaseClearsTheMarkOfAnother) {
  const struct {
    const char* name;
    bool env_refused;  // else the settings are
  } cases[] = {{"environment file refused, settings written", true},
               {"settings refused, environment file written", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tovu::testing::SmallFileSystem disk(1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "this process may not mount a file system";
    TempDir dir;
    auto database = open_database(dir / "tovu.sqlite");
    const auto files = tovu::testing::open_config_files(disk.path());
    ASSERT_TRUE(database.attach_config_files(files));
    auto settings = files->settings();
    ASSERT_TRUE(settings);
    // From here on `.env` takes two pages.
    auto set_key = [&](char fill) { return files->env()->set_value("TOVU_SUMMARY_API_KEY", std::string(6600, fill), false); };
    ASSERT_TRUE(set_key('a'));

    // One free page: room for the settings, not for the environment file.
    disk.fill(c.env_refused ? 4096 : 0);
    if (c.env_refused) {
      auto refused = set_key('b');
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().store_fault, StoreFault::no_space) << refused.error().message;
    } else {
      settings->theme = "dark";
      auto refused = files->save_settings_intent(*settings, false);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().store_fault, StoreFault::no_space) << refused.error().message;
    }
    EXPECT_EQ(database.store_fault(), StoreFault::no_space);

    disk.free();
    EXPECT_EQ(database.store_fault(), StoreFault::no_space);
    if (c.env_refused) {
      settings->theme = "light";
      EXPECT_TRUE(files->save_settings_intent(*settings, false));
    } else {
      EXPECT_TRUE(set_key('c'));
    }
    EXPECT_EQ(database.store_fault(), StoreFault::none);
    close_database(database);
  }
}

}  // namespace
