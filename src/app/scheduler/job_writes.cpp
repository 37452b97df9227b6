/*
 * Edits single jobs for the background workers, in two layers. The inner functions read a job,
 * change it and pass it to `write_edited_job`, and expect to be inside a transaction; the
 * coroutines supply that transaction and the time. Ending a live playback also touches audio,
 * caption and runtime state, which is done under the runtime lock before the job is written.
 */
#include "app/scheduler/job_writes.h"

#include "app/core/core.h"
#include "app/host/screen_lock.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/spoken/job_state.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"

namespace tovu::app::scheduler {
namespace {

namespace db = storage::db;
using domain::model::jobs::Job;

// A clock set before 1970 gives 0 and not a negative stamp.
std::int64_t wall_now() { return std::max<std::int64_t>(domain::model::now_ms(), 0); }

}  // namespace

Result<void> write_edited_job(db::Connection& connection, Job& job, std::int64_t now) {
  job.updated_at = now;
  // The row goes first; when that write fails, the briefing step is not reached.
  if (auto written = db::write_job(connection, job); !written) return written;
  return db::briefings::after_job_edit(connection, job);
}

Result<void> write_edited_job(db::Connection& connection, const Job& before, Job& job, std::int64_t now) {
  job.updated_at = now;
  if (auto written = db::write_job_edit(connection, before, job); !written) return written;
  return db::briefings::after_job_edit(connection, job);
}

Result<bool> set_wait_reason_in(db::Connection& connection, std::string_view job_id,
                                const std::optional<std::string>& wait_reason, std::int64_t now) {
  auto job = db::job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  if (job->status != "pending_summary" && job->status != "queued" && job->status != "paused") return false;
  // Skipping an equal reason keeps a worker that reports the same hold on every pass from stamping
  // `updated_at` each time.
  if (job->wait_reason == wait_reason) return false;
  // Copied before the change, since the write compares the two to see what was edited.
  const Job before = *job;
  job->wait_reason = wait_reason;
  if (auto written = write_edited_job(connection, before, *job, now); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return true;
}

Result<void> fail_job_in(db::Connection& connection, std::string_view job_id, std::string_view error,
                         std::int64_t now) {
  auto job = db::job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  const Job before = *job;
  // Guards a job that ended between the worker's decision and this transaction: its status and
  // error stay as they are.
  if (!domain::spoken::is_final_state(job->status)) {
    job->status = "failed";
    job->error = std::string(error);
    job->wait_reason.reset();
  }
  return write_edited_job(connection, before, *job, now);
}

Result<void> interrupt_job_in(db::Connection& connection, std::string_view job_id, bool requeue,
                              std::string_view failure, std::int64_t now) {
  auto job = db::job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  const Job before = *job;
  // Stricter than `fail_job_in`: a handled job is also left alone, so an interruption cannot put
  // it back in the queue.
  if (!domain::spoken::is_final_state(job->status) && !job->handled) {
    if (requeue) {
      job->status = "queued";
      job->error.reset();
      job->wait_reason = std::string(kInterruptedWaitReason);
    } else {
      job->status = "failed";
      job->error = std::string(failure);
      job->wait_reason.reset();
    }
  }
  return write_edited_job(connection, before, *job, now);
}

bool interruption_requeues(bool runtime_muted, bool presence_locked, bool mute_requested,
                           const json::Value& native_snapshot) {
  return runtime_muted || presence_locked || mute_requested || !host::screen_unlocked(native_snapshot);
}

boost::asio::awaitable<Result<void>> interrupt_active_job(core::Core& core, std::string failure,
                                                          std::string job_id, std::uint64_t revision) {
  bool requeue = false;
  {
    auto state = core.runtime().lock_anyway();
    // Both must match. The revision alone tells of any newer step, and the job id guards against
    // stopping another job's sound. A caller that comes late, or a second time, gets success and
    // changes nothing.
    if (state->revision != revision || state->playback.job_id != job_id) co_return Result<void>{};
    requeue = state->muted || state->presence.locked;
    // The cheap runtime flags were asked first; the native snapshot is fetched only when nothing
    // has yet said that the user is away. The three false arguments below leave just the screen
    // test.
    if (!requeue) requeue = core.mute_requested();
    if (!requeue) requeue = interruption_requeues(false, false, false, core.native().snapshot());
    // Stopping the sound and resetting the record happen under one hold of the lock, so no other
    // holder sees a playback recorded that has already been silenced.
    core.audio().stop_now();
    core.native().hide_caption();
    state->revision += 1;
    state->playback = domain::model::presence::Playback{};
    core::runtime::clear_manual_grant_for(*state, job_id);
  }
  // The new revision keeps every older delivery step from touching the
  // playback while the job is written.
  auto work = [job_id, requeue, failure = std::move(failure)](db::Connection& connection) {
    return db::transaction(connection,
                           [&] { return interrupt_job_in(connection, job_id, requeue, failure, wall_now()); });
  };
  // The playback stays reset when this fails; the error goes to the caller, with neither backlog
  // mark nor change signal.
  if (auto written = co_await core.db().call(std::move(work)); !written) co_return written;
  if (requeue) {
    // Marked only after the requeue is stored, so the backlog is not announced for a job that
    // never got back to the queue.
    if (auto marked = co_await core.db().set_backlog_pending(); !marked) co_return marked;
  }
  core.changed();
  co_return Result<void>{};
}

boost::asio::awaitable<void> set_wait_reason(core::Core& core, std::string job_id,
                                             std::optional<std::string> wait_reason) {
  auto work = [job_id = std::move(job_id), wait_reason = std::move(wait_reason)](db::Connection& connection) {
    // The time is taken inside the transaction, so a call that waited for storage is stamped when
    // it runs.
    return db::transaction(connection, [&] { return set_wait_reason_in(connection, job_id, wait_reason, wall_now()); });
  };
  (void)co_await core.db().call(std::move(work));
}

boost::asio::awaitable<void> fail_job(core::Core& core, std::string job_id, std::string error) {
  auto work = [job_id = std::move(job_id), error = std::move(error)](db::Connection& connection) {
    return db::transaction(connection, [&] { return fail_job_in(connection, job_id, error, wall_now()); });
  };
  (void)co_await core.db().call(std::move(work));
  core.changed();
}

}  // namespace tovu::app::scheduler
