#include "storage/db/revisions.h"

#include "storage/db/connection.h"

namespace tovu::storage::db::revisions {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS configuration_revisions(kind TEXT NOT NULL,id TEXT NOT "
      "NULL,revision INTEGER NOT NULL,PRIMARY KEY(kind,id));"
      "CREATE TABLE IF NOT EXISTS configuration_fingerprints(kind TEXT NOT NULL,id TEXT NOT "
      "NULL,fingerprint TEXT NOT NULL,PRIMARY KEY(kind,id));"
      "INSERT OR IGNORE INTO configuration_revisions SELECT "
      "'source',id,COALESCE(json_extract(data,'$.revision'),0) FROM sources;"
      "INSERT OR IGNORE INTO configuration_revisions SELECT "
      "'automation_rule',id,COALESCE(json_extract(data,'$.revision'),0) FROM automations;");
}

}  // namespace tovu::storage::db::revisions
