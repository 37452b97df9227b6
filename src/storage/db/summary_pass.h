// The job-store side of the summary worker: the recovery sweep over jobs
// whose AI work was left behind, the expiry of mail re-reads that ran too
// long, the candidate list, the closing of an expired candidate, the
// private-content test of a running attempt and the storing of a finished
// summary. The storage calls are declared in database.h (section
// summary_pass.cpp).
//
//   auto page = co_await db.summary_candidates(std::nullopt, 64);   // then page->next
//   auto stored = co_await db.save_summary(std::move(save));   // false: the job moved on
#ifndef TOVU_STORAGE_DB_SUMMARY_PASS_H_
#define TOVU_STORAGE_DB_SUMMARY_PASS_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/model/jobs/content_state.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/mail_presentation.h"
#include "domain/query/cursor.h"
#include "storage/db/database.h"

namespace tovu::storage::db::summary_pass {

// How long a retry that the recovery sweep schedules waits.
inline constexpr std::int64_t kRecoveryRetryDelayMs = 30'000;
inline constexpr std::string_view kRetryRequested = "summary_retry_requested";
inline constexpr std::string_view kReloadTimedOut = "原文重读已超时或中断，请重试";
inline constexpr std::string_view kBriefingUncovered = "简报未覆盖全部消息，保留原消息等待重试";

// A finished summary for `Database::save_summary`.
struct SummarySave {
  std::string job_id;
  std::vector<std::string> event_ids;          // must still be the job's
  std::vector<std::string> summary_event_ids;  // the events the summary covers
  std::optional<domain::model::jobs::ContentState> content;  // replaces the job's when given
  std::vector<domain::model::jobs::MailPresentation> mail_presentations;
  std::string output_language;
  std::string text;
  std::optional<std::string> attempt_id;  // must still be the job's running attempt
  std::int64_t now = 0;
  std::vector<std::string> named_codes;  // codes of the events a refused text named, kept back
};

// The recovery sweep at `now` inside the caller's transaction (see
// Database::recover_jobs): whether it wrote a job, and the earliest expiry
// it passed over (`due`). `watched` reads only the jobs it may write or
// whose expiry it watches; `every` reads every job of the sweep, each
// decided alike (the reference the narrow reading is checked against).
enum class RecoveryScan { watched, every };
struct Recovery {
  bool changed = false;
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
};
Result<Recovery> sweep_recovery(Connection& connection, std::int64_t now, RecoveryScan scan);

// The partial indexes of the sweep's watched jobs, of the running mail
// re-reads, of the jobs waiting for their summary (those the walk takes,
// and those it holds), and of the jobs whose summary attempt runs; the
// index of all waiting jobs before the split goes.
Result<void> migrate(Connection& connection);

// The waiting jobs the walk passes over while their source stays as it
// is: event jobs without an expiry that wait because their source has
// summaries off (the wait reason jobs_store::kNoSummary, which the intake and the
// walk give them). The walk writes nothing for such a job unless its
// source, enabled, summarises again or announces its senders; any write
// of the job itself that changes what makes it held puts it back among
// the others. So summary_candidates takes them, from an index of their
// own, only from the sources that `takes_held`, and a backlog held so
// costs the walk nothing however long it is.
bool takes_held(const domain::model::jobs::Source& source);

// The jobs whose summary attempt runs, as the partial index
// jobs_summary_attempts holds them: a statement that names it so reads those
// jobs alone.
inline constexpr std::string_view kAttemptRunning = "json_extract(data,'$.summary_retry.attempt_id') IS NOT NULL";

// A page of Database::summary_candidates: its candidates as shown, and
// where the next page begins (none after the last one).
struct CandidatePage {
  std::vector<domain::model::jobs::Job> jobs;
  std::optional<domain::query::Cursor> next;
};

// The edit for `Database::update_job` that closes a job as "expired".
jobs_store::JobEdit expire_job();

}  // namespace tovu::storage::db::summary_pass

#endif  // TOVU_STORAGE_DB_SUMMARY_PASS_H_
