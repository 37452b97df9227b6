#include "storage/db/retention.h"

#include <string>
#include <utility>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/search.h"

namespace tovu::storage::db::retention {

namespace {

constexpr std::int64_t kIncremental = 2;

// Row reader of the mode: the first column of the single row.
Result<std::int64_t> query_auto_vacuum(Statement& statement) {
  if (auto none = statement.expect_parameters(0); !none) return fail(std::move(none.error()));
  auto row = statement.step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  return statement.integer(0);
}

// Everything the clearing removes or resets, in order: a failure of any
// statement rolls all of it back.
constexpr std::string_view kClearBatch =
    "DELETE FROM mail_language_cache;"
    "DELETE FROM external_batches;"
    "DELETE FROM mail_visibility;"
    "DELETE FROM mail_review_scope_delivery;"
    "DELETE FROM mail_review_members;"
    "DELETE FROM mail_reviews;"
    "UPDATE mail_ledger SET "
    "message_json=NULL,header_json=NULL,body_state='expired',body_error=NULL,"
    "analysis_json=NULL,error=NULL,claimed_run=NULL,reminded_at=NULL,analysis_state=CASE WHEN "
    "analysis_state='done' THEN 'expired' ELSE 'pending' END;"
    "DELETE FROM briefing_members;"
    "DELETE FROM events WHERE NOT EXISTS(SELECT 1 FROM jobs j,json_each(j.data,'$.event_ids') ids "
    "WHERE ids.value=events.id AND json_extract(j.data,'$.kind')='reminder');"
    "DELETE FROM jobs WHERE json_extract(data,'$.kind')!='reminder';"
    "UPDATE control_operations SET state='cancelled' WHERE principal='automation' AND "
    "state='accepted';"
    "UPDATE automation_dispatches SET rule_json=NULL,payload_json=NULL;"
    "DELETE FROM automation_runs;"
    "DELETE FROM meta WHERE key IN ('backlog_pending','backlog_episode');";

Result<void> clear(Connection& connection) {
  // The tombstones come first, so every receipted job is covered, reminders
  // included.
  if (auto tombstones = connection.execute_batch(
          "INSERT OR IGNORE INTO receipt_tombstones SELECT job_id,source_id,MIN(created_at),"
          "'cancelled' FROM receipts GROUP BY job_id");
      !tombstones) {
    return tombstones;
  }
  if (auto activity = connection.execute_batch("DELETE FROM agent_activity"); !activity) {
    return activity;
  }
  if (auto cleared = connection.execute_batch(kClearBatch); !cleared) return cleared;
  return search::prune_orphans(connection);
}

// Gives freed pages back: a few per clearing in incremental mode, else one
// rebuild that switches the file to incremental mode. Not reported.
void reclaim_space(Connection& connection) {
  const auto mode = auto_vacuum_mode(connection);
  if (mode && *mode == kIncremental) {
    (void)connection.execute_batch("PRAGMA incremental_vacuum(64);");
  } else {
    (void)connection.execute_batch("PRAGMA auto_vacuum=INCREMENTAL; VACUUM;");
  }
}

}  // namespace

Result<std::int64_t> auto_vacuum_mode(Connection& connection) {
  auto statement = Statement::prepare(connection, "PRAGMA auto_vacuum");
  if (!statement) return fail(std::move(statement.error()));
  return query_auto_vacuum(*statement);
}

}  // namespace tovu::storage::db::retention

namespace tovu::storage::db {

boost::asio::awaitable<Result<void>> Database::clear_history() const {
  auto work = [](Connection& connection) -> Result<void> {
    if (auto cleared = transaction(connection, [&] { return retention::clear(connection); });
        !cleared) {
      return cleared;
    }
    retention::reclaim_space(connection);
    return {};
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
