// The reminder store: plans (reminder_plans), the batches that created them
// exactly once per batch id (reminder_batches) and the occurrences turned
// into jobs (reminder_occurrences).
#ifndef TOVU_STORAGE_DB_REMINDERS_H_
#define TOVU_STORAGE_DB_REMINDERS_H_

#include <cstdint>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::reminders {
struct PlanInput;
}  // namespace tovu::domain::reminders

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::reminders {

// Schema step: creates the three reminder tables when missing.
Result<void> migrate(Connection& connection);

// The preview of submitted plans: per plan {"plan": its JSON value,
// "next_at": its next occurrence after `now` that its end allows, or null};
// the first failing plan fails the whole list.
Result<std::vector<json::Value>> previews(const std::vector<domain::reminders::PlanInput>& plans,
                                          std::int64_t now);

}  // namespace tovu::storage::db::reminders

#endif  // TOVU_STORAGE_DB_REMINDERS_H_
