// The hourly sweep of old history (Database::sweep_history, database.h):
// what has ended and aged past the cutoff goes, in one transaction, and a
// few freed pages go back to the file system after the commit.
#include <limits>
#include <string>
#include <utility>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/receipts.h"
#include "storage/db/retention.h"
#include "storage/db/search.h"
#include "storage/db/store_stamp.h"
#include "storage/db/usage.h"

namespace tovu::storage::db::retention {

namespace {

// In order (a row already as a statement leaves it is not written again,
// so that a sweep with nothing to forget writes nothing): briefing memberships go before their jobs, jobs before the
// events they list. Old jobs are found by their creation time ("+status"
// keeps the planner off the status index, which would read every ended
// job's JSON each hour). "Which jobs list this event" is the job_events side
// table (every job row, deleted-marked ones too), so old events go by one
// anti-join instead of a pass over every job per event.
constexpr std::string_view kSweepStatements[] = {
    "UPDATE mail_ledger SET message_json=NULL,header_json=NULL,body_state='expired',body_error=NULL,"
    "analysis_json=NULL,error=NULL,analysis_state=CASE WHEN analysis_state='done' THEN 'expired' ELSE "
    "analysis_state END WHERE synced_at<?1 AND analysis_state!='working' AND (message_json IS NOT NULL OR "
    "header_json IS NOT NULL OR body_state IS NOT 'expired' OR body_error IS NOT NULL OR analysis_json IS NOT "
    "NULL OR error IS NOT NULL OR analysis_state='done')",
    "DELETE FROM mail_language_cache WHERE key IN (SELECT key FROM mail_ledger WHERE analysis_json IS NULL)",
    "DELETE FROM agent_activity WHERE occurred_at < ?1",
    "DELETE FROM automation_runs WHERE created_at<?1",
    "DELETE FROM briefing_members WHERE briefing_job_id IN (SELECT id FROM jobs WHERE created_at<?1 AND "
    "COALESCE(json_extract(data,'$.archived'),0)=0 AND COALESCE(json_extract(data,'$.deleted'),0)=0 AND "
    "+status IN ('completed','cancelled','skipped','expired'))",
    "DELETE FROM jobs WHERE NOT (json_extract(data,'$.kind')='reminder' AND "
    "COALESCE(json_extract(data,'$.handled'),0)=0 AND status!='cancelled') AND created_at<?1 AND "
    "COALESCE(json_extract(data,'$.archived'),0)=0 AND COALESCE(json_extract(data,'$.deleted'),0)=0 AND "
    "+status IN ('completed','cancelled','skipped','expired') AND NOT EXISTS (SELECT 1 FROM "
    "briefing_members bm WHERE bm.original_job_id=jobs.id OR bm.briefing_job_id=jobs.id)",
    "DELETE FROM events WHERE created_at<?1 AND NOT EXISTS (SELECT 1 FROM external_batch_members m JOIN "
    "external_batches b ON b.id=m.batch_id WHERE m.event_id=events.id AND b.state IN "
    "('collecting','ready','recovering','processing')) AND NOT EXISTS (SELECT 1 FROM job_events je "
    "WHERE je.event_id=events.id)",
    "DELETE FROM external_batches WHERE first_at<?1 AND state IN ('done','cancelled','filtered','expired') "
    "AND NOT EXISTS(SELECT 1 FROM jobs WHERE jobs.id=external_batches.id)",
    "UPDATE mail_review_scope_delivery SET summary_text=NULL,detail_text=NULL WHERE (summary_text IS NOT NULL "
    "OR detail_text IS NOT NULL) AND NOT EXISTS(SELECT 1 FROM jobs WHERE jobs.id=mail_review_scope_delivery.job_id "
    "OR jobs.id=mail_review_scope_delivery.last_replay_job)",
};

constexpr std::int64_t kUsageDays = 30;

// The earliest time at or after the cutoff of a row the statements above
// date: no sweep with a cutoff at or before it forgets more than one at
// the cutoff did.
constexpr std::string_view kNextDated =
    "SELECT MIN(t) FROM (SELECT MIN(synced_at) t FROM mail_ledger WHERE synced_at>=?1 UNION ALL SELECT "
    "MIN(occurred_at) FROM agent_activity WHERE occurred_at>=?1 UNION ALL SELECT MIN(created_at) FROM "
    "automation_runs WHERE created_at>=?1 UNION ALL SELECT MIN(created_at) FROM jobs WHERE created_at>=?1 "
    "UNION ALL SELECT MIN(created_at) FROM events WHERE created_at>=?1 UNION ALL SELECT MIN(first_at) FROM "
    "external_batches WHERE first_at>=?1)";

Result<void> sweep(Connection& connection, std::int64_t cutoff, std::int64_t now) {
  for (std::string_view sql : kSweepStatements) {
    auto statement = Statement::prepare(connection, sql);
    if (!statement) return fail(std::move(statement.error()));
    if (statement->parameter_count() == 1) {
      if (auto bound = statement->bind_int(1, cutoff); !bound) return bound;
    }
    if (auto ran = statement->run(); !ran) return ran;
  }
  if (auto retired = receipts::retire_missing(connection); !retired) return retired;
  if (auto pruned = search::prune_orphans(connection); !pruned) return pruned;
  if (auto forgotten = forget_gone(connection); !forgotten) return forgotten;
  return usage::prune_old(connection, kUsageDays, now);
}

}  // namespace

}  // namespace tovu::storage::db::retention

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::sweep_history(std::int64_t cutoff, std::int64_t now) const {
  auto work = [cutoff, now, cache = counts_cache_](Connection& connection) -> Result<void> {
    // Over the store of a sweep that wrote nothing, a later cutoff forgets
    // nothing until it passes the next dated row; only the usage days,
    // dated by the local calendar, are pruned anew.
    auto before = store_stamp(connection);
    if (!before) return fail(std::move(before.error()));
    auto mark = cache->quiet.history_sweep.lock("History sweep state unavailable");
    if (!mark) return fail(std::move(mark.error()));
    if (**mark && (**mark)->holds(*before, cutoff)) {
      if (auto pruned = usage::prune_old(connection, retention::kUsageDays, now); !pruned) return pruned;
      (void)connection.execute_batch("PRAGMA incremental_vacuum(64);");
      return {};
    }
    (**mark).reset();
    auto swept = transaction(connection, [&] { return retention::sweep(connection, cutoff, now); });
    if (!swept) return swept;
    (void)connection.execute_batch("PRAGMA incremental_vacuum(64);");
    auto after = store_stamp(connection);
    if (!after || *after != *before) return {};
    auto next = query_nullable_integer(connection, retention::kNextDated, {cutoff});
    if (!next) return {};
    constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
    **mark = QuietRead{*before, cutoff, next->value_or(kNever - 1) + 1};
    return {};
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
