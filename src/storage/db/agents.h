// The agent activity store (agent_activity: one row per stored coding-agent
// signal, with its session, turn, time, pending/closed/dismissed flags and
// announcement job; the table is made by the schema's agent batch) as the
// status snapshot reads it.
//
// `activity_json` turns one row of the activity query into the object that
// clients show. The storage call Database::agent_activity_lists
// (database.h, section agents.cpp) answers the two lists of the snapshot:
// the recent list (pending rows, and the latest row of each session from the
// last 24 hours, none dismissed; at most 100) and the check list (the
// latest row of each check key).
//
// Database::agent_focus_terminal answers the terminal of an activity the
// user has not dismissed, and Database::agent_return_counts the counts of
// an absence that the snapshot shows as agent_return.
//
// The receive transaction of the control server calls `retire_previous`
// (a new signal closes the earlier turns it ends and retires the earlier
// pending rows it answers) and `local_ui_source` inside its own
// transaction. `retire` takes one pending row out of the pending state and
// cancels its open announcement job; Database::agent_dismiss runs it as the
// user's dismissal in a transaction of its own.
#ifndef TOVU_STORAGE_DB_AGENTS_H_
#define TOVU_STORAGE_DB_AGENTS_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::agent {
struct Signal;
}  // namespace tovu::domain::agent

namespace tovu::storage::db {
class Connection;
class Statement;
}  // namespace tovu::storage::db

namespace tovu::storage::db::agents {

// The groups of the check list, in order: a signal's kind for "test" and
// "report", else its client.
inline constexpr std::array<std::string_view, 8> kCheckKeys = {
    "test", "report", "claude", "codex", "cursor", "open_code", "gemini", "copilot"};

// The two lists of the status snapshot.
struct ActivityLists {
  std::vector<json::Value> recent;
  std::vector<json::Value> checks;
};

// The object of the current row of the activity query (columns a.id,
// a.data, a.pending, a.job_id, j.status, the job's delivery_mode and
// wait_reason, whether it has an error); a `data` that is no Signal fails.
// (Also named activity_view.)
Result<json::Value> activity_json(Statement& row);

// Before the row of `signal` is inserted: "started" closes the open rows of
// the session's other turns and "ended" those of every turn (rows without a
// turn stay as they are); "started", "ended", "answered", "finished",
// "cancelled" and "failed" retire the pending rows they answer ("ended"
// keeps "failed" rows pending). Nothing later than the signal is touched.
// The ids of the jobs it cancelled, in the order of retiring.
Result<std::vector<std::string>> retire_previous(Connection& connection, const domain::agent::Signal& signal,
                                                 std::string_view session_key);

// A pending row stops being pending (and is dismissed when `dismissed`);
// its job, unless already final, is cancelled and its id answered. A row
// that is not pending is left as it is and answers none.
Result<std::optional<std::string>> retire(Connection& connection, std::string_view id, bool dismissed);

// The failure of focusing an activity whose signal names no terminal.
inline constexpr std::string_view kSessionUnavailable = "Session is unavailable";

// The `data` of the source "local-ui"; kNoRows without it.
Result<std::string> local_ui_source(Connection& connection);

}  // namespace tovu::storage::db::agents

#endif  // TOVU_STORAGE_DB_AGENTS_H_
