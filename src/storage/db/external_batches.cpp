#include "storage/db/external_batches.h"

#include <string>

#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace tovu::storage::db::external_batches {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS external_batches(id TEXT PRIMARY KEY,source_id TEXT NOT "
      "NULL,state TEXT NOT NULL,first_at INTEGER NOT NULL,last_at INTEGER NOT NULL,due_at INTEGER "
      "NOT NULL,claim TEXT,source_json TEXT NOT NULL,priority TEXT NOT NULL,request_count INTEGER "
      "NOT NULL);"
      "CREATE INDEX IF NOT EXISTS external_batch_pending ON external_batches(state,due_at);"
      "CREATE TABLE IF NOT EXISTS external_batch_members(batch_id TEXT NOT NULL,event_id TEXT NOT "
      "NULL,content_hash TEXT NOT NULL,repetitions INTEGER NOT NULL,expires_at INTEGER,PRIMARY "
      "KEY(batch_id,content_hash),FOREIGN KEY(batch_id) REFERENCES external_batches(id) ON DELETE "
      "CASCADE);");
}

Result<std::optional<std::int64_t>> expires_at(Connection& connection, std::string_view batch_id) {
  return query_integer(connection,
                       "SELECT MIN(expires_at) FROM external_batch_members WHERE batch_id=?1",
                       {batch_id});
}

}  // namespace tovu::storage::db::external_batches

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::recover_batches() const {
  // A batch a stopped run had claimed is due again at once, without its
  // claim, so the summary worker takes it up as a recovering batch.
  auto work = [](Connection& connection) {
    return execute(connection,
                   "UPDATE external_batches SET state='recovering',claim=NULL,due_at=?1 WHERE "
                   "state='processing'",
                   {std::to_string(domain::model::now_ms())});
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
