// The notification policy over stored jobs, as the stores use it: the
// events behind a job in time order, a merged notification job put back
// into that order, the open jobs of a notification source brought in line
// with a changed policy, the sender-only notification sources (sources that
// announce who sent a notification and never its body) a job involves,
// through its own source, the sources of its events or the source of the
// job it replays, and whether the job may be announced in its present form.
#ifndef TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
#define TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_

#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/source.h"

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

// One of the job's events is a notification whose source row is gone.
Result<bool> has_orphaned_events(Connection& connection, const domain::model::jobs::Job& job);

// The sender-only sources the job involves, in row order.
Result<std::vector<domain::model::jobs::Source>> sender_only_sources(
    Connection& connection, const domain::model::jobs::Job& job);

// Whether the job may be announced as it stands: never with an orphaned
// notification event; a return timeline (or a replay of one) while its
// timeline text is current; otherwise never with two sender-only sources,
// with one only as that source's sender announcement of exactly the job's
// events.
Result<bool> allowed(Connection& connection, const domain::model::jobs::Job& job);

// Whether the job's text must never go to the AI service: it has an
// orphaned notification event or involves a sender-only source (its own,
// one of its events' or the replayed job's). Reads only.
Result<bool> has_private(Connection& connection, const domain::model::jobs::Job& job);

// For a notification source stored before whose policy changed: when it is
// now sender-only, the open jobs of other sources that carry its events
// (timeline briefings aside) are cancelled; its own open jobs that are not
// handled, deleted or archived go back to "pending_summary" with their
// summary, content and speech reset. Cached audio of every changed job goes.
// Nothing otherwise. Inside the caller's transaction.
Result<void> reconcile(Connection& connection,
                       const std::optional<domain::model::jobs::Source>& stored,
                       const domain::model::jobs::Source& saved);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
