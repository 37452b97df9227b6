// External batches: the debounce batches of webhook requests
// (external_batches with their pending index) and their members
// (external_batch_members, gone with their batch).
//
// The storage call of this store that the core start runs is
// Database::recover_batches (database.h; also named recover_external_batches).
#ifndef TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_
#define TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::external_batches {

// Schema step: creates both tables and the index when missing.
Result<void> migrate(Connection& connection);

// The earliest expiry among the batch's members; no value when no member
// has one or the batch has no members.
Result<std::optional<std::int64_t>> expires_at(Connection& connection, std::string_view batch_id);

}  // namespace tovu::storage::db::external_batches

#endif  // TOVU_STORAGE_DB_EXTERNAL_BATCHES_H_
