/*
 * Answers whether a return briefing is due and settles a job once its speech has played. Settling
 * runs in a fixed order: a briefing is checked and its members completed, the playback run is
 * closed, the job's own row is written, and the automation event goes out last. The steps share
 * the caller's transaction, and a failure is handed up at once, so a rollback there takes back the
 * rows already written.
 */
#include "storage/db/briefing_delivery.h"

#include <string>

#include "base/json/value.h"
#include "domain/model/jobs/job.h"
#include "domain/spoken/job_state.h"
#include "storage/db/automation.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/playback.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::briefings {

using domain::model::jobs::Job;

Result<bool> backlog_pending(Connection& connection) {
  // The result wraps an optional: a missing row answers false like a value other than "true", and
  // only a failed read is an error.
  auto value = meta_row(connection, "backlog_pending");
  if (!value) return std::unexpected(std::move(value.error()));
  return *value && **value == "true";
}

Result<bool> finish_briefing_playback(Connection& connection, std::string_view job_id, std::int64_t now) {
  auto job = job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  if (domain::spoken::is_final_state(job->status) || job->handled) return false;
  if (job->kind == "briefing") {
    // Must come before the members are read: a stale briefing is dissolved in here, which deletes
    // its member rows. False is no error, so the dissolve can still be committed.
    auto valid = validate(connection, job->id);
    if (!valid) return std::unexpected(std::move(valid.error()));
    if (!*valid) return false;
    auto all = members(connection, job->id);
    if (!all) return std::unexpected(std::move(all.error()));
    for (Job& member : *all) {
      member.status = "completed";
      member.delivery_mode = "briefing";
      member.delivered_at = now;
      member.wait_reason = std::string(kDeliveredByBriefing);
      member.error.reset();
      member.updated_at = now;
      if (auto written = write_job(connection, member); !written) return std::unexpected(std::move(written.error()));
    }
  }
  auto finished = playback::finish(connection, *job);
  if (!finished) return std::unexpected(std::move(finished.error()));
  job->updated_at = now;
  if (!*finished) {
    job->status = "cancelled";
    if (auto written = write_job(connection, *job); !written) return std::unexpected(std::move(written.error()));
    return false;
  }
  job->status = "completed";
  if (!job->delivery_mode && !job->playback_run_id.empty()) job->delivery_mode = "audio";
  job->delivered_at = now;
  job->wait_reason.reset();
  job->error.reset();
  if (auto written = write_job(connection, *job); !written) return std::unexpected(std::move(written.error()));
  if (job->replay_of) return false;
  if (job->kind != "caption_test") {
    json::Value payload = json::Value::object();
    payload["job_id"] = job->id;
    // The key names the playback run: job "a" with run "r1" gives "speech.completed:a:r1", so a
    // rule version gets one dispatch for that run.
    auto published = automation::publish(connection, "speech.completed:" + job->id + ":" + job->playback_run_id,
                                         "speech.completed", job->source_id, payload);
    if (!published) return std::unexpected(std::move(published.error()));
  }
  return true;
}

}  // namespace tovu::storage::db::briefings
