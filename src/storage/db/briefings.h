// The briefing store as the source store meets it: briefings that gather
// the jobs of a source are sent back for rework when the source changes.
#ifndef TOVU_STORAGE_DB_BRIEFINGS_H_
#define TOVU_STORAGE_DB_BRIEFINGS_H_

#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::briefings {

// Sends the briefings that gather jobs of the source back for rework
// ("来源已改变，简报需要重新整理"). Inside the caller's transaction.
// Completed by the briefing store work (no briefing on empty tables).
Result<void> invalidate_source(Connection& connection, std::string_view source_id);

}  // namespace tovu::storage::db::briefings

#endif  // TOVU_STORAGE_DB_BRIEFINGS_H_
