// The full translation of a job's message bodies, as the claim holder and
// the user move it on (the rules are domain/model/jobs/translation.h). The
// calls are declared in the translation.cpp section of database.h; none
// opens a transaction.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/translation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/rows.h"
#include "storage/db/summary_pass.h"

namespace tovu::storage::db {

namespace {

using domain::model::jobs::Job;
namespace job_status = domain::model::jobs::job_status;

// Whether the claim `claim` on the input key still holds the job's
// translation.
bool claim_holds(const Job& job, std::string_view input_key, std::string_view claim) {
  // Both must match: a newer claim on unchanged input fails the second test, and a worker still
  // busy with older input fails the first.
  return job.content.input_key == input_key && job.content.translation_claim == claim;
}

// The same three statuses that translation_jobs leaves out of the worker's list; the delete flag
// is separate, so write_content_state tests it as well.
bool ended(const Job& job) {
  return job.status == job_status::cancelled || job.status == job_status::skipped ||
         job.status == job_status::expired;
}

}  // namespace

// Stores what the claim holder produced: the job is read anew, tested against the claim, changed
// in memory and written back. False means the job had moved on and nothing was written, while a
// failed read or write is an error.
boost::asio::awaitable<Result<bool>> Database::write_content_state(
    std::string job_id, std::string input_key, std::string claim,
    std::vector<domain::model::jobs::MailPresentation> presentations,
    std::optional<std::string> error, bool retryable, std::uint64_t done,
    std::uint64_t total) const {
  auto work = [job_id = std::move(job_id), input_key = std::move(input_key),
               claim = std::move(claim), presentations = std::move(presentations),
               error = std::move(error), retryable, done,
               total](Connection& connection) mutable -> Result<bool> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    if (!claim_holds(*job, input_key, claim) || job->deleted || ended(*job)) return false;
    std::optional<domain::model::jobs::TranslationFailure> failure;
    // Without an error, failure stays empty and retryable is ignored.
    if (error) failure = domain::model::jobs::TranslationFailure{std::move(*error), retryable};
    domain::model::jobs::record_translation_result(job->content, input_key, claim, done, total,
                                                   failure, domain::model::now_ms());
    // Replaces the whole list rather than merging, also when an error is recorded, so the caller
    // passes each presentation that should remain; an empty list clears them.
    job->mail_presentations = std::move(presentations);
    if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
    return true;
  };
  co_return co_await call(std::move(work));
}

// The claim alone decides here, not the delete flag or the status; a lost claim gives false
// without a write.
boost::asio::awaitable<Result<bool>> Database::mark_translation_scope(std::string job_id,
                                                                      std::string input_key,
                                                                      std::string claim,
                                                                      bool complete) const {
  auto work = [job_id = std::move(job_id), input_key = std::move(input_key),
               claim = std::move(claim), complete](Connection& connection) -> Result<bool> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    if (!claim_holds(*job, input_key, claim)) return false;
    job->content.translation_scope_complete = complete;
    if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
    return true;
  };
  co_return co_await call(std::move(work));
}

// INDEXED BY makes SQLite refuse the statement when that index is missing or cannot serve the
// condition, so summary_pass::migrate must have run and kAttemptRunning must keep fitting the
// index. EXISTS stops at the first match, and COALESCE counts a job without a handled or deleted
// field as neither.
boost::asio::awaitable<Result<bool>> Database::summary_attempt_active() const {
  auto work = [](Connection& connection) -> Result<bool> {
    // Through the index of the running attempts, without reading the
    // jobs that wait.
    static const std::string sql =
        "SELECT EXISTS(SELECT 1 FROM jobs INDEXED BY jobs_summary_attempts WHERE status='pending_summary' AND "
        "COALESCE(json_extract(data,'$.handled'),0)=0 AND COALESCE(json_extract(data,'$.deleted'),0)=0 AND " +
        std::string(summary_pass::kAttemptRunning) + ")";
    auto active = query_bool(connection, sql);
    if (!active) return fail(std::move(active.error()));
    return active->value_or(false);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::reset_translations() const {
  auto work = [](Connection& connection) -> Result<void> {
    // The condition is worded as in the partial index jobs_open_translation, which SQLite can use
    // only when the query's condition implies the index's own. The jobs are loaded in full before
    // the first write, so the updates cannot disturb the scan.
    auto jobs = json_rows(connection,
                          "SELECT data FROM jobs WHERE json_extract(data,'$.content.translation_state') "
                          "IN ('pending','running','retry','failed')",
                          &parse_job);
    if (!jobs) return fail(std::move(jobs.error()));
    for (Job& job : *jobs) {
      domain::model::jobs::reset_unfinished_translation(job.content);
      if (auto written = write_job(connection, job); !written) return written;
    }
    return {};
  };
  co_return co_await call(std::move(work));
}

// Needs no claim, unlike the worker's calls. When retry_full_translation refuses, its error is
// returned before write_job, so the stored job stays as it was.
boost::asio::awaitable<Result<void>> Database::queue_full_translation(std::string job_id) const {
  auto work = [job_id = std::move(job_id)](Connection& connection) -> Result<void> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    if (auto queued = domain::model::jobs::retry_full_translation(job->content,
                                                                  domain::model::now_ms());
        !queued) {
      return queued;
    }
    return write_job(connection, *job);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
