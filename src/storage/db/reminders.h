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
struct Plan;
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

// Writes a stored plan back to its row, one revision later.
Result<void> save(Connection& connection, domain::reminders::Plan& plan);

// The delivery pass's reminder step, inside its transaction: each due plan
// (at most 100, `next_at` <= now, of an enabled source) whose previous
// occurrence no longer waits for the user becomes a queued "reminder" job
// and an occurrence; a plan whose occurrence still waits only moves on, and
// a plan past its end date stops. A row that does not read as a plan is
// passed over; a plan whose next time or end cannot be computed is saved
// paused and logged, so one bad plan never stops the others. Answers the
// number of jobs made.
Result<std::size_t> emit_due_reminders(Connection& connection, std::int64_t now);

}  // namespace tovu::storage::db::reminders

#endif  // TOVU_STORAGE_DB_REMINDERS_H_
