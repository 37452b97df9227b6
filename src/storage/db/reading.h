// The reading-points steps of a job (reading_steps, one row per job, derived
// key and step number), gone with their job.
#ifndef TOVU_STORAGE_DB_READING_H_
#define TOVU_STORAGE_DB_READING_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::reading {

// Schema step: creates reading_steps when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::reading

#endif  // TOVU_STORAGE_DB_READING_H_
