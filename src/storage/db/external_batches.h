// External batches: the debounce batches of webhook requests
// (external_batches with their pending index) and their members
// (external_batch_members, gone with their batch).
#ifndef TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_
#define TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::external_batches {

// Schema step: creates both tables and the index when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::external_batches

#endif  // TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_
