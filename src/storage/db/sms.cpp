#include "storage/db/sms.h"

#include "storage/db/connection.h"

namespace tovu::storage::db::sms {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS sms_claims(key TEXT PRIMARY KEY,state TEXT NOT NULL,created_at "
      "INTEGER NOT NULL);");
}

}  // namespace tovu::storage::db::sms
