#include "storage/db/interrupted_work.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/rows.h"
#include "storage/db/summary.h"

namespace tovu::storage::db {

namespace {

using domain::model::jobs::Job;
namespace job_status = domain::model::jobs::job_status;

// Rows of `jobs` one summary recovery call covers: a few milliseconds on a
// busy machine too, were each of them a job to settle.
constexpr std::int64_t kRecoveryWindowRows = 1024;

// The jobs whose reading points a task was preparing (the partial index
// jobs_reading_pending), only ever those under way.
#define TOVU_READING_PENDING "json_extract(data,'$.content.reading.state')='pending'"

// Reading points a stopped task was preparing fail; their finished steps
// stay, so a retry goes on from them.
Result<void> recover_reading_points(Connection& connection) {
  auto jobs = json_rows(connection, "SELECT data FROM jobs INDEXED BY jobs_reading_pending WHERE " TOVU_READING_PENDING,
                        &parse_job);
  if (!jobs) return fail(std::move(jobs.error()));
  for (Job& job : *jobs) {
    auto& reading = job.content.reading;
    reading.state = std::string(domain::model::jobs::reading_state::failed);
    reading.token.reset();
    reading.error = std::string(interrupted_work::kReadingInterrupted);
    if (auto written = write_job(connection, job); !written) return written;
  }
  return {};
}

// Jobs that were being spoken or synthesized stop as "interrupted".
Result<void> recover_playback(Connection& connection) {
  auto jobs = json_rows(connection,
                        "SELECT data FROM jobs WHERE status IN ('playing','paused','synthesizing')",
                        &parse_job);
  if (!jobs) return fail(std::move(jobs.error()));
  for (Job& job : *jobs) {
    job.status = std::string(job_status::interrupted);
    job.error = std::string(job.speech.parts.empty() ? interrupted_work::kUnfinishedAtExit
                                                     : interrupted_work::kSpeechInterrupted);
    job.wait_reason.reset();
    job.updated_at = domain::model::now_ms();
    if (auto written = write_job(connection, job); !written) return written;
  }
  return {};
}

}  // namespace

namespace interrupted_work {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE INDEX IF NOT EXISTS jobs_reading_pending ON jobs(status) WHERE " TOVU_READING_PENDING ";");
}

}  // namespace interrupted_work

#undef TOVU_READING_PENDING

boost::asio::awaitable<Result<void>> Database::recover_interrupted_work() const {
  // The summary jobs are sought a window of rows at a time, each window its
  // own call, so that many of them never hold the database thread for long.
  auto last_row = [](Connection& connection) {
    return query_nullable_integer(connection, "SELECT MAX(rowid) FROM jobs", {});
  };
  auto last = co_await call(std::move(last_row));
  if (!last) co_return fail(std::move(last.error()));
  const std::int64_t through = last->value_or(0);
  for (std::int64_t after = 0; after < through; after += kRecoveryWindowRows) {
    const summary::JobRows rows{after, std::min(after + kRecoveryWindowRows, through)};
    auto window = [rows](Connection& connection) { return summary::recover_summary_jobs(connection, rows); };
    if (auto done = co_await call(std::move(window)); !done) co_return done;
  }
  auto reading = [](Connection& connection) { return recover_reading_points(connection); };
  if (auto done = co_await call(std::move(reading)); !done) co_return done;
  auto playback = [](Connection& connection) { return recover_playback(connection); };
  co_return co_await call(std::move(playback));
}

boost::asio::awaitable<Result<void>> Database::recover_batches() const {
  // A batch a stopped run had claimed is due again at once, without its
  // claim, so the summary worker takes it up as a recovering batch.
  auto work = [](Connection& connection) {
    return execute_bound(
        connection,
        "UPDATE external_batches SET state='recovering',claim=NULL,due_at=?1 WHERE "
        "state='processing'",
        {domain::model::now_ms()});
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
