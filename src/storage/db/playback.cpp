#include "storage/db/playback.h"

#include "storage/db/connection.h"

namespace tovu::storage::db::playback {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS playback_runs(run_id TEXT PRIMARY KEY,job_id TEXT NOT NULL "
      "REFERENCES jobs(id) ON DELETE CASCADE,executor_id TEXT NOT NULL,text_key TEXT NOT "
      "NULL,requested_at INTEGER NOT NULL,completed_at INTEGER,finished_at INTEGER);CREATE INDEX "
      "IF NOT EXISTS playback_runs_owner ON playback_runs(job_id,completed_at);CREATE TABLE IF NOT "
      "EXISTS playback_baselines(job_id TEXT PRIMARY KEY REFERENCES jobs(id) ON DELETE "
      "CASCADE,earlier_unknown INTEGER NOT NULL);");
}

Result<bool> has_completed_run(Connection& connection, std::string_view job_id) {
  auto exists = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM playback_runs WHERE job_id=?1 AND completed_at IS NOT NULL)",
      {job_id});
  if (!exists) return fail(std::move(exists.error()));
  return exists->value_or(false);
}

// Completed by the playback work.
Result<domain::model::jobs::PlaybackHistory> history(Connection&, std::string_view) {
  return domain::model::jobs::PlaybackHistory{};
}

Result<std::optional<std::int64_t>> run_completed_at(Connection& connection,
                                                     std::string_view run_id,
                                                     std::string_view executor_id) {
  return query_nullable_integer(
      connection,
      "SELECT completed_at FROM playback_runs WHERE run_id=?1 AND executor_id=?2 AND completed_at "
      "IS NOT NULL",
      {run_id, executor_id});
}

}  // namespace tovu::storage::db::playback
