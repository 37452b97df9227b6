/*
 * Starts a reading on a job, keeps it alive and stores its intermediate steps. The start writes a
 * pending reading with a fresh token into the job and returns that token; the heartbeat and the
 * step writes must then present the same key and token, and get false once another start has
 * replaced them. The steps live in their own table, while the state of the reading is part of the
 * job and is written back with it. The Database methods own copies of their arguments because the
 * work runs inside a coroutine's call.
 */
#include "storage/db/reading.h"

#include <optional>
#include <string>
#include <utility>

#include "base/json/parse.h"
#include "base/json/value.h"
#include "base/json/write.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/reading.h"
#include "storage/db/connection.h"
#include "storage/db/content.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"

namespace tovu::storage::db::reading {

// Can run again on a database that already has the table. save_reading_step inserts without naming
// columns, so the column order here must match its values.
Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS reading_steps(job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE "
      "CASCADE,derived_key TEXT NOT NULL,step INTEGER NOT NULL,data TEXT NOT NULL,PRIMARY "
      "KEY(job_id,derived_key,step));");
}

namespace {

using domain::model::jobs::Reading;

// Whether the job's current reading answers a request for `key`.
bool keeps(const Reading& reading, std::string_view key, bool retry, std::int64_t now) {
  namespace state = domain::model::jobs::reading_state;
  // A reading made for another key or by another version never answers the request, whatever its
  // state.
  if (reading.key != key || reading.version != domain::model::jobs::kReadingVersion) return false;
  if (reading.state == state::ready) return true;
  // A failure is kept as the answer until the caller asks for a retry; retry has no effect on a
  // ready or a still fresh pending reading.
  if (reading.state == state::failed) return !retry;
  // Without a start time a pending reading counts as abandoned. With started_at 10000 it is kept
  // at 99999 (89999 ms old) and replaced at 100000, when the age reaches 90000.
  return reading.state == state::pending && reading.started_at &&
         now - *reading.started_at < kPendingReuseMs;
}

// Returns the token of a new task, or an empty optional when the current reading already answers
// and nothing has to be started. Refusals come back as errors.
Result<std::optional<std::string>> begin(Connection& connection, const std::string& job_id,
                                         const std::string& key, const std::string& language,
                                         bool retry) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  // Checked before the deleted and replay test, so a sender-only job is refused with kSenderOnly
  // even when it is also deleted.
  auto sender_only = notification_policy::has_private(connection, *job);
  if (!sender_only) return fail(std::move(sender_only.error()));
  if (*sender_only) return fail(std::string(kSenderOnly));
  if (job->deleted || job->replay_of) return fail(std::string(kRecordUnavailable));
  const std::int64_t now = domain::model::now_ms();
  if (keeps(job->content.reading, key, retry, now)) return std::optional<std::string>();
  auto token = uuid::generate_v4();
  if (!token) return fail(std::move(token.error()));
  // Built from scratch, so nothing of the previous reading carries over. The new token also shuts
  // out a task still running under the old one: held_job no longer matches it.
  Reading reading;
  reading.version = std::string(domain::model::jobs::kReadingVersion);
  reading.key = key;
  reading.language = language;
  reading.state = std::string(domain::model::jobs::reading_state::pending);
  reading.token = uuid::hyphenated(*token);
  reading.started_at = now;
  job->content.reading = reading;
  if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
  // The job got its own copy of the reading above, so the token can be moved out here. It is
  // returned only after the write succeeded.
  return std::move(reading.token);
}

// The job when the task with `key` and `token` holds it, else none; a
// job that is gone fails with kJobMissing.
Result<std::optional<domain::model::jobs::Job>> held_job(Connection& connection,
                                                         const std::string& job_id,
                                                         const std::string& key,
                                                         const std::string& token) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  auto sender_only = notification_policy::has_private(connection, *job);
  if (!sender_only) return fail(std::move(sender_only.error()));
  // These conditions are tested again on each call because the job may have changed since the task
  // began. A mismatch is an empty result, not an error, and the callers turn it into false.
  if (*sender_only || job->deleted || job->content.reading.key != key ||
      job->content.reading.token != token) {
    return std::optional<domain::model::jobs::Job>();
  }
  return std::optional<domain::model::jobs::Job>(std::move(*job));
}

