/*
 * Applies an action by reading the whole job, checking it, changing its flags and writing it back,
 * so the check and the write need one transaction around them. The awaitable entry opens that
 * transaction; the other relies on its caller to roll back on an error, because a delete writes in
 * three steps and can fail after the first.
 */
#include "storage/db/record_action.h"

#include <utility>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/playback.h"

namespace tovu::storage::db::jobs_store {

namespace {

// Stopped: ended, failed or interrupted, or handled.
bool stopped(const domain::model::jobs::Job& job) {
  static constexpr std::string_view kStopped[] = {"completed", "cancelled", "skipped",
                                                  "expired",   "failed",    "interrupted"};
  for (auto status : kStopped) {
    if (job.status == status) return true;
  }
  // A handled job passes whatever its status, for example one that is still "queued".
  return job.handled;
}

}  // namespace

Result<void> record_action_in(Connection& connection, std::string_view job_id, std::string_view action) {
  auto job = job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  if (!stopped(*job)) return fail(std::string(kStopBeforeFiling));
  // Deletion is final here: "restore" undoes only an archive, and a second "delete" fails instead
  // of passing quietly.
  if (job->deleted) return fail(std::string(kRecordDeleted));
  if (action == "archive") {
    job->archived = true;
  } else if (action == "restore") {
    job->archived = false;
  } else if (action == "delete") {
    job->deleted = true;
    job->handled = true;
  } else {
    return fail(std::string(kUnknownRecordAction));
  }
  // An unknown action has already returned, so it leaves the record and its time untouched.
  job->updated_at = domain::model::now_ms();
  if (auto written = write_job(connection, *job); !written) return written;
  if (action != "delete") return {};
  if (auto dismissed = execute(connection, "UPDATE agent_activity SET pending=0, dismissed=1 WHERE job_id=?1",
                               {job_id});
      !dismissed) {
    return dismissed;
  }
  return playback::cancel_for_deleted(connection, job_id);
}

boost::asio::awaitable<Result<void>> record_action(const Database& db, std::string job_id, std::string action) {
  auto work = [job_id = std::move(job_id), action = std::move(action)](Connection& connection) {
    return transaction(connection, [&] { return record_action_in(connection, job_id, action); });
  };
  co_return co_await db.call(std::move(work));
}

}  // namespace tovu::storage::db::jobs_store
