// The notification policy over stored jobs: which sender-only notification
// sources (sources that announce who sent a notification and never its
// body) a job involves, through its own source, the sources of its events
// or the source of the job it replays, and whether the job may be announced
// in its present form. Everything here runs inside the caller's storage
// call and reads only.
#ifndef TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
#define TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_

#include <vector>

#include "base/error.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/source.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::notification_policy {

// One of the job's events is a notification whose source row is gone.
Result<bool> has_orphaned_events(Connection& connection, const domain::model::jobs::Job& job);

// The sender-only sources the job involves, in row order.
Result<std::vector<domain::model::jobs::Source>> sender_only_sources(
    Connection& connection, const domain::model::jobs::Job& job);

// The stored events named by the job's event_ids (missing ones skipped), in
// time order, equal times in list order.
Result<std::vector<domain::model::jobs::EventRecord>> events(Connection& connection,
                                                             const domain::model::jobs::Job& job);

// Whether the job may be announced as it stands: never with an orphaned
// notification event or with two sender-only sources; with one only as
// that source's sender announcement of exactly the job's events.
Result<bool> allowed(Connection& connection, const domain::model::jobs::Job& job);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