// Moves started_at forward so that keeps() goes on treating the task as running. Begun at 0 and
// touched at 60000, a reading is 60000 ms old at 120000 and still holds off a second start. The
// whole job is written, so it should be the one just read by held_job.
Result<bool> touch(Connection& connection, domain::model::jobs::Job& job) {
  job.content.reading.started_at = domain::model::now_ms();
  if (auto written = write_job(connection, job); !written) return fail(std::move(written.error()));
  return true;
}

}  // namespace

}  // namespace tovu::storage::db::reading

namespace tovu::storage::db {

boost::asio::awaitable<Result<std::optional<std::string>>> Database::begin_points(
    std::string job_id, std::string key, std::string language, bool retry) const {
  auto work = [job_id = std::move(job_id), key = std::move(key), language = std::move(language),
               retry](Connection& connection) {
    return reading::begin(connection, job_id, key, language, retry);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::save_points(std::string job_id, std::string key,
                                                           std::string token) const {
  auto work = [job_id = std::move(job_id), key = std::move(key),
               token = std::move(token)](Connection& connection) -> Result<bool> {
    auto job = reading::held_job(connection, job_id, key, token);
    if (!job) return fail(std::move(job.error()));
    // False tells the task that it no longer holds the reading; errors are left for a missing job
    // or a failed storage call.
    if (!*job) return false;
    return reading::touch(connection, **job);
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::optional<json::Value>>> Database::reading_step(
    std::string job_id, std::string key, std::uint64_t step) const {
  auto work = [job_id = std::move(job_id), key = std::move(key),
               step](Connection& connection) -> Result<std::optional<json::Value>> {
    // No token is asked for, so a later task with the same key finds the steps an earlier one
    // stored.
    auto data = query_nullable_text(
        connection, "SELECT data FROM reading_steps WHERE job_id=?1 AND derived_key=?2 AND step=?3",
        {job_id, key, static_cast<std::int64_t>(step)});
    return content::parsed_step(std::move(data));
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::save_reading_step(std::string job_id,
                                                                 std::string key,
                                                                 std::string token,
                                                                 std::uint64_t step,
                                                                 json::Value value) const {
  auto work = [job_id = std::move(job_id), key = std::move(key), token = std::move(token), step,
               value = std::move(value)](Connection& connection) -> Result<bool> {
    auto job = reading::held_job(connection, job_id, key, token);
    if (!job) return fail(std::move(job.error()));
    if (!*job) return false;
    const std::string text = json::write_compact(value);
    // The cast makes length() count bytes; on TEXT it would count characters and miss the size of
    // non-ASCII text. The sum covers the steps of every key of the job, and COALESCE gives 0 when
    // there are none.
    auto stored = query_nullable_integer(
        connection,
        "SELECT COALESCE(SUM(length(CAST(data AS BLOB))),0) FROM reading_steps WHERE job_id=?1",
        {job_id});
    if (!stored) return fail(std::move(stored.error()));
    // Reaching the budget exactly is allowed: with 2097000 bytes stored, a step of 152 bytes fits
    // and one of 153 is refused before anything is written.
    if (stored->value_or(0) + static_cast<std::int64_t>(text.size()) > reading::kStepBudget) {
      return fail(std::string(reading::kStepBudgetReached));
    }
    // A step already stored under this key keeps its first data; the repeat is ignored and still
    // counts as a heartbeat below.
    if (auto inserted = execute_bound(connection, "INSERT OR IGNORE INTO reading_steps VALUES(?1,?2,?3,?4)",
                                {job_id, key, static_cast<std::int64_t>(step), text});
        !inserted) {
      return fail(std::move(inserted.error()));
    }
    return reading::touch(connection, **job);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
