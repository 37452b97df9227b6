// The reminder store: plans (reminder_plans), the batches that created them
// exactly once per batch id (reminder_batches) and the occurrences turned
// into jobs (reminder_occurrences).
#ifndef TOVU_STORAGE_DB_REMINDERS_H_
#define TOVU_STORAGE_DB_REMINDERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::reminders {
struct Batch;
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

inline constexpr std::size_t kMaxOpenPlans = 1000;

// The plans of `source_id` (of every source without one), by next_at with
// plans without one last, then by id; at most 1,000.
Result<std::vector<domain::reminders::Plan>> plans(Connection& connection,
                                                   const std::optional<std::string>& source_id);

// Creates the batch's plans for the source exactly once per (source,
// batch_id), inside the caller's transaction: the same batch again answers
// the plans it made; other contents under that id are refused
// ("IDEMPOTENCY_CONFLICT: 同一 batch_id 的内容已改变"). The source must be
// enabled ("来源已停用") and keep at most 1,000 open plans; each plan gets a
// new id and its first next_at, and is linked to the operation.
Result<std::vector<domain::reminders::Plan>> create_batch(Connection& connection, const std::string& source_id,
                                                          const domain::reminders::Batch& batch,
                                                          const std::string& fingerprint,
                                                          const std::optional<std::string>& operation_id,
                                                          std::int64_t now);

// "pause", "resume" or "cancel" of one plan (of `source_id` when given), at
// `now`, inside the caller's transaction; an action that changes nothing
// answers the plan unwritten. "Query returned no rows" for no such plan,
// "此计划不属于当前来源", "计划操作无效".
Result<domain::reminders::Plan> plan_action(Connection& connection, const std::string& plan_id,
                                            const std::string& action, const std::optional<std::string>& source_id,
                                            std::int64_t now);

// Replaces the plan's input against the revision the editor read.
Result<domain::reminders::Plan> update_plan(Connection& connection, const std::string& plan_id,
                                            const domain::reminders::PlanInput& input, std::uint64_t revision,
                                            const std::optional<std::string>& source_id, std::int64_t now,
                                            const std::optional<std::string>& operation_id);

// The plan of the id: kNoRows without a row, the reader's message for a
// row that does not read.
Result<domain::reminders::Plan> read_plan(Connection& connection, std::string_view plan_id);

// Writes the plan as given, its revision included (the edits raise it
// before they save; the due emission and cancel_source never do). The
// `source_id` column of an existing row is never rewritten.
Result<void> save(Connection& connection, const domain::reminders::Plan& plan);

// The deletion of a source, inside its transaction: every plan of the
// source becomes cancelled without a next_at, its revision kept.
Result<void> cancel_source(Connection& connection, std::string_view source_id);

// The source's open plans: not cancelled and with a next_at (paused ones
// count).
Result<std::uint32_t> active_plan_count(Connection& connection, std::string_view source_id);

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
