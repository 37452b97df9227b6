#include "storage/db/briefings.h"

#include <string>
#include <utility>

#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"
#include "storage/db/rows.h"

namespace tovu::storage::db::briefings {

namespace {

namespace job_status = domain::model::jobs::job_status;
using domain::model::jobs::Job;

constexpr std::string_view kBriefing = "briefing";
constexpr std::string_view kBriefingMember = "briefing_member";

bool ended(const Job& briefing) {
  return briefing.status == job_status::skipped || briefing.status == job_status::expired ||
         briefing.status == job_status::completed || briefing.status == job_status::cancelled;
}

}  // namespace

Result<void> set_pending(Connection& connection) {
  if (auto pending = execute(connection,
                             "INSERT INTO meta(key,value) VALUES('backlog_pending','true') ON "
                             "CONFLICT(key) DO UPDATE SET value='true'");
      !pending) {
    return pending;
  }
  auto episode = uuid::generate_v4();
  if (!episode) return fail(std::move(episode.error()));
  return execute(connection, "INSERT OR IGNORE INTO meta(key,value) VALUES('backlog_episode',?1)",
                 {uuid::hyphenated(*episode)});
}

Result<std::vector<Job>> members(Connection& connection, std::string_view briefing_id) {
  auto statement = Statement::prepare(
      connection,
      "SELECT j.data FROM briefing_members bm JOIN jobs j ON j.id=bm.original_job_id WHERE "
      "bm.briefing_job_id=?1 ORDER BY bm.ordinal");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({briefing_id}); !bound) {
    return fail(std::move(bound.error()));
  }
  return decoded_rows(*statement, parse_job);
}

Result<void> dissolve(Connection& connection, std::string_view briefing_id,
                      std::string_view reason) {
  auto briefing = job_from(connection, briefing_id);
  if (!briefing) return fail(std::move(briefing.error()));
  if (ended(*briefing)) return {};
  auto originals = members(connection, briefing_id);
  if (!originals) return fail(std::move(originals.error()));
  const std::int64_t now = domain::model::now_ms();
  for (Job& original : *originals) {
    if (original.status != kBriefingMember || original.handled) continue;
    if (original.expires_at && *original.expires_at <= now) {
      original.status = std::string(job_status::expired);
      original.wait_reason.reset();
    } else {
      original.status = std::string(job_status::pending_summary);
      original.text.clear();
      original.wait_reason = std::string(kReleasedOriginal);
    }
    original.updated_at = now;
    if (auto written = write_job(connection, original); !written) return written;
  }
  if (auto removed = execute(connection, "DELETE FROM briefing_members WHERE briefing_job_id=?1",
                             {briefing_id});
      !removed) {
    return removed;
  }
  briefing->status = std::string(job_status::cancelled);
  briefing->wait_reason = std::string(reason);
  briefing->updated_at = now;
  if (auto written = write_job(connection, *briefing); !written) return written;
  return set_pending(connection);
}

Result<bool> validate(Connection& connection, std::string_view job_id) {
  auto job = job_from(connection, job_id);
  if (!job) return fail(std::move(job.error()));
  if (job->kind != kBriefing) return true;
  if (ended(*job) || job->handled) return false;
  auto originals = members(connection, job_id);
  if (!originals) return fail(std::move(originals.error()));
  if (originals->empty()) {
    // A briefing that gathers nothing can never be spoken as it stands.
    if (auto dissolved = dissolve(connection, job_id, kStaleBriefing); !dissolved) {
      return fail(std::move(dissolved.error()));
    }
    return false;
  }
  // Completed by the briefing store work: each member must still pass (an
  // ordinary briefing's member is "briefing_member" of a summarising source;
  // a timeline briefing's member is eligible for the return timeline), be
  // neither handled, deleted nor archived, not expired, and have unhandled
  // events that add up to the briefing's event ids (in order for an ordinary
  // briefing, as a set and with a confirmed text for a timeline one); a
  // briefing that fails is dissolved with kStaleBriefing and answers false.
  return true;
}

Result<void> after_job_edit(Connection& /*connection*/, const Job& /*job*/) {
  // Completed by the briefing store work: a briefing that became skipped,
  // expired or cancelled passes its status (and `handled`) to its members
  // that are "briefing_member" (for a timeline briefing: that have not
  // ended); any other job that is no held "briefing_member" dissolves its
  // briefing with kOriginalChanged, unless the briefing is a timeline
  // briefing and the job is still queued, failed or pending_summary and
  // neither handled, deleted nor archived. Without member rows there is
  // nothing to follow.
  return {};
}

Result<void> invalidate_source(Connection& connection, std::string_view source_id) {
  auto statement = Statement::prepare(
      connection,
      "SELECT DISTINCT bm.briefing_job_id FROM briefing_members bm JOIN jobs original ON "
      "original.id=bm.original_job_id JOIN jobs briefing ON briefing.id=bm.briefing_job_id WHERE "
      "original.source_id=?1 AND briefing.status NOT IN ('completed','cancelled','skipped','expired')");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({source_id}); !bound) return bound;
  auto open = text_rows(*statement);
  if (!open) return fail(std::move(open.error()));
  statement->reset();
  for (const auto& briefing_id : *open) {
    if (auto dissolved = dissolve(connection, briefing_id, kSourceChanged); !dissolved) {
      return dissolved;
    }
  }
  return {};
}

}  // namespace tovu::storage::db::briefings

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::set_backlog_pending() const {
  auto work = [](Connection& connection) {
    return transaction(connection, [&] { return briefings::set_pending(connection); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::validate_briefing(std::string job_id) const {
  auto work = [job_id = std::move(job_id)](Connection& connection) {
    return transaction(connection, [&] { return briefings::validate(connection, job_id); });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
