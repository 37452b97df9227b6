/*
 * Writes a job as its JSON text plus the few columns that queries filter and sort on, and parses
 * it back. The three writers share write_row and differ only in how they refresh the search entry
 * afterwards. They run several statements, so a caller that needs all or nothing opens the
 * transaction.
 */
#include "storage/db/job_rows.h"

#include <string>

#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "storage/db/rows.h"
#include "storage/db/search.h"

namespace tovu::storage::db {

using domain::model::jobs::Job;

namespace {

// The row and what a completed job stamps; not the index.
Result<void> write_row(Connection& connection, const Job& job) {
  const std::string text = job.to_text();
  // The status and ready_at columns repeat fields of the JSON and must change with it, since
  // queries such as next_ready_at read the columns.
  if (auto written = execute_cached(
          connection,
          "INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES(?1,?2,?3,?4,?5,?6) ON "
          "CONFLICT(id) DO UPDATE SET status=excluded.status,ready_at=excluded.ready_at,data=excluded.data",
          {job.id, job.source_id, job.status, job.created_at, job.ready_at, text});
      !written) {
    return written;
  }
  if (job.status == domain::model::jobs::job_status::completed) {
    // Runs at every write of a completed job; COALESCE keeps a time already set, so a later edit
    // does not move it.
    if (auto reminded = execute(
            connection,
            "UPDATE mail_ledger SET reminded_at=COALESCE(reminded_at,?2) WHERE notification_job=?1 "
            "OR notification_job IN (SELECT original_job_id FROM briefing_members WHERE "
            "briefing_job_id=?1)",
            {job.id, std::to_string(domain::model::now_ms())});
        !reminded) {
      return reminded;
    }
    // The SELECT yields no row unless meta names this job as the sample, so other jobs leave the
    // flag alone.
    if (auto sample = execute(
            connection,
            "INSERT INTO meta(key,value) SELECT 'sample_completed','true' WHERE EXISTS(SELECT 1 FROM "
            "meta WHERE key='sample_job_id' AND value=?1) ON CONFLICT(key) DO UPDATE SET "
            "value='true'",
            {job.id});
        !sample) {
      return sample;
    }
  }
  return {};
}

}  // namespace

Result<void> write_job(Connection& connection, const Job& job) {
  if (auto written = write_row(connection, job); !written) return written;
  return search::index_job(connection, job);
}

Result<void> write_job(Connection& connection, const Job& job, const search::IndexRow& ahead) {
  if (auto written = write_row(connection, job); !written) return written;
  return search::index_job(connection, job, ahead);
}

Result<void> write_job_edit(Connection& connection, const Job& before, const Job& job) {
  if (auto written = write_row(connection, job); !written) return written;
  return search::index_edit(connection, before, job);
}

Result<Job> job_from(Connection& connection, std::string_view id) {
  auto text = query_job(connection, id);
  if (!text) return fail(std::move(text.error()));
  // A missing row gets its own message, apart from a failed query or unreadable JSON.
  if (!*text) return fail(std::string(kJobMissing));
  return parse_job(**text);
}

Result<Job> parse_job(std::string_view text) { return Job::from_text(text); }

}  // namespace tovu::storage::db
