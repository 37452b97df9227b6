/*
 * Lists jobs that are waiting, being synthesized, playing or paused and whose source is enabled,
 * filtered entirely in SQL. Event and webhook_batch jobs also need summary_enabled on their
 * source, and a replay needs its original job to exist undeleted. presence_candidate_jobs runs the
 * statement as a database read and parses the stored documents into jobs.
 */
#include "storage/db/presence_candidates.h"

#include <utility>

#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/rows.h"

namespace tovu::storage::db {

// The status filter is served by the jobs_status_ready index.
extern const std::string_view kPresenceCandidates =
    "SELECT j.data FROM jobs j JOIN sources s ON s.id=j.source_id WHERE j.status IN "
    "('pending_summary','queued','synthesizing','playing','paused') AND "
    "COALESCE(json_extract(j.data,'$.deleted'),0)=0 AND COALESCE(json_extract(j.data,'$.archived'),0)=0 AND "
    "COALESCE(json_extract(j.data,'$.handled'),0)=0 AND COALESCE(json_extract(s.data,'$.enabled'),0)=1 AND "
    "(json_extract(j.data,'$.kind') NOT IN ('event','webhook_batch') OR "
    "COALESCE(json_extract(s.data,'$.summary_enabled'),0)=1) AND (json_extract(j.data,'$.replay_of') IS NULL OR "
    "EXISTS(SELECT 1 FROM jobs original WHERE original.id=json_extract(j.data,'$.replay_of') AND "
    "COALESCE(json_extract(original.data,'$.deleted'),0)=0))";

boost::asio::awaitable<Result<std::vector<domain::model::jobs::Job>>> Database::presence_candidate_jobs() const {
  auto work = [](Connection& connection) {
    // A flag absent from a document counts as 0: a job without "deleted" stays in, while a source
    // without "enabled" drops its jobs.
    return json_rows(connection, kPresenceCandidates, [](std::string_view text) { return parse_job(text); });
  };
  co_return co_await read(std::move(work));
}

}  // namespace tovu::storage::db
