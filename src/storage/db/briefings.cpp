#include "storage/db/briefings.h"

#include <string>

#include "domain/spoken/job_state.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"

namespace tovu::storage::db::briefings {

using domain::model::jobs::Job;

Result<std::vector<Job>> members(Connection& connection, std::string_view briefing_id) {
  auto statement = prepare_bound(
      connection,
      "SELECT j.data FROM briefing_members bm JOIN jobs j ON j.id=bm.original_job_id WHERE "
      "bm.briefing_job_id=?1 ORDER BY bm.ordinal",
      {briefing_id});
  if (!statement) return fail(std::move(statement.error()));
  std::vector<Job> jobs;
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return jobs;
    auto data = statement->text(0);
    if (!data) return fail(std::move(data.error()));
    auto job = parse_job(*data);
    if (!job) return fail(std::move(job.error()));
    jobs.push_back(std::move(*job));
  }
}

// Completed by the briefing work.
Result<void> after_job_edit(Connection&, const Job&) { return {}; }

// Completed by the briefing work.
Result<bool> validate(Connection& connection, std::string_view briefing_id) {
  auto job = job_from(connection, briefing_id);
  if (!job) return fail(std::move(job.error()));
  if (job->kind != "briefing") return true;
  return !(domain::spoken::is_final_state(job->status) || job->handled);
}

// Completed by the briefing work.
Result<void> invalidate_source(Connection&, std::string_view) { return {}; }

}  // namespace tovu::storage::db::briefings
