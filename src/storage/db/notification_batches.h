// Notification batches: a burst of pending jobs of one notification source
// that share a batch key (one sender or conversation) becomes one job, sent
// back for a new summary; the jobs merged into it are deleted, their
// receipts and playback runs follow it. A batch holds at most 20 events and
// 10,000 characters of original text (joined with an empty line) and one
// priority. Briefing members, jobs with a completed playback and jobs whose
// earlier playback is unknown are never merged.
//
// Both run inside the caller's transaction; Database::consolidate_notifications
// (database.h) runs them in one of its own.
#ifndef TOVU_STORAGE_DB_NOTIFICATION_BATCHES_H_
#define TOVU_STORAGE_DB_NOTIFICATION_BATCHES_H_

#include <cstddef>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/source.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::notification_batches {

inline constexpr std::size_t kMaxBatchEvents = 20;
inline constexpr std::size_t kMaxBatchCharacters = 10'000;

// Merges the source's batches; nothing for a source of another kind.
Result<void> consolidate(Connection& connection, const domain::model::jobs::Source& source);

// consolidate for every notification source, in row order.
Result<void> consolidate_pending(Connection& connection);

// Schema step: an index of the jobs that replay another, by the job they
// replay, which finds the replays of merged jobs without reading every job.
Result<void> migrate(Connection& connection);

// The job a job row replays, as the index jobs_replay_of holds it: a
// statement that names it so (and "IS NOT NULL") reads the replays alone.
inline constexpr std::string_view kReplayOf = "(CASE WHEN json_valid(data) THEN json_extract(data,'$.replay_of') END)";

}  // namespace tovu::storage::db::notification_batches

#endif  // TOVU_STORAGE_DB_NOTIFICATION_BATCHES_H_
