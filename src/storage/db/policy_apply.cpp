/*
 * Replaces a stored job's text with an announcement built from its source and events, and queues
 * it again. apply_to_job hands the work to the database, where apply_to_job_in opens a transaction
 * around rewrite. rewrite does its reads and checks before its first write, and its answer decides
 * between commit and rollback.
 */
#include "storage/db/policy_apply.h"

#include <utility>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/announcement.h"
#include "domain/notification_policy/source_config.h"
#include "domain/spoken/job_state.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"

namespace tovu::storage::db::notification_policy {

namespace {

using domain::model::jobs::Job;
using domain::model::jobs::Source;

// Steps up to the write; false leaves the job as it is.
Result<bool> rewrite(Connection& connection, std::string_view job_id, std::string_view language) {
  auto job = job_from(connection, job_id);
  if (!job) return std::unexpected(std::move(job.error()));
  auto data = query_text(connection, "SELECT data FROM sources WHERE id=?1", {job->source_id});
  if (!data) return std::unexpected(std::move(data.error()));
  if (!*data) return false;
  auto source = Source::from_text(**data);
  if (!source) return std::unexpected(std::move(source.error()));
  // One clock reading serves both the due check and updated_at. A job with ready_at equal to now
  // is due; one millisecond later it is left alone.
  const std::int64_t now = domain::model::now_ms();
  if (!source->enabled || !domain::notification_policy::sender_only(*source) ||
      domain::spoken::is_final_state(job->status) || job->handled || job->deleted || job->archived ||
      job->ready_at > now) {
    return false;
  }
  auto stored_events = events(connection, *job);
  if (!stored_events) return std::unexpected(std::move(stored_events.error()));
  if (stored_events->empty()) return false;

  job->text = domain::notification_policy::announcement(*source, *stored_events, language);
  job->output_language = std::string(language);
  job->summary_mode = "notification_sender";
  job->summary_event_ids = job->event_ids;
  job->summary_retry = {};
  // Clearing content has to come before setting translation_state, which the reset would otherwise
  // wipe.
  job->content = {};
  job->content.translation_state = std::string(domain::model::jobs::translation_state::not_needed);
  job->speech = {};
  job->status = "queued";
  job->error.reset();
  job->wait_reason.reset();
  job->updated_at = now;
  // The cached audio speaks the old text. Deleting it in the transaction that writes the new text
  // means a failed write_job brings it back.
  if (auto dropped = execute(connection, "DELETE FROM speech_audio WHERE job_id=?1", {job_id}); !dropped) {
    return std::unexpected(std::move(dropped.error()));
  }
  if (auto written = write_job(connection, *job); !written) return std::unexpected(std::move(written.error()));
  return true;
}

}  // namespace

Result<bool> apply_to_job_in(Connection& connection, std::string_view job_id, std::string_view language) {
  // A deferred transaction takes no write lock until the DELETE in rewrite, so a job that is
  // turned down costs only reads.
  if (auto begun = connection.execute_batch("BEGIN DEFERRED"); !begun) return std::unexpected(std::move(begun.error()));
  auto outcome = rewrite(connection, job_id, language);
  if (outcome && *outcome) {
    if (auto committed = connection.execute_batch("COMMIT"); !committed) {
      // A failed commit turns the true answer into an error, and the transaction may still be open
      // for the rollback below.
      outcome = std::unexpected(std::move(committed.error()));
    }
  }
  // Every path that does not commit, the false answers included, rolls back.
  if (!connection.is_autocommit()) (void)connection.execute_batch("ROLLBACK");
  return outcome;
}

boost::asio::awaitable<Result<bool>> apply_to_job(const Database& db, std::string job_id, std::string language) {
  // The closure owns both strings, because apply_to_job_in only gets views of them.
  auto work = [job_id = std::move(job_id), language = std::move(language)](Connection& connection) {
    return apply_to_job_in(connection, job_id, language);
  };
  co_return co_await db.call(std::move(work));
}

}  // namespace tovu::storage::db::notification_policy
