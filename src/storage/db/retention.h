// Retention of the message history: the clearing of all of it on the
// user's request (Database::clear_history, database.h) and the file's
// auto-vacuum mode, read when the clearing gives freed pages back. The
// scheduler's hourly sweep of old history is the workers' own.
#ifndef TOVU_STORAGE_DB_RETENTION_H_
#define TOVU_STORAGE_DB_RETENTION_H_

#include <cstdint>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::retention {

// "PRAGMA auto_vacuum": 0 none, 1 full, 2 incremental.
Result<std::int64_t> auto_vacuum_mode(Connection& connection);

// Schema step: the index of events by creation time, and the table
// gone_jobs of the ids whose job or external batch row was deleted (one
// trigger on each table), so that what a job leaves behind (receipts
// without a tombstone, index rows) is looked for among the jobs that went
// rather than among every receipt and index marker. Made in an older
// store, it starts with the ids its receipts and index markers name and
// no row holds.
Result<void> migrate(Connection& connection);

// Empties gone_jobs, once the receipts and index rows of its ids are
// settled (receipts::retire_missing, search::prune_orphans).
Result<void> forget_gone(Connection& connection);

}  // namespace tovu::storage::db::retention

#endif  // TOVU_STORAGE_DB_RETENTION_H_
