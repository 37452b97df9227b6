/*
 * Reads both halves of a stamp over one connection, with 0 for a data_version that comes back
 * empty, and offers the same as a read call on the database.
 */
#include "storage/db/store_stamp.h"

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/rows.h"

namespace tovu::storage::db {

Result<StoreStamp> store_stamp(Connection& connection) {
  auto version = query_nullable_integer(connection, "PRAGMA data_version", {});
  if (!version) return fail(std::move(version.error()));
  return StoreStamp{connection.total_changes(), version->value_or(0)};
}

boost::asio::awaitable<Result<StoreStamp>> store_stamp(const Database& database) {
  co_return co_await database.read([](Connection& connection) { return store_stamp(connection); });
}

}  // namespace tovu::storage::db
