// The onboarding sample: the job the user's first sample speech made, and
// whether it has completed (meta rows sample_job_id and sample_completed;
// write_job sets sample_completed too when that job completes later).
#include <string>
#include <utility>

#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"

namespace tovu::storage::db {

namespace {

Result<void> remember_sample(Connection& connection, const std::string& job_id) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  if (auto remembered = execute(connection,
                                "INSERT INTO meta(key,value) VALUES('sample_job_id',?1) ON "
                                "CONFLICT(key) DO UPDATE SET value=excluded.value",
                                {job_id});
      !remembered) {
    return remembered;
  }
  if (job->status != domain::model::jobs::job_status::completed) return {};
  return execute(connection,
                 "INSERT INTO meta(key,value) VALUES('sample_completed','true') ON CONFLICT(key) "
                 "DO UPDATE SET value='true'");
}

}  // namespace

boost::asio::awaitable<Result<void>> Database::record_sample(std::string job_id) const {
  auto work = [job_id = std::move(job_id)](Connection& connection) {
    return transaction(connection, [&] { return remember_sample(connection, job_id); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
