/*
 * Settles a played job, either inside a transaction the caller holds or as a storage call with one
 * of its own. A briefing is validated first, then its members are completed, and only then is the
 * playback run closed and the job written. The automation event follows last, so the rules are
 * matched against an event whose job already stands as completed.
 */
#include "storage/db/briefing_playback.h"

#include <utility>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/spoken/job_state.h"
#include "storage/db/automation.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/playback.h"

namespace tovu::storage::db::briefings {

Result<bool> finish_briefing_playback_in(Connection& connection, std::string_view job_id) {
  auto job = job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  if (domain::spoken::is_final_state(job->status) || job->handled) return false;
  // One clock reading serves the whole settling, so a briefing and its members carry the same
  // delivery time.
  const std::int64_t now = domain::model::now_ms();
  if (job->kind == "briefing") {
    auto valid = validate(connection, job_id);
    if (!valid) return std::unexpected(std::move(valid.error()));
    if (!*valid) return false;  // the dissolve stays
    auto originals = members(connection, job_id);
    if (!originals) return std::unexpected(std::move(originals.error()));
    for (auto& member : *originals) {
      member.status = "completed";
      member.delivery_mode = "briefing";
      member.delivered_at = now;
      member.wait_reason = std::string(kDeliveredInBriefing);
      member.error.reset();
      member.updated_at = now;
      if (auto written = write_job(connection, member); !written) return std::unexpected(std::move(written.error()));
    }
  }
  auto finished = playback::finish(connection, *job);
  if (!finished) return std::unexpected(std::move(finished.error()));
  if (!*finished) {
    job->status = "cancelled";
    if (auto written = write_job(connection, *job); !written) return std::unexpected(std::move(written.error()));
    return false;
  }
  job->status = "completed";
  // A mode already set is kept. Without one, a job with run "r1" becomes "audio", and a job with
  // an empty run id stays without a mode.
  if (!job->delivery_mode && !job->playback_run_id.empty()) job->delivery_mode = "audio";
  job->delivered_at = now;
  job->wait_reason.reset();
  job->error.reset();
  job->updated_at = now;
  if (auto written = write_job(connection, *job); !written) return std::unexpected(std::move(written.error()));
  // A replay is stored as completed like the others, but it leaves here, before the event, so that
  // hearing a job again does not set off its rules twice.
  if (job->replay_of) return false;
  if (job->kind != "caption_test") {
    json::Object payload;
    payload["job_id"] = job->id;
    const std::string key = "speech.completed:" + job->id + ":" + job->playback_run_id;
    if (auto published = automation::publish(connection, key, "speech.completed", job->source_id,
                                             json::Value(std::move(payload)));
        !published) {
      return std::unexpected(std::move(published.error()));
    }
  }
  return true;
}

// The job id is taken by value and moved into the work, so it does not depend on the caller's
// string. `db` is held by reference and must outlive the awaitable.
boost::asio::awaitable<Result<bool>> finish_briefing_playback(const Database& db, std::string job_id) {
  auto work = [job_id = std::move(job_id)](Connection& connection) {
    return transaction(connection, [&] { return finish_briefing_playback_in(connection, job_id); });
  };
  co_return co_await db.call(std::move(work));
}

}  // namespace tovu::storage::db::briefings
