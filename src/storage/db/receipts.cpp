#include "storage/db/receipts.h"

#include "storage/db/connection.h"

namespace tovu::storage::db::receipts {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS receipt_tombstones(\n        job_id TEXT PRIMARY KEY,source_id "
      "TEXT NOT NULL,created_at INTEGER NOT NULL,state TEXT NOT NULL);");
}

Result<void> retire_missing(Connection& connection) {
  return connection.execute_batch(
      "INSERT OR IGNORE INTO receipt_tombstones SELECT "
      "r.job_id,r.source_id,MIN(r.created_at),'expired' FROM receipts r WHERE NOT EXISTS(SELECT 1 "
      "FROM jobs j WHERE j.id=r.job_id) AND NOT EXISTS(SELECT 1 FROM external_batches b WHERE "
      "b.id=r.job_id) GROUP BY r.job_id");
}

Result<std::optional<Receipt>> query_receipt(Connection& connection, std::string_view source_id,
                                             std::string_view key) {
  auto statement =
      Statement::prepare(connection, "SELECT fingerprint,job_id FROM receipts WHERE source_id=?1 AND key=?2");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({source_id, key}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::optional<Receipt>();
  auto fingerprint = statement->text(0);
  if (!fingerprint) return fail(std::move(fingerprint.error()));
  auto job_id = statement->text(1);
  if (!job_id) return fail(std::move(job_id.error()));
  return std::optional<Receipt>(Receipt{std::move(*fingerprint), std::move(*job_id)});
}

}  // namespace tovu::storage::db::receipts
