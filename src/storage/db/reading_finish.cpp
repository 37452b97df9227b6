/*
 * Ends a reading task by writing its points or its error into the job. The job is read afresh and
 * must still carry the task's key and token, so a result that arrives after a newer start is
 * dropped with false.
 */
#include <utility>
#include <vector>

#include "domain/model/jobs/job.h"
#include "domain/model/jobs/reading.h"
#include "domain/model/jobs/reading_task.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"

namespace tovu::storage::db {

namespace {

using domain::model::jobs::ReadingPoint;
using Outcome = std::expected<std::vector<ReadingPoint>, std::string>;

Result<bool> finish(Connection& connection, const std::string& job_id, const std::string& key,
                    const std::string& token, Outcome result) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  auto sender_only = notification_policy::has_private(connection, *job);
  if (!sender_only) return fail(std::move(sender_only.error()));
  if (*sender_only || job->deleted) return false;
  domain::model::jobs::Reading& reading = job->content.reading;
  // The token is optional, so its presence is tested before it is compared; a reading without one
  // accepts no result.
  if (reading.key != key || !reading.token || *reading.token != token) return false;
  const bool stored = result ? domain::model::jobs::finish_reading(reading, key, token, std::move(*result))
                             : domain::model::jobs::fail_reading(reading, key, token, std::move(result.error()));
  // The helpers changed only the local job, so returning here leaves the stored one as it was.
  if (!stored) return false;
  if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
  return true;
}

}  // namespace

boost::asio::awaitable<Result<bool>> Database::finish_reading(std::string job_id, std::string key, std::string token,
                                                              Outcome result) const {
  // Mutable because the result is moved out of the closure, which therefore serves a single run.
  auto work = [job_id = std::move(job_id), key = std::move(key), token = std::move(token),
               result = std::move(result)](Connection& connection) mutable {
    return finish(connection, job_id, key, token, std::move(result));
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
