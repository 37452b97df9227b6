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

}  // namespace tovu::storage::db::retention

#endif  // TOVU_STORAGE_DB_RETENTION_H_
