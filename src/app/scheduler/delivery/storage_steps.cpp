/*
 * These steps read a job, edit it in memory and write it back over the caller's connection,
 * opening no transaction of their own. A playback run ties a job to the hash of the text being
 * spoken, and is kept for as long as that text stays the same. Starting a part combines planning,
 * run and claim on one copy of the job, so a single write stores all three.
 */
#include "app/scheduler/delivery/storage_steps.h"

#include <utility>

#include "app/scheduler/job_writes.h"
#include "base/uuid.h"
#include "domain/model/jobs/job.h"
#include "domain/spoken/job_state.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/operations.h"
#include "storage/db/speech_audio.h"
#include "storage/db/tokens.h"

namespace tovu::app::scheduler::delivery {
namespace {

namespace db = storage::db;
using domain::model::jobs::Job;

using scheduler::write_edited_job;

// A queued, unhandled job whose ready time has come becomes
// "synthesizing"; true when so.
bool claim(Job& job, std::int64_t now) {
  // The ready time is inclusive: a job ready at 1000 is claimed at 1000 but not at 999.
  const bool claimed = job.status == "queued" && !job.handled && now >= job.ready_at;
  if (claimed) {
    job.status = "synthesizing";
    // Traces of an earlier attempt are wiped only on a successful claim; a refused job keeps its
    // error and wait reason.
    job.delivery_mode.reset();
    job.delivered_at.reset();
    job.error.reset();
    job.wait_reason.reset();
  }
  return claimed;
}

// playback_run_in on the job as read, which the caller writes when `moved`.
Result<void> playback_run_of(db::Connection& connection, Job& job, std::int64_t now, bool& moved) {
  // Ended or deleted jobs are turned away before a run is looked up or inserted.
  if (job.deleted || domain::spoken::is_final_state(job.status)) return fail(std::string(kPlaybackEnded));
  const std::string text_key = db::token_hash(job.text);
  bool reused = false;
  if (!job.playback_run_id.empty()) {
    auto stored = db::query_text(connection, "SELECT text_key FROM playback_runs WHERE run_id=?1",
                                 {job.playback_run_id});
    if (!stored) return std::unexpected(std::move(stored.error()));
    // The outer result carries a database error, the inner optional a missing key. A missing key
    // and a differing hash both lead to a new run, so text changed from "A" to "B" never continues
    // the run of "A".
    reused = stored->has_value() && **stored == text_key;
  }
  if (!reused) {
    auto run_id = uuid::generate_v4_hyphenated();
    if (!run_id) return std::unexpected(std::move(run_id.error()));
    // A replay's run is filed under the job it repeats: job "b" replaying "a" stores "a" here and
    // "b" as the next value.
    const std::string run_job = job.replay_of.value_or(job.id);
    // No columns are named, so the values must follow the table's column order.
    if (auto inserted = db::execute_bound(connection, "INSERT INTO playback_runs VALUES(?1,?2,?3,?4,?5,NULL,NULL)",
                                          {*run_id, run_job, job.id, text_key, now});
        !inserted) {
      return inserted;
    }
    job.playback_run_id = *run_id;
    job.updated_at = now;
    moved = true;
  }
  // Done for a reused run as well as a new one.
  return db::operations::playback_links(connection, job.id, job.playback_run_id);
}

}  // namespace

// A refused claim is an ordinary false, not an error, and the job is written back either way.
Result<bool> claim_in(db::Connection& connection, std::string_view job_id, std::int64_t now) {
  auto job = db::job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  const bool claimed = claim(*job, now);
  if (auto written = write_edited_job(connection, *job, now); !written) return std::unexpected(std::move(written.error()));
  return claimed;
}

Result<void> requeue_summary_in(db::Connection& connection, std::string_view job_id,
                                std::string_view output_language, std::int64_t now) {
  auto job = db::job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  // Retry state is dropped only when the language differs: a job in "zh" requeued for "en" starts
  // afresh, while one already in "en" keeps its retries.
  if (job->output_language != output_language) job->summary_retry = {};
  job->wait_reason = std::string(kSummaryRequeueReason);
  job->status = "pending_summary";
  job->text.clear();
  job->summary_mode.reset();
  return write_edited_job(connection, *job, now);
}

Result<void> playback_run_in(db::Connection& connection, std::string_view job_id, std::int64_t now) {
  auto job = db::job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  bool moved = false;
  if (auto run = playback_run_of(connection, *job, now, moved); !run) return run;
  // A reused run leaves the job unchanged, so the write is skipped.
  if (!moved) return {};
  return db::write_job(connection, *job);
}

// The order matters: the plan decides whether a part is left, and only then are a run and a claim
// made.
Result<Started> start_in(db::Connection& connection, std::string_view job_id, std::string scope,
                         std::vector<domain::model::jobs::SpeechPart> parts, std::int64_t welcome_token,
                         std::optional<std::string> welcome_text, std::int64_t now) {
  auto read = db::job_from(connection, job_id);
  if (!read) return std::unexpected(std::move(read.error()));
  // Only the job's state changes here: its index entry stays as it is.
  Job job = *read;
  if (auto planned = db::speech_audio::plan_job(job, scope, std::move(parts), welcome_token, welcome_text);
      !planned) {
    return std::unexpected(std::move(planned.error()));
  }
  // Copied after planning, so the caller gets the progress as just planned.
  Started started{.progress = job.speech};
  // With three parts, a next of 2 still has the last one to play, while 3 means all are done. An
  // empty list counts as done too. The plan is then saved and the briefing settled, without a run
  // or claim.
  if (started.progress.next >= started.progress.parts.size()) {
    if (auto written = db::write_job_edit(connection, *read, job); !written) {
      return std::unexpected(std::move(written.error()));
    }
    auto settled = db::briefings::finish_briefing_playback(connection, job_id, now);
    if (!settled) return std::unexpected(std::move(settled.error()));
    return started;
  }
  bool moved = false;
  if (auto run = playback_run_of(connection, job, now, moved); !run) return std::unexpected(std::move(run.error()));
  // When the claim is refused, the plan and run are still stored, and the caller learns of it from
  // this flag.
  started.claimed = claim(job, now);
  job.updated_at = now;
  if (auto written = db::write_job_edit(connection, *read, job); !written) {
    return std::unexpected(std::move(written.error()));
  }
  // Runs after the job's own write, and its failure fails the whole step.
  if (auto followed = db::briefings::after_job_edit(connection, job); !followed) {
    return std::unexpected(std::move(followed.error()));
  }
  return started;
}

// The row is marked rather than removed, and the deleted flag makes later playback runs refuse it.
// Nothing here checks that the job is a replay, so the caller must pass one.
Result<void> cancel_replay_in(db::Connection& connection, std::string_view job_id, std::int64_t now) {
  auto job = db::job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  job->status = "cancelled";
  job->deleted = true;
  return write_edited_job(connection, *job, now);
}

}  // namespace tovu::app::scheduler::delivery
