// Reading points: the steps of a job's reading-points task (reading_steps,
// one row per job, derived key and step number, gone with their job), the
// start of a reading on a job and the running task's heartbeat and steps
// (Database::begin_points, save_points, reading_step and save_reading_step,
// database.h).
//
// A task holds the job while the job exists, is not deleted, does not come
// from a sender-only source and its reading has the task's key and token;
// the heartbeat and a stored step both set the reading's `started_at` to
// now. The stored steps of one job hold at most 2 MiB of JSON text.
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
// save_reading_step's budget (bytes of JSON text of a job's steps) and its
// refusal.
inline constexpr std::int64_t kStepBudget = 2'097'152;
inline constexpr std::string_view kStepBudgetReached = "要点缓存达到预算，原文证据保留";

// Schema step: creates reading_steps when missing.
Result<void> migrate(Connection& connection);

}  // namespace tovu::storage::db::reading

#endif  // TOVU_STORAGE_DB_READING_H_
