#include "storage/db/mail_drafts.h"

#include <string_view>

#include "storage/db/connection.h"

namespace tovu::storage::db::mail_drafts {

namespace {

Result<void> add_flag(Connection& connection, std::string_view exists_sql,
                      std::string_view alter_sql) {
  auto exists = query_bool(connection, exists_sql);
  if (!exists) return fail(std::move(exists.error()));
  if (exists->value_or(false)) return {};
  return connection.execute_batch(alter_sql);
}

}  // namespace

Result<void> migrate(Connection& connection) {
  if (auto tables = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_setup_attempts(sequence INTEGER PRIMARY KEY "
          "AUTOINCREMENT,id TEXT NOT NULL UNIQUE,source_id TEXT NOT NULL,variable TEXT NOT "
          "NULL,state TEXT NOT NULL,operation_id TEXT,created_at INTEGER NOT NULL,published INTEGER "
          "NOT NULL DEFAULT 0,discarded INTEGER NOT NULL DEFAULT 0);"
          "CREATE INDEX IF NOT EXISTS mail_setup_source ON mail_setup_attempts(source_id,sequence);"
          "CREATE TABLE IF NOT EXISTS mail_owned_credentials(name TEXT PRIMARY KEY,variable TEXT NOT "
          "NULL UNIQUE,source_id TEXT NOT NULL,fingerprint TEXT NOT NULL,state TEXT NOT "
          "NULL,created_at INTEGER NOT NULL);");
      !tables) {
    return tables;
  }
  if (auto published = add_flag(
          connection,
          "SELECT EXISTS(SELECT 1 FROM pragma_table_info('mail_setup_attempts') WHERE "
          "name='published')",
          "ALTER TABLE mail_setup_attempts ADD COLUMN published INTEGER NOT NULL DEFAULT 0");
      !published) {
    return published;
  }
  return add_flag(connection,
                  "SELECT EXISTS(SELECT 1 FROM pragma_table_info('mail_setup_attempts') WHERE "
                  "name='discarded')",
                  "ALTER TABLE mail_setup_attempts ADD COLUMN discarded INTEGER NOT NULL DEFAULT 0");
}

// Completed by the mail store work.
Result<void> remember_active(Connection&, const config_file::ConfigFiles&,
                             const domain::model::jobs::Source&) {
  return {};
}

}  // namespace tovu::storage::db::mail_drafts
