// Playback runs and baselines of the job store: one row per run of a job's
// playback (playback_runs, owner job and executing job, text key, request,
// completion and finish times) and the baseline of jobs completed before
// runs were recorded (playback_baselines).
#ifndef TOVU_STORAGE_DB_PLAYBACK_H_
#define TOVU_STORAGE_DB_PLAYBACK_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/progress.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::playback {

// Schema step: creates both tables and the owner index when missing; the
// upgrade also runs it before it fills the baselines.
Result<void> migrate(Connection& connection);

// Whether the job owns a completed run (row reader).
Result<bool> has_completed_run(Connection& connection, std::string_view job_id);

// The playback history of an owner job: completed runs, the baseline,
// the latest completion times and the state of a live replay. Completed by
// the playback work: until then it answers the history of a job without
// runs or baseline, the default.
Result<domain::model::jobs::PlaybackHistory> history(Connection& connection,
                                                     std::string_view owner_id);

// The completion time of the run executed by the job; none while the run
// has not completed.
Result<std::optional<std::int64_t>> run_completed_at(Connection& connection,
                                                     std::string_view run_id,
                                                     std::string_view executor_id);

}  // namespace tovu::storage::db::playback

#endif  // TOVU_STORAGE_DB_PLAYBACK_H_
