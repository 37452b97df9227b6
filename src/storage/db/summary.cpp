#include "storage/db/summary.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/summary_retry.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::summary {

using domain::model::jobs::Job;
using domain::summary_retry::SummaryFailure;
namespace job_status = domain::model::jobs::job_status;

namespace {

constexpr std::int64_t kFirstRetryDelayMs = 30'000;
constexpr std::int64_t kSecondRetryDelayMs = 120'000;
constexpr std::uint64_t kLongestRetryAfterSeconds = 300;
constexpr std::uint32_t kRetriedAttempts = 2;

constexpr std::string_view kReloadInterrupted = "上次原文重读已中断，请重试";

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

bool is_summarised_kind(std::string_view kind) {
  return kind == "webhook_batch" || kind == "briefing" || kind == "event";
}

}  // namespace

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS mail_summary_inputs(job_id TEXT NOT NULL REFERENCES jobs(id) ON "
      "DELETE CASCADE,event_id TEXT NOT NULL REFERENCES events(id) ON DELETE CASCADE,message_json "
      "TEXT NOT NULL,refreshed_at INTEGER NOT NULL,PRIMARY KEY(job_id,event_id));");
}

// Completed by the summary work: the failure rule as the summary attempts
// use it.
void record_failure(Job& job, const SummaryFailure& failure, std::int64_t now) {
  auto& retry = job.summary_retry;
  retry.attempt_id.reset();
  retry.started_at.reset();
  retry.failure_kind = std::string(domain::summary_retry::text_form(failure.kind));
  job.error = failure.message;
  job.updated_at = now;
  const bool retriable = domain::summary_retry::worth_retrying(failure.kind);
  if (retriable && retry.attempts <= kRetriedAttempts) {
    std::int64_t delay = retry.attempts == 2 ? kSecondRetryDelayMs : kFirstRetryDelayMs;
    if (failure.retry_after_seconds) {
      const auto hinted = static_cast<std::int64_t>(
          std::min(*failure.retry_after_seconds, kLongestRetryAfterSeconds) * 1000);
      delay = std::max(delay, hinted);
    }
    job.ready_at = saturating_add(now, delay);
    job.status = std::string(job_status::pending_summary);
    job.wait_reason = "summary_retry_scheduled";
    return;
  }
  job.status = std::string(job_status::failed);
  job.wait_reason = retriable ? "summary_retry_exhausted" : "summary_needs_attention";
}

// Completed by the summary work.
bool expire_stopped(Job& job, std::int64_t now) {
  if (job.handled || job.deleted) return false;
  if (job.status != job_status::interrupted && job.status != job_status::failed) return false;
  if (!job.expires_at || *job.expires_at > now) return false;
  job.status = std::string(job_status::expired);
  job.wait_reason.reset();
  return true;
}

Result<void> recover_summary_jobs(Connection& connection) {
  auto jobs = json_rows(
      connection, "SELECT data FROM jobs WHERE status IN ('pending_summary','failed')", &parse_job);
  if (!jobs) return fail(std::move(jobs.error()));
  for (Job& job : *jobs) {
    auto& retry = job.summary_retry;
    if (retry.mail_reload_id) {
      // The re-read's own error and time stay as the failed read left them.
      retry.mail_reload_id.reset();
      retry.mail_reload_started_at.reset();
      retry.mail_reload_error = std::string(kReloadInterrupted);
      retry.failure_kind = "mail_read";
      job.status = std::string(job_status::failed);
      job.wait_reason = "summary_needs_attention";
    } else if (retry.attempt_id) {
      record_failure(job, SummaryFailure::timeout(), domain::model::now_ms());
    } else if (job.status == job_status::pending_summary && job.error && retry.attempts == 0 &&
               is_summarised_kind(job.kind)) {
      job.status = std::string(job_status::failed);
      job.wait_reason = "summary_needs_attention";
      retry.failure_kind = "legacy_failure";
    } else {
      continue;
    }
    if (auto written = write_job(connection, job); !written) return written;
  }
  return {};
}

}  // namespace tovu::storage::db::summary
