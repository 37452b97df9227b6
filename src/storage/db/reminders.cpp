#include "storage/db/reminders.h"

#include "domain/record/record.h"
#include "domain/reminders/plan.h"
#include "domain/reminders/records.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::reminders {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS reminder_plans(id TEXT PRIMARY KEY,source_id TEXT NOT NULL,data "
      "TEXT NOT NULL);CREATE TABLE IF NOT EXISTS reminder_batches(source_id TEXT NOT NULL,batch_id "
      "TEXT NOT NULL,fingerprint TEXT NOT NULL,plan_ids TEXT NOT NULL,PRIMARY "
      "KEY(source_id,batch_id));CREATE TABLE IF NOT EXISTS reminder_occurrences(job_id TEXT "
      "PRIMARY KEY,plan_id TEXT NOT NULL,ordinal INTEGER NOT NULL,scheduled_at INTEGER NOT "
      "NULL,UNIQUE(plan_id,ordinal));");
}

Result<std::vector<json::Value>> previews(const std::vector<domain::reminders::PlanInput>& plans,
                                          std::int64_t now) {
  std::vector<json::Value> entries;
  entries.reserve(plans.size());
  for (const auto& plan : plans) {
    auto next = plan.next(now, 0);
    if (!next) return fail(std::move(next.error()));
    json::Value entry = json::Value::object();
    entry["plan"] = domain::record::to_value(plan, domain::reminders::plan_input_table());
    entry["next_at"] = *next ? json::Value(**next) : json::Value(nullptr);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace tovu::storage::db::reminders
