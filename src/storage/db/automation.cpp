#include "storage/db/automation.h"

#include "domain/model/jobs/automation.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::automation {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS automation_dispatches(id TEXT PRIMARY KEY,event_id TEXT NOT "
      "NULL,rule_id TEXT NOT NULL,rule_version TEXT NOT NULL,rule_json TEXT,payload_json "
      "TEXT,UNIQUE(event_id,rule_id,rule_version));");
}

Result<void> save_run(Connection& connection, const domain::model::jobs::AutomationRun& run) {
  return execute(connection, "UPDATE automation_runs SET data=?2 WHERE id=?1",
                 {run.id, run.write_json()});
}

// Completed by the automation store work.
Result<void> cancel_pending(Connection&, const std::optional<std::string>&,
                            const std::optional<std::string>&) {
  return {};
}

// Completed by the automation work.
Result<void> publish(Connection&, std::string_view, std::string_view,
                     const std::optional<std::string>&, const json::Value&) {
  return {};
}

}  // namespace tovu::storage::db::automation
