// The translation worker's side of the full translation: the jobs it looks
// at each pass and the claim of one job's translation (the rules are
// domain/model/jobs/translation.h). Declared in database.h, section
// translation_claims.cpp.
#include "storage/db/translation_claims.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/uuid.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/translation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"
#include "storage/db/rows.h"

namespace tovu::storage::db {

namespace {

using domain::model::jobs::Job;
namespace jobs = domain::model::jobs;

// The list's condition, word for word in the index and the query.
#define TOVU_OPEN_TRANSLATION \
  "json_extract(data,'$.content.translation_state') IN ('pending','running','retry','failed')"

Result<std::optional<std::string>> claim(Connection& connection, std::string_view job_id,
                                         std::string_view input_key, std::string_view key,
                                         std::int64_t now) {
  using Answer = std::optional<std::string>;
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  if (job->content.input_key != input_key || job->deleted) return Answer();
  // A failed translation under the same key stays failed: no claim, and
  // no need to read the job's sources for it.
  if (job->content.translation_key == key && job->content.translation_state == "failed") return Answer();
  auto private_job = notification_policy::has_private(connection, *job);
  if (!private_job) return fail(std::move(private_job.error()));
  if (*private_job) return Answer();
  if (jobs::adopt_translation_key(job->content, key, now)) {
    // A new key starts from nothing: the translated bodies go with it.
    for (auto& presentation : job->mail_presentations) presentation.body.clear();
  } else if (job->content.translation_key != key) {
    return Answer();  // another key's claim is still honoured
  }
  auto token = uuid::generate_v4_hyphenated();
  if (!token) return fail(std::move(token.error()));
  const auto outcome = jobs::claim_translation(job->content, *token, now);
  if (outcome == jobs::TranslationClaim::not_claimable) return Answer();
  if (auto written = write_job(connection, *job); !written) return fail(std::move(written.error()));
  if (outcome == jobs::TranslationClaim::given_up) return Answer();
  return Answer(std::move(*token));
}

}  // namespace

namespace translation_claims {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE INDEX IF NOT EXISTS jobs_open_translation ON jobs(created_at) WHERE " TOVU_OPEN_TRANSLATION);
}

}  // namespace translation_claims

boost::asio::awaitable<Result<std::vector<Job>>> Database::translation_jobs() const {
  auto work = [](Connection& connection) {
    return json_rows(connection,
                     "SELECT data FROM jobs WHERE " TOVU_OPEN_TRANSLATION
                     " AND json_extract(data,'$.replay_of') IS NULL AND "
                     "COALESCE(json_extract(data,'$.deleted'),0)=0 AND status NOT IN "
                     "('skipped','cancelled','expired') ORDER BY created_at",
                     [](std::string_view text) { return parse_job(text); });
  };
  co_return co_await read(std::move(work));
}

boost::asio::awaitable<Result<std::optional<std::string>>> Database::claim_translation(
    std::string job_id, std::string input_key, std::string key, std::int64_t now) const {
  auto work = [job_id = std::move(job_id), input_key = std::move(input_key), key = std::move(key),
               now](Connection& connection) { return claim(connection, job_id, input_key, key, now); };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db

#undef TOVU_OPEN_TRANSLATION
