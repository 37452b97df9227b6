/*
 * Builds the playback edits as closures and carries out two larger changes, handling a job and
 * retrying one, as transactions of their own. An edit captures its arguments and touches no job
 * until Database::update_job hands it the stored one; that caller then stamps updated_at and
 * writes the row. The two Database calls at the end read the job, decide, change it and write it
 * through write_job in one transaction, so the decision rests on the same state that is
 * overwritten.
 */
#include "storage/db/job_actions.h"

#include <utility>

#include "domain/model/clock.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/spoken/job_state.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/external_batches.h"
#include "storage/db/job_rows.h"
#include "storage/db/summary.h"

namespace tovu::storage::db::job_actions {

using domain::model::jobs::Job;
using domain::spoken::is_final_state;
namespace job_status = domain::model::jobs::job_status;

namespace {

// Neither final nor handled nor deleted: what the player may still act on.
bool open_for_player(const Job& job) {
  return !is_final_state(job.status) && !job.handled && !job.deleted;
}

// Back in line: open and not handled (a deleted job counts too).
bool open_for_requeue(const Job& job) { return !is_final_state(job.status) && !job.handled; }

}  // namespace

JobEdit mark_status(std::string status) {
  return [status = std::move(status)](Job& job) -> Result<void> {
    // Copied, not moved out of the capture, so the edit can be called again with the same status.
    job.status = status;
    job.wait_reason.reset();
    return {};
  };
}

JobEdit cancel_reminder() { return mark_status(std::string(job_status::cancelled)); }

JobEdit mark_open_status(std::string status) {
  return [status = std::move(status)](Job& job) -> Result<void> {
    // Returns success without a change: a job that finished before the player's command reached
    // the transaction keeps its final status, and the command does not fail.
    if (!open_for_player(job)) return {};
    job.status = status;
    job.wait_reason.reset();
    return {};
  };
}

JobEdit pause_playing() {
  return [](Job& job) -> Result<void> {
    // The status is not tested here, so the caller must pass the job that is playing;
    // pause_prepared is the variant with a guard.
    job.status = std::string(job_status::paused);
    // The same text that pause_for_caption leaves, so both pauses read alike to whoever looks at
    // the wait reason.
    job.wait_reason = std::string(kManualPause);
    return {};
  };
}

JobEdit pause_prepared() {
  return [](Job& job) -> Result<void> {
    if (!open_for_player(job)) return {};
    job.status = std::string(job_status::paused);
    job.wait_reason = std::string(kManualPause);
    return {};
  };
}

JobEdit resume_paused() {
  return [](Job& job) -> Result<void> {
    // A second resume finds the job queued and changes nothing, so its ready_at is not moved
    // again.
    if (job.status != job_status::paused || job.handled || job.deleted) return {};
    job.status = std::string(job_status::queued);
    job.wait_reason.reset();
    job.ready_at = domain::model::now_ms();
    return {};
  };
}

JobEdit snooze_reminder(std::int64_t until) {
  return [until](Job& job) -> Result<void> {
    if (job.kind != "reminder" || job.deleted || job.handled ||
        job.status == job_status::cancelled) {
      // The status rules out only cancelled, so a reminder that was already spoken or interrupted
      // can still be put off while it is not handled.
      return fail(std::string(kOnlyOpenReminders));
    }
    job.ready_at = until;
    job.status = std::string(job_status::queued);
    job.wait_reason.reset();
    job.error.reset();
    // Speech progress and run id go together: the parts belong to the old run, and visible_job
    // would otherwise look up that run's completion for the snoozed job.
    job.speech = {};
    job.playback_run_id.clear();
    return {};
  };
}

JobEdit requeue_interrupted(std::string reason) {
  return [reason = std::move(reason)](Job& job) -> Result<void> {
    if (!open_for_requeue(job)) return {};
    job.status = std::string(job_status::queued);
    job.wait_reason = reason;
    job.ready_at = domain::model::now_ms();
    return {};
  };
}

JobEdit requeue_for_recheck() {
  return [](Job& job) -> Result<void> {
    if (!open_for_requeue(job)) return {};
    // A job without text has nothing to speak yet and goes back for its summary. Unlike play, this
    // does not look at the kind.
    job.status = std::string(job.text.empty() ? job_status::pending_summary : job_status::queued);
    job.wait_reason = std::string(kRecheck);
    job.ready_at = domain::model::now_ms();
    return {};
  };
}

JobEdit play() {
  return [](Job& job) -> Result<void> {
    // Being handled is the only ground for refusal; a completed or interrupted job passes and goes
    // back in line under its own id.
    if (job.handled) return fail(std::string(kHandledUseReplay));
    // Example: a briefing with empty text becomes pending_summary, while a reminder with empty
    // text becomes queued, as its kind is not one of the two.
    const bool needs_summary = job.text.empty() && (job.kind == "briefing" || job.kind == "event");
    job.status = std::string(needs_summary ? job_status::pending_summary : job_status::queued);
    job.error.reset();
    job.wait_reason.reset();
    // A time already past would make retry_refusal answer kExpired if this play failed and was
    // retried.
    job.expires_at.reset();
    job.ready_at = domain::model::now_ms();
    // Taken from ready_at and not from a second clock read, so the two times are equal.
    job.merge_until = job.ready_at;
    return {};
  };
}

JobEdit set_event_ids(std::vector<std::string> event_ids) {
  return [event_ids = std::move(event_ids)](Job& job) -> Result<void> {
    job.event_ids = event_ids;
    return {};
  };
}

}  // namespace tovu::storage::db::job_actions

