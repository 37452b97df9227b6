// The notification policy over stored jobs, as the job and source stores
// use it: the events behind a job in time order, a merged notification job
// put back into that order, the open jobs of a notification source brought
// in line with a changed policy, and whether a job's text may go to the AI
// service at all.
#ifndef TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
#define TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_

#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"

namespace tovu::domain::model::jobs {
struct Job;
struct Source;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::notification_policy {

inline constexpr std::string_view kOriginalsIncomplete = "通知原始记录不完整，暂不合并";

// The stored events named by the job's `event_ids` (an id without a row or
// with NULL data is passed over), sorted by `created_at` with a stable sort.
// A row that does not read fails the whole call.
Result<std::vector<domain::model::jobs::EventRecord>> events(Connection& connection,
                                                             const domain::model::jobs::Job& job);

// Puts the job's `event_ids` into the order of `events` and rebuilds its
// `original_text` as their bodies joined by an empty line; kOriginalsIncomplete
// (the job unchanged) when an event is missing. Nothing is written.
Result<void> order_originals(Connection& connection, domain::model::jobs::Job& job);

// True when the job holds an event of a notification source that no longer
// exists, or when its own source, the source of one of its events or the
// source of the job it replays is a notification source that announces the
// sender only: such a job's body never goes to the AI service. A stored
// sender-only source that does not read fails the question. Reads only.
Result<bool> has_private(Connection& connection, const domain::model::jobs::Job& job);

// For a notification source stored before whose policy changed, rewrites or
// cancels its open jobs to follow the new policy; nothing otherwise. Inside
// the caller's transaction.
// Completed by the notification store work: until then it does what it does
// while the source has no open job, nothing.
Result<void> reconcile(Connection& connection,
                       const std::optional<domain::model::jobs::Source>& stored,
                       const domain::model::jobs::Source& saved);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
