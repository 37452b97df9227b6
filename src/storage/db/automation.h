// The automation store as the storage engine uses it: the dispatch queue
// (automation_dispatches, one row per event occurrence, rule and rule
// version, its rule and payload cleared once settled) and the write of a
// run's stored form.
#ifndef TOVU_STORAGE_DB_AUTOMATION_H_
#define TOVU_STORAGE_DB_AUTOMATION_H_

#include <optional>
#include <string>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct AutomationRun;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::automation {

// Schema step: creates automation_dispatches when missing.
Result<void> migrate(Connection& connection);

// Rewrites the run's row with its stored form; a run without a row writes
// nothing and succeeds.
Result<void> save_run(Connection& connection, const domain::model::jobs::AutomationRun& run);

// Cancels the dispatches of the rule and/or the source that were accepted
// and have not started: their operations become "cancelled", their stored
// rule and payload are cleared. Inside the caller's transaction.
// Completed by the automation store work (nothing to cancel on empty tables).
Result<void> cancel_pending(Connection& connection, const std::optional<std::string>& rule_id,
                            const std::optional<std::string>& source_id);

}  // namespace tovu::storage::db::automation

#endif  // TOVU_STORAGE_DB_AUTOMATION_H_
