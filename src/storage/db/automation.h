// The automation store as the storage engine uses it: the dispatch queue
// (automation_dispatches, one row per event occurrence, rule and rule
// version, its rule and payload cleared once settled) and the write of a
// run's stored form.
#ifndef TOVU_STORAGE_DB_AUTOMATION_H_
#define TOVU_STORAGE_DB_AUTOMATION_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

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

// Hands the event to the automation rules that listen to the trigger,
// keyed by the event key so that one event is dispatched once; the payload
// is a JSON object. Completed by the automation work: until then it does
// what it does while no rule listens, nothing.
Result<void> publish(Connection& connection, std::string_view event_key, std::string_view trigger,
                     const std::optional<std::string>& source_id, const json::Value& payload);

}  // namespace tovu::storage::db::automation

#endif  // TOVU_STORAGE_DB_AUTOMATION_H_
