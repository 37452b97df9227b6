#include "storage/db/content.h"

#include "storage/db/connection.h"

namespace tovu::storage::db::content {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS content_steps(job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE "
      "CASCADE,input_key TEXT NOT NULL,step TEXT NOT NULL,data TEXT NOT NULL,PRIMARY "
      "KEY(job_id,input_key,step));"
      "CREATE TABLE IF NOT EXISTS speech_audio(job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE "
      "CASCADE,part_key TEXT NOT NULL,audio BLOB NOT NULL,PRIMARY KEY(job_id,part_key));");
}

}  // namespace tovu::storage::db::content
