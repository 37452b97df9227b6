#include "storage/db/reading.h"

#include "storage/db/connection.h"

namespace tovu::storage::db::reading {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS reading_steps(job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE "
      "CASCADE,derived_key TEXT NOT NULL,step INTEGER NOT NULL,data TEXT NOT NULL,PRIMARY "
      "KEY(job_id,derived_key,step));");
}

}  // namespace tovu::storage::db::reading
