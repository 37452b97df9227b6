// The briefing store as the job store uses it: the follow-up after a job
// write.
#ifndef TOVU_STORAGE_DB_BRIEFINGS_H_
#define TOVU_STORAGE_DB_BRIEFINGS_H_

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::briefings {

// Runs inside the caller's transaction right after a job was written and
// keeps the briefings that hold it consistent with it; a failure aborts the
// caller's transaction. Completed by the briefing work: until then it does
// what it does while no briefing holds the job, nothing.
Result<void> after_job_edit(Connection& connection, const domain::model::jobs::Job& job);

}  // namespace tovu::storage::db::briefings

#endif  // TOVU_STORAGE_DB_BRIEFINGS_H_