namespace tovu::storage::db {

namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;
using domain::spoken::is_final_state;
namespace job_status = domain::model::jobs::job_status;

// Stored on the job as its wait reason; the three texts below are returned as errors and leave the
// job unwritten.
constexpr std::string_view kHandledStop = "已处理，停止自动播报；音频未完整播放";
constexpr std::string_view kExpired = "此播报已过期，不能重试";
constexpr std::string_view kUseReplay = "已处理或结束的记录不能重试，请使用重播";
constexpr std::string_view kCannotRetry = "当前状态不能重试";

Result<void> set_event_handled(Connection& connection, std::string_view event_id, bool handled) {
  auto data = query_text(connection, "SELECT data FROM events WHERE id=?1", {event_id});
  if (!data) return fail(std::move(data.error()));
  // An event that no longer exists is no error, so a job that still lists it can be handled all
  // the same.
  if (!*data) return {};
  auto event = EventRecord::from_text(**data);
  if (!event) return fail(std::move(event.error()));
  event->handled = handled;
  return execute(connection, "UPDATE events SET data=?1 WHERE id=?2", {event->to_text(), event_id});
}

Result<void> set_handled_in(Connection& connection, std::string_view job_id, bool handled) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  job->handled = handled;
  job->updated_at = domain::model::now_ms();
  // This goes one way: a playing job that is handled becomes interrupted, and setting handled back
  // to false clears the flag but restores neither the status nor the wait reason.
  if (handled && !is_final_state(job->status)) {
    job->status = std::string(job_status::interrupted);
    job->wait_reason = std::string(kHandledStop);
  }
  for (const std::string& event_id : job->event_ids) {
    if (auto marked = set_event_handled(connection, event_id, handled); !marked) return marked;
  }
  if (auto written = write_job(connection, *job); !written) return written;
  // Comes after the row is written, the same order as in Database::update_job.
  if (auto followed = briefings::after_job_edit(connection, *job); !followed) return followed;
  // Only handling dismisses the job's pending agent activity; taking it back does not make
  // dismissed rows pending again.
  if (!handled) return {};
  return execute(connection,
                 "UPDATE agent_activity SET pending=0, dismissed=1 WHERE job_id=?1 AND pending=1",
                 {job_id});
}

// Why the job cannot go back in line at `now`, or nothing. A pending
// summary with nothing to retry sets `nothing_to_do` instead.
std::optional<std::string_view> retry_refusal(const Job& job, std::int64_t now,
                                              bool& nothing_to_do) {
  // The limit is inclusive: with expires_at 1000, a retry at 1000 is refused and one at 999 goes
  // on. It is tested first, so a job both expired and handled answers kExpired.
  if (job.expires_at && *job.expires_at <= now) return kExpired;
  if (job.handled || is_final_state(job.status) || job.deleted) return kUseReplay;
  const auto& retry = job.summary_retry;
  if (retry.mail_reload_id) return summary::kReloadRunning;
  // A summary attempt still held blocks a retry.
  if (retry.attempt_id && retry.started_at &&
      !summary::elapsed_beyond(*retry.started_at, now, summary::kAttemptHeldMs)) {
    // An attempt without a start time does not hold the job. Once kAttemptHeldMs has passed, the
    // retry is let through and request_retry_in clears the old attempt.
    return summary::kSummaryRunning;
  }
  if (job.status == job_status::failed) return std::nullopt;
  if (job.status == job_status::interrupted) {
    // Finished parts are what a retry goes on from. recover_playback makes the same test when it
    // picks the text that asks for a continuation or for a replay.
    if (job.speech.parts.empty()) return kCannotRetry;
    return std::nullopt;
  }
  if (job.status == job_status::pending_summary) {
    // No attempt and no error means the job is already waiting for its first summary, so the
    // request succeeds without a write. With an error set, it is queued for a new try.
    nothing_to_do = !retry.attempt_id && !job.error;
    return std::nullopt;
  }
  // Reached by jobs already on their way, such as queued or playing ones.
  return kCannotRetry;
}

// One `now` serves the expiry test, the attempt test and both stamps, so they cannot disagree.
Result<void> request_retry_in(Connection& connection, std::string_view job_id, std::int64_t now) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  // The batch's members may expire before the job's own time.
  if (auto merged = external_batches::apply_expiry(connection, *job); !merged) return merged;
  bool nothing_to_do = false;
  if (auto refusal = retry_refusal(*job, now, nothing_to_do)) return fail(std::string(*refusal));
  if (nothing_to_do) return {};
  // Wider than the list in play: a failed webhook_batch without text returns to pending_summary,
  // while one that has its text is queued to be spoken.
  const bool summarised =
      job->kind == "webhook_batch" || job->kind == "briefing" || job->kind == "event";
  job->status = std::string(job->text.empty() && summarised ? job_status::pending_summary
                                                            : job_status::queued);
  job->archived = false;
  job->summary_retry = {};
  job->error.reset();
  job->wait_reason = "summary_retry_requested";
  job->ready_at = now;
  job->updated_at = now;
  return write_job(connection, *job);
}

}  // namespace

boost::asio::awaitable<Result<void>> Database::set_handled(std::string job_id, bool handled) const {
  auto work = [job_id = std::move(job_id), handled](Connection& connection) {
    // The work owns the id because it runs inside call; the inner lambda may refer to it, as the
    // transaction ends before the work returns.
    return transaction(connection, [&] { return set_handled_in(connection, job_id, handled); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::request_retry(std::string job_id,
                                                             std::int64_t now) const {
  auto work = [job_id = std::move(job_id), now](Connection& connection) {
    return transaction(connection, [&] { return request_retry_in(connection, job_id, now); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
