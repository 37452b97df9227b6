#include "storage/db/briefings.h"

#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::briefings {

// Completed by the briefing work. Nothing stands here yet: exact for a job
// that no briefing gathers and that gathers no members.
Result<void> after_job_edit(Connection& connection, const domain::model::jobs::Job& job) {
  (void)connection;
  (void)job;
  return {};
}

}  // namespace tovu::storage::db::briefings
