#include "storage/db/reading.h"

#include <optional>
#include <string>
#include <utility>

#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/reading.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"

namespace tovu::storage::db::reading {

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
  if (reading.key != key || reading.version != domain::model::jobs::kReadingVersion) return false;
  if (reading.state == state::ready) return true;
  if (reading.state == state::failed) return !retry;
  return reading.state == state::pending && reading.started_at &&
         now - *reading.started_at < kPendingReuseMs;
}

Result<std::optional<std::string>> begin(Connection& connection, const std::string& job_id,
                                         const std::string& key, const std::string& language,
                                         bool retry) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  auto sender_only = notification_policy::has_private(connection, *job);
  if (!sender_only) return fail(std::move(sender_only.error()));
  if (*sender_only) return fail(std::string(kSenderOnly));
  if (job->deleted || job->replay_of) return fail(std::string(kRecordUnavailable));
  const std::int64_t now = domain::model::now_ms();
  if (keeps(job->content.reading, key, retry, now)) return std::optional<std::string>();
  auto token = uuid::generate_v4();
  if (!token) return fail(std::move(token.error()));
  Reading reading;
  reading.version = std::string(domain::model::jobs::kReadingVersion);
  reading.key = key;
  reading.language = language;
  reading.state = std::string(domain::model::jobs::reading_state::pending);
  reading.token = uuid::hyphenated(*token);
  reading.started_at = now;
  job->content.reading = reading;
  if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
  return std::move(reading.token);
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

}  // namespace tovu::storage::db
