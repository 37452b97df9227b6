/*
 * Changes one stored job at a time, reading and writing it inside the same transaction so that the
 * change applies to the current row and not to a caller's older copy. The small edits hand `edit`
 * a function that alters the job and says whether to write it. settle_stopped has its own
 * transaction, because a missing job is no error there and its two causes need different writes.
 * It also calls core.changed() itself, which the small edits leave to their callers.
 */
#include "app/scheduler/delivery/job_edits.h"

#include <algorithm>
#include <functional>

#include "app/core/core.h"
#include "app/scheduler/delivery/storage_steps.h"
#include "app/scheduler/job_writes.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/spoken/job_state.h"
#include "storage/db/connection.h"
#include "storage/db/job_actions.h"
#include "storage/db/job_rows.h"

namespace tovu::app::scheduler::delivery {
namespace {

namespace db = storage::db;
using domain::model::jobs::Job;
using domain::spoken::is_final_state;

// A clock reading below zero becomes 0, so -5 is stored as 0.
std::int64_t wall_now() { return std::max<std::int64_t>(domain::model::now_ms(), 0); }

// Reads the job, lets `change` edit it (false: write nothing) and writes it.
boost::asio::awaitable<Result<void>> edit(core::Core& core, std::string job_id, std::function<bool(Job&)> change) {
  // The closure owns the id and the function, so it does not depend on the caller's variables
  // while the database runs it.
  auto work = [job_id = std::move(job_id), change = std::move(change)](db::Connection& connection) {
    return db::transaction(connection, [&]() -> Result<void> {
      auto job = db::job_from(connection, job_id);
      if (!job) return std::unexpected(std::move(job.error()));
      // Declining is a success: the transaction ends with nothing written.
      if (!change(*job)) return {};
      return write_edited_job(connection, *job, wall_now());
    });
  };
  co_return co_await core.db().call(std::move(work));
}

}  // namespace

boost::asio::awaitable<Result<void>> pause_edit(core::Core& core, std::string job_id) {
  std::function<bool(Job&)> change = [](Job& job) {
    if (job.status == "paused") return false;
    // An ended job keeps its status, yet the row is still written. Only the "paused" case above
    // skips the write.
    if (!is_final_state(job.status)) job.status = "paused";
    return true;
  };
  co_return co_await edit(core, std::move(job_id), std::move(change));
}

boost::asio::awaitable<Result<void>> resume_edit(core::Core& core, std::string job_id) {
  std::function<bool(Job&)> change = [](Job& job) {
    // Any other status is kept, so a job that ended meanwhile is not revived.
    if (job.status == "paused") job.status = "playing";
    return true;
  };
  co_return co_await edit(core, std::move(job_id), std::move(change));
}

boost::asio::awaitable<Result<void>> next_part_edit(core::Core& core, std::string job_id) {
  std::function<bool(Job&)> change = [](Job& job) {
    // A job that ended or was handled while its part played must not return to the queue, where
    // the delivery pass would pick it up again.
    if (!is_final_state(job.status) && !job.handled) {
      job.status = "queued";
      job.wait_reason = std::string(kNextPartWait);
    }
    return true;
  };
  co_return co_await edit(core, std::move(job_id), std::move(change));
}

boost::asio::awaitable<Result<void>> spoken_edit(core::Core& core, std::string job_id) {
  std::function<bool(Job&)> change = [](Job& job) {
    job.delivery_mode = "audio";
    return true;
  };
  co_return co_await edit(core, std::move(job_id), std::move(change));
}

boost::asio::awaitable<Result<void>> expire_edit(core::Core& core, std::string job_id) {
  std::function<bool(Job&)> change = [](Job& job) {
    // Neither status nor expiry time is looked at here; watch and the delivery pass test both
    // before they call.
    job.status = "expired";
    return true;
  };
  co_return co_await edit(core, std::move(job_id), std::move(change));
}

boost::asio::awaitable<Result<void>> settle_stopped(core::Core& core, std::string job_id, Stopped why) {
  auto work = [job_id = std::move(job_id), why](db::Connection& connection) {
    // The bool says whether a row was written, which decides on the change signal after the
    // transaction.
    return db::transaction(connection, [&]() -> Result<bool> {
      auto job = db::job_from(connection, job_id);
      if (!job) {
        if (job.error().message == db::kJobMissing) return false;
        return std::unexpected(std::move(job.error()));
      }
      // Tested inside the transaction, since the job may have ended while the player was being
      // stopped.
      if (is_final_state(job->status) || job->handled) return false;
      const std::int64_t now = wall_now();
      Result<void> written;
      switch (why) {
        case Stopped::replay_origin:
          written = cancel_replay_in(connection, job_id, now);
          break;
        case Stopped::policy:
          // requeue_interrupted yields a function that edits the job in memory. The row is written
          // only if that edit succeeded.
          written = db::job_actions::requeue_interrupted(std::string(kPolicyRecheck))(*job);
          if (written) written = write_edited_job(connection, *job, now);
          break;
      }
      if (!written) return std::unexpected(std::move(written.error()));
      return true;
    });
  };
  auto wrote = co_await core.db().call(std::move(work));
  if (!wrote) co_return std::unexpected(std::move(wrote.error()));
  // Signalled after the database call has returned, so whoever reacts reads the new row. Nothing
  // is signalled for a job that was gone, ended or handled.
  if (*wrote) core.changed();
  co_return Result<void>{};
}

}  // namespace tovu::app::scheduler::delivery
