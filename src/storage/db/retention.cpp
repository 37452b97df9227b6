/*
 * Clears the stored message history on request and keeps track of the job and batch ids whose rows
 * were deleted. Delete triggers made by the schema step fill gone_jobs; the clearing deletes the
 * rows, prunes the search index and then empties that table, all in one transaction. Freed pages
 * are given back after the commit, because SQLite refuses VACUUM inside a transaction.
 */
#include "storage/db/retention.h"

#include <string>
#include <utility>

#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/search.h"

namespace tovu::storage::db::retention {

Result<void> migrate(Connection& connection) {
  // Asked before the batch below creates the table: asked afterwards, the answer would be yes on
  // every run and an older store's leftovers would not be collected.
  auto existed = query_bool(connection, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE name='gone_jobs')", {});
  if (!existed) return fail(std::move(existed.error()));
  // Both triggers use OR IGNORE because a job and an external batch can share an id: deleting both
  // leaves one row instead of failing the second delete on the primary key.
  if (auto made = connection.execute_batch(
          "CREATE INDEX IF NOT EXISTS events_created ON events(created_at);"
          "CREATE INDEX IF NOT EXISTS receipts_job ON receipts(job_id);"
          "CREATE TABLE IF NOT EXISTS gone_jobs(id TEXT PRIMARY KEY) WITHOUT ROWID;"
          "CREATE TRIGGER IF NOT EXISTS gone_jobs_job AFTER DELETE ON jobs BEGIN "
          "INSERT OR IGNORE INTO gone_jobs(id) VALUES(OLD.id); END;"
          "CREATE TRIGGER IF NOT EXISTS gone_jobs_batch AFTER DELETE ON external_batches BEGIN "
          "INSERT OR IGNORE INTO gone_jobs(id) VALUES(OLD.id); END;");
      !made) {
    return made;
  }
  if (existed->value_or(false)) return {};
  // An id named by three receipts is added once, and not at all while a job, an external batch or
  // a tombstone still has it.
  if (auto receipted = connection.execute_batch(
          "INSERT OR IGNORE INTO gone_jobs(id) SELECT DISTINCT r.job_id FROM receipts r WHERE NOT EXISTS(SELECT 1 "
          "FROM jobs j WHERE j.id=r.job_id) AND NOT EXISTS(SELECT 1 FROM external_batches b WHERE b.id=r.job_id) "
          "AND NOT EXISTS(SELECT 1 FROM receipt_tombstones t WHERE t.job_id=r.job_id)");
      !receipted) {
    return receipted;
  }
  // A statement that names a missing table fails to prepare, so a store without the index markers
  // stops here with success.
  auto indexed = query_bool(connection, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE name='jobs_fts_indexed')", {});
  if (!indexed) return fail(std::move(indexed.error()));
  if (!indexed->value_or(false)) return {};
  return connection.execute_batch(
      "INSERT OR IGNORE INTO gone_jobs(id) SELECT i.job_id FROM jobs_fts_indexed i WHERE NOT EXISTS(SELECT 1 FROM "
      "jobs j WHERE j.id=i.job_id)");
}

// There is no WHERE, so ids not yet settled are dropped too; callers run this last, in the
// transaction that settled them.
Result<void> forget_gone(Connection& connection) { return connection.execute_batch("DELETE FROM gone_jobs"); }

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
    "DELETE FROM meta WHERE key IN ('backlog_pending','backlog_episode','backlog_timeline');";

// Runs inside the caller's transaction. A job with receipts at times 500 and 300 gets one
// tombstone dated 300, and OR IGNORE leaves a tombstone that already exists as it was.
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
  // The deletes on jobs and external_batches fire the triggers, so gone_jobs is filled here for
  // the pruning that follows.
  if (auto cleared = connection.execute_batch(kClearBatch); !cleared) return cleared;
  if (auto pruned = search::prune_orphans(connection); !pruned) return pruned;
  return forget_gone(connection);
}

// Gives freed pages back: a few per clearing in incremental mode, else one
// rebuild that switches the file to incremental mode. Not reported.
void reclaim_space(Connection& connection) {
  const auto mode = auto_vacuum_mode(connection);
  // A failed read of the mode takes the else branch, as modes 0 and 1 do. There the VACUUM is
  // needed for a change from mode 0 to take effect.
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
    // A failed clearing returns its error before any space is reclaimed.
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
