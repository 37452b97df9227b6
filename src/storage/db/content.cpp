/*
 * Stores the results of a job's content pipeline as JSON rows and keeps the job record in step
 * with them. A write loads the job, checks that the caller may still change it, alters the rows,
 * recounts them into the job and writes the job back last. A read goes straight to the row and
 * parses its text. Each Database method moves its arguments into a closure that owns them and
 * hands it to call, which supplies the connection. Job and rows must therefore be changed in the
 * same closure, or the stored count drifts from the rows.
 */
#include "storage/db/content.h"
#include "storage/db/translation_claims.h"

#include <optional>
#include <string>
#include <utility>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/content_pipeline.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"
#include "storage/db/summary.h"

namespace tovu::storage::db::content {

Result<void> migrate(Connection& connection) {
  // IF NOT EXISTS lets this run again on a database that already has the tables. The primary key
  // of content_steps is what makes the INSERT OR IGNORE in save_step keep the first row of a step.
  if (auto tables = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS content_steps(job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE "
          "CASCADE,input_key TEXT NOT NULL,step TEXT NOT NULL,data TEXT NOT NULL,PRIMARY "
          "KEY(job_id,input_key,step));"
          "CREATE TABLE IF NOT EXISTS speech_audio(job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE "
          "CASCADE,part_key TEXT NOT NULL,audio BLOB NOT NULL,PRIMARY KEY(job_id,part_key));");
      !tables) {
    return tables;
  }
  return translation_claims::migrate(connection);
}

namespace {

using domain::model::jobs::Job;

// The number of bytes of JSON text stored for the job, every input key
// together. Stored steps are measured as bytes, as the new text is: for
// text, SQLite's length() counts characters.
Result<std::int64_t> stored_bytes(Connection& connection, std::string_view job_id) {
  // SUM over no rows is NULL, so COALESCE turns a job without steps into 0. In a UTF-8 database
  // the stored text "é", quotes included, counts as 4 bytes here, where length() on the text would
  // give 3.
  auto bytes = query_nullable_integer(
      connection,
      "SELECT COALESCE(SUM(length(CAST(data AS BLOB))),0) FROM content_steps WHERE job_id=?1",
      {job_id});
  if (!bytes) return fail(std::move(bytes.error()));
  return bytes->value_or(0);
}

// Recounts `content.completed_steps` for the input key.
Result<void> recount(Connection& connection, Job& job, std::string_view input_key) {
  // Counting the rows afresh, rather than adding one, keeps the number right when an insert was
  // ignored or a delete removed several rows. Only the job in memory changes, so the caller has to
  // follow with write_job.
  auto count = query_nullable_integer(
      connection, "SELECT COUNT(*) FROM content_steps WHERE job_id=?1 AND input_key=?2",
      {job.id, input_key});
  if (!count) return fail(std::move(count.error()));
  job.content.completed_steps = static_cast<std::uint64_t>(count->value_or(0));
  return {};
}

// Whether the job takes a step of the input key: a summary step needs the
// attempt that holds the job; a translation step (no attempt) an input key
// of the job and a job not deleted (a handled one still takes it).
bool takes_step(const Job& job, std::string_view input_key,
                const std::optional<std::string>& attempt_id) {
  if (attempt_id) return summary::attempt_holds(job, *attempt_id);
  return !job.deleted &&
         (input_key == job.content.input_key || input_key == job.content.translation_key);
}

}  // namespace

// Keeps three outcomes apart: a failed read is an error, a missing row is a success holding
// nothing, and a stored JSON null is a success holding a value.
Result<std::optional<json::Value>> parsed_step(Result<std::optional<std::string>> data) {
  if (!data) return fail(std::move(data.error()));
  if (!*data) return std::optional<json::Value>();
  // Text that does not parse is reported as an error, so a damaged row is not mistaken for a step
  // that has yet to run.
  auto value = json::parse(**data);
  if (!value) return fail(std::move(value.error()));
  return std::optional<json::Value>(std::move(*value));
}

}  // namespace tovu::storage::db::content

