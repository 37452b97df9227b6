// The briefing store as the job and source stores use it: the member jobs
// of a briefing (briefing_members, one row per original job, in ordinal
// order), the follow-up after any job write, the check that a briefing
// still says what its members say, and the rework after a source changed.
#ifndef TOVU_STORAGE_DB_BRIEFINGS_H_
#define TOVU_STORAGE_DB_BRIEFINGS_H_

#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/job.h"

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::briefings {

// The member jobs of the briefing in ordinal order; a member that does not
// read fails the whole list.
Result<std::vector<domain::model::jobs::Job>> members(Connection& connection,
                                                      std::string_view briefing_id);

// Runs inside the caller's transaction right after a job was written and
// keeps the briefings that hold it consistent with it; a failure aborts the
// caller's transaction. Completed by the briefing work: until then it does
// what it does while no briefing holds the job, nothing.
Result<void> after_job_edit(Connection& connection, const domain::model::jobs::Job& job);

// True when the job is not a briefing or the briefing still holds; false
// for an ended or handled briefing and for one found stale, which is sent
// back for a new preparation. Completed by the briefing work: until then a
// briefing that has not ended counts as holding.
Result<bool> validate(Connection& connection, std::string_view briefing_id);

// Sends the briefings that gather jobs of the source back for rework
// ("来源已改变，简报需要重新整理"). Inside the caller's transaction.
// Completed by the briefing work: until then it does what it does while no
// briefing gathers the source's jobs, nothing.
Result<void> invalidate_source(Connection& connection, std::string_view source_id);

}  // namespace tovu::storage::db::briefings

#endif  // TOVU_STORAGE_DB_BRIEFINGS_H_
