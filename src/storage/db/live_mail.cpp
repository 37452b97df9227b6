#include "storage/db/live_mail.h"

#include "storage/db/connection.h"

namespace tovu::storage::db::live_mail {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS live_mail_decisions(key TEXT PRIMARY KEY,state TEXT NOT "
      "NULL,created_at INTEGER NOT NULL,updated_at INTEGER NOT NULL);");
}

}  // namespace tovu::storage::db::live_mail