namespace tovu::storage::db {

using domain::model::jobs::Job;

boost::asio::awaitable<Result<std::optional<json::Value>>> Database::step(std::string job_id,
                                                                          std::string input_key,
                                                                          std::string name) const {
  auto work = [job_id = std::move(job_id), input_key = std::move(input_key),
               name = std::move(name)](Connection& connection)
      -> Result<std::optional<json::Value>> {
    // The three conditions cover the whole primary key, so at most one row can match.
    auto data = query_text(
        connection, "SELECT data FROM content_steps WHERE job_id=?1 AND input_key=?2 AND step=?3",
        {job_id, input_key, name});
    return content::parsed_step(std::move(data));
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::save_step(std::string job_id, std::string input_key,
                                                         std::string name,
                                                         std::optional<std::string> attempt_id,
                                                         json::Value value) const {
  auto work = [job_id = std::move(job_id), input_key = std::move(input_key),
               name = std::move(name), attempt_id = std::move(attempt_id),
               value = std::move(value)](Connection& connection) -> Result<bool> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    // A job that no longer takes the step answers false, not an error, so the caller can tell a
    // stale write from a failed one. Nothing has been written at this point.
    if (!content::takes_step(*job, input_key, attempt_id)) return false;
    const std::string text = json::write_compact(value);
    auto stored = content::stored_bytes(connection, job_id);
    if (!stored) return fail(std::move(stored.error()));
    // The limit itself is allowed: with 4,194,000 bytes stored, a text of 304 bytes fits exactly
    // and one of 305 is refused.
    if (*stored + static_cast<std::int64_t>(text.size()) > content::kContentBudget) {
      return fail(std::string(content::kBudgetReached));
    }
    // If the step already exists the insert does nothing and the save still answers true, with the
    // first data kept.
    if (auto inserted = execute(connection, "INSERT OR IGNORE INTO content_steps VALUES(?1,?2,?3,?4)",
                                {job_id, input_key, name, text});
        !inserted) {
      return fail(std::move(inserted.error()));
    }
    if (auto counted = content::recount(connection, *job, input_key); !counted) {
      return fail(std::move(counted.error()));
    }
    // Each summary step saved restarts this time, while a translation step, which has no attempt,
    // leaves it alone.
    if (attempt_id) job->summary_retry.started_at = domain::model::now_ms();
    if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
    return true;
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::clear_steps(std::string job_id,
                                                           std::string attempt_id,
                                                           std::string input_key,
                                                           std::string name) const {
  auto work = [job_id = std::move(job_id), attempt_id = std::move(attempt_id),
               input_key = std::move(input_key),
               name = std::move(name)](Connection& connection) -> Result<void> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    // Unlike save_step, this also requires the job's current input key, so an attempt working from
    // an earlier input cannot delete steps.
    if (job->content.input_key != input_key || !summary::attempt_holds(*job, attempt_id)) {
      return fail(std::string(content::kStepsStopped));
    }
    // The pattern matches any step name beginning with "merging:", such as "merging:2". With steps
    // a, b, "merging:1" and "compressing:once" stored, clearing a leaves only b, and the recount
    // below gives 1.
    if (auto removed = execute(connection,
                               "DELETE FROM content_steps WHERE job_id=?1 AND input_key=?2 AND "
                               "(step=?3 OR step LIKE 'merging:%' OR step='compressing:once')",
                               {job_id, input_key, name});
        !removed) {
      return removed;
    }
    if (auto counted = content::recount(connection, *job, input_key); !counted) return counted;
    return write_job(connection, *job);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<void>> Database::update_content(std::string job_id,
                                                              std::string attempt_id,
                                                              std::string input_key,
                                                              std::string stage) const {
  auto work = [job_id = std::move(job_id), attempt_id = std::move(attempt_id),
               input_key = std::move(input_key),
               stage = std::move(stage)](Connection& connection) -> Result<void> {
    auto job = job_from(connection, job_id);
    if (!job) return fail(std::move(job.error()));
    auto private_job = notification_policy::has_private(connection, *job);
    if (!private_job) return fail(std::move(private_job.error()));
    if (*private_job || !summary::attempt_holds(*job, attempt_id)) {
      return fail(std::string(content::kStepsStopped));
    }
    // The comparison needs the key the job was stored with, so it comes before enter_stage is
    // given the content and the new key. A changed key drops the job's steps under all keys,
    // translation ones included; an unchanged key keeps them, so moving between stages loses no
    // finished work.
    if (job->content.input_key != input_key) {
      if (auto removed = execute(connection, "DELETE FROM content_steps WHERE job_id=?1", {job_id});
          !removed) {
        return removed;
      }
    }
    // One clock reading serves both the stage and the retry record, so the two times cannot
    // differ.
    const std::int64_t now = domain::model::now_ms();
    domain::model::jobs::enter_stage(job->content, input_key, attempt_id, stage, now);
    job->summary_retry.started_at = now;
    return write_job(connection, *job);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
