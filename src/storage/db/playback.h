// Playback runs and history: one row per attempt to speak a job from its
// first part to its last, or to show it as a caption without sound
// (playback_runs: the owner job whose history it
// counts toward, the job that executes it, the digest of the text it was
// opened for, its request, completion and finish times) and the baseline
// of jobs completed before runs were recorded (playback_baselines).
//
// A replay is a job of kind "speak" from "local-ui" whose replay_of names
// the job it speaks again; its runs count toward that job, and when it
// completes with sound its spoken progress and cached audio move to that
// job. The
// storage calls (replay_job, load_playback_job, finish_playback_run,
// current_playback_job) are in database.h; the helpers below run inside
// other calls' transactions.
#ifndef TOVU_STORAGE_DB_PLAYBACK_H_
#define TOVU_STORAGE_DB_PLAYBACK_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/progress.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::playback {

// The newest completion times a history lists.
inline constexpr std::size_t kCompletedTimes = 20;

// Schema step: creates both tables and the owner index when missing; the
// upgrade also runs it before it fills the baselines.
Result<void> migrate(Connection& connection);

// Whether the job owns a completed run (row reader).
Result<bool> has_completed_run(Connection& connection, std::string_view job_id);

// The jobs of a statement with exactly one parameter, bound to `argument`,
// whose column 0 is a job's data, in row order; the first row that does
// not read fails the whole list.
Result<std::vector<domain::model::jobs::Job>> list_json_args(Connection& connection,
                                                             std::string_view sql,
                                                             std::string_view argument);

// For a job being deleted: its replays that are not final become
// "cancelled" (every replay is written back), and the cached audio of the
// job and of all its replays goes.
Result<void> cancel_for_deleted(Connection& connection, std::string_view job_id);

// Inside the transaction that completes a job's playback: completes its
// run (a caption's too) and, for a replay that was heard, gives the
// replayed job the replay's spoken progress and cached audio. False
// (cancel the job) for a replay whose replayed job is no longer current;
// true (complete it) otherwise.
Result<bool> finish(Connection& connection, const domain::model::jobs::Job& job);

// The owner's counts alone: its completed runs that were heard with the
// latest of their completion times, and those shown as captions only (a
// run's executing job delivered it as "subtitle_only").
Result<domain::model::jobs::PlaybackHistory> counts(Connection& connection, std::string_view owner_id);

// The owner's history: its completed runs that were heard with the latest
// and the 20 newest of their completion times, those shown as captions
// only (a run's executing job delivered it as "subtitle_only"), the
// baseline, and the state of its live replay.
Result<domain::model::jobs::PlaybackHistory> history(Connection& connection,
                                                     std::string_view owner_id);

// The completion time of the run executed by that job; none while the run
// has not completed (or is not that job's).
Result<std::optional<std::int64_t>> run_completed_at(Connection& connection,
                                                     std::string_view run_id,
                                                     std::string_view executor_id);

// The text digest the run was opened for; kNoRows without the run.
Result<std::string> query_text_key(Connection& connection, std::string_view run_id);

}  // namespace tovu::storage::db::playback

#endif  // TOVU_STORAGE_DB_PLAYBACK_H_
