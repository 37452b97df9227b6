// The open mode for another program's database file: read only, through a
// symbolic link, never creating the file, with the file's schema untrusted.
#include <gtest/gtest.h>

#include "storage/db/connection.h"
#include "storage/db_fixture.h"

namespace tovu::storage::db {
namespace {

// A writing connection builds a one-row database and closes at the end of its block, and the same
// file is then opened through a symbolic link in the outside mode. That connection must read the
// row, report trusted_schema as 0 and refuse an insert. A path with no file behind it must fail to
// open.
TEST(OutsideStore, ReadOnlyUntrustedAndNeverCreated) {
  testing::TempDir dir;
  const auto file = dir.path() / "store.db";
  {
    auto made = Connection::open(file, OpenMode::read_write_create);
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->execute_batch("CREATE TABLE t(x INTEGER); INSERT INTO t VALUES(7);"));
  }
  std::filesystem::create_symlink(file, dir.path() / "link.db");
  auto opened = Connection::open(dir.path() / "link.db", OpenMode::read_only_outside);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(query_nullable_integer(*opened, "SELECT x FROM t", {}).value(), std::optional<std::int64_t>(7));
  EXPECT_EQ(query_nullable_integer(*opened, "PRAGMA trusted_schema", {}).value(), std::optional<std::int64_t>(0));
  auto write = opened->execute_batch("INSERT INTO t VALUES(8)");
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error().message, "attempt to write a readonly database");

  auto missing = Connection::open(dir.path() / "missing.db", OpenMode::read_only_outside);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "unable to open database file");
  // A failed open does not prove this by itself, since an opener may create an empty file before
  // it reports an error.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.db"));
}

}  // namespace
}  // namespace tovu::storage::db
