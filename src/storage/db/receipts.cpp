#include "storage/db/receipts.h"

#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::receipts {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS receipt_tombstones(\n        job_id TEXT PRIMARY KEY,source_id "
      "TEXT NOT NULL,created_at INTEGER NOT NULL,state TEXT NOT NULL);");
}

// Works only on ids listed in gone_jobs, and passes over an id that still exists as a job or an
// external batch. An existing tombstone is kept, so running it again changes nothing for that job.
Result<void> retire_missing(Connection& connection) {
  // One row comes out per job. Beside MIN, SQLite takes the bare source_id from the row with the
  // minimum: receipts at 500 and 300 give 300 and the source of that receipt.
  return connection.execute_batch(
      "INSERT OR IGNORE INTO receipt_tombstones SELECT "
      "r.job_id,r.source_id,MIN(r.created_at),'expired' FROM gone_jobs g JOIN receipts r ON r.job_id=g.id "
      "WHERE NOT EXISTS(SELECT 1 FROM jobs j WHERE j.id=r.job_id) AND NOT EXISTS(SELECT 1 FROM "
      "external_batches b WHERE b.id=r.job_id) GROUP BY r.job_id");
}

Result<std::optional<Receipt>> query_receipt(Connection& connection, std::string_view source_id,
                                             std::string_view key) {
  auto statement =
      Statement::prepare(connection, "SELECT fingerprint,job_id FROM receipts WHERE source_id=?1 AND key=?2");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({source_id, key}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  // No receipt is an ordinary answer here, an empty optional, whereas tombstone_for_job fails with
  // kNoRows when it finds nothing.
  if (!*row) return std::optional<Receipt>();
  auto fingerprint = statement->text(0);
  if (!fingerprint) return fail(std::move(fingerprint.error()));
  auto job_id = statement->text(1);
  if (!job_id) return fail(std::move(job_id.error()));
  return std::optional<Receipt>(Receipt{std::move(*fingerprint), std::move(*job_id)});
}

Result<domain::model::jobs::Job> tombstone_for_job(Connection& connection, std::string_view job_id) {
  auto statement = prepare_bound(
      connection, "SELECT source_id,created_at,state FROM receipt_tombstones WHERE job_id=?1",
      {job_id});
  if (!statement) return fail(std::move(statement.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return fail(std::string(kNoRows));
  auto source_id = statement->text(0);
  if (!source_id) return fail(std::move(source_id.error()));
  auto created_at = statement->integer(1);
  if (!created_at) return fail(std::move(created_at.error()));
  auto state = statement->text(2);
  if (!state) return fail(std::move(state.error()));
  // Exists only in memory; nothing is written. The tombstone holds a single time, so it serves as
  // both created_at and updated_at, and its state, such as 'expired', becomes the status.
  domain::model::jobs::Job job;
  job.id = std::string(job_id);
  job.source_id = std::move(*source_id);
  job.kind = "receipt";
  job.status = std::move(*state);
  job.priority = "normal";
  job.sensitivity = "normal";
  job.created_at = *created_at;
  job.updated_at = *created_at;
  job.deleted = true;
  job.handled = true;
  return job;
}

}  // namespace tovu::storage::db::receipts
