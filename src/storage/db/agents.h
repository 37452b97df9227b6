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
#ifndef TOVU_STORAGE_DB_AGENTS_H_
#define TOVU_STORAGE_DB_AGENTS_H_

#include <array>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::storage::db {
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

}  // namespace tovu::storage::db::agents

#endif  // TOVU_STORAGE_DB_AGENTS_H_
