/*
 * Turns the synchronous policy check and batch merging into coroutines: the check runs through
 * `read`, the merging through `call` inside one transaction. The lambdas own their arguments,
 * since the database runs them with a connection of its choosing. Merging for one source also
 * dissolves briefings and marks the backlog, while merging for all sources runs the batches alone.
 */
#include "storage/db/notification_startup.h"

#include "domain/model/jobs/source.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/notification_batches.h"
#include "storage/db/notification_policy.h"
#include "storage/db/sources.h"

namespace tovu::storage::db::notification_policy {

boost::asio::awaitable<Result<bool>> job_allowed(const Database& db, domain::model::jobs::Job job) {
  auto work = [job = std::move(job)](Connection& connection) { return allowed(connection, job); };
  co_return co_await db.read(std::move(work));
}

namespace {

// One source's batches, after its open briefings are dissolved; the
// backlog is pending again so that a new return briefing follows.
Result<void> consolidate_source(Connection& connection, const std::string& source_id) {
  // Has to come first: briefing members are never merged, so jobs still held by an open briefing
  // would be passed over by the consolidation below.
  if (auto invalidated = briefings::invalidate_source(connection, source_id); !invalidated) return invalidated;
  auto data = query_text(connection, "SELECT data FROM sources WHERE id=?1", {source_id});
  if (!data) return fail(std::move(data.error()));
  // Failing here rather than returning quietly makes the surrounding transaction undo the
  // dissolving above.
  if (!*data) return fail(std::string(kNoRows));
  auto source = domain::model::jobs::Source::from_text(**data);
  if (!source) return fail(std::move(source.error()));
  if (auto merged = notification_batches::consolidate(connection, *source); !merged) return merged;
  return briefings::set_pending(connection);
}

}  // namespace

boost::asio::awaitable<Result<void>> consolidate_notifications(const Database& db,
                                                               std::optional<std::string> source_id) {
  auto work = [source_id = std::move(source_id)](Connection& connection) {
    return transaction(connection, [&]() -> Result<void> {
      if (!source_id) return notification_batches::consolidate_pending(connection);
      return consolidate_source(connection, *source_id);
    });
  };
  co_return co_await db.call(std::move(work));
}

}  // namespace tovu::storage::db::notification_policy
