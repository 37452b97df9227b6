#include "storage/db/external_batches.h"

#include "storage/db/connection.h"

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

}  // namespace tovu::storage::db::external_batches
