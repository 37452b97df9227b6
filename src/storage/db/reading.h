// Reading points: the steps of a job's reading-points task (reading_steps,
// one row per job, derived key and step number, gone with their job) and
// the start of a reading on a job (Database::begin_points, database.h).
#ifndef TOVU_STORAGE_DB_READING_H_
#define TOVU_STORAGE_DB_READING_H_

#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::reading {

// begin_points' refusals.
inline constexpr std::string_view kSenderOnly = "此应用仅播报发件人，不对正文使用 AI";
inline constexpr std::string_view kRecordUnavailable = "原记录不可用";
// A pending reading younger than this (ms) is the request still running.
inline constexpr std::int64_t kPendingReuseMs = 90'000;

// Schema step: creates reading_steps when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::reading

#endif  // TOVU_STORAGE_DB_READING_H_
