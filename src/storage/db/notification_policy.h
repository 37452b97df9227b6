// The notification policy as the stores apply it to jobs: whether a job's
// text may go to the AI service at all.
#ifndef TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
#define TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Job;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::notification_policy {

// True when the job holds an event of a notification source that no longer
// exists, or when its own source, the source of one of its events or the
// source of the job it replays is a notification source that announces the
// sender only: such a job's body never goes to the AI service. Reads only.
Result<bool> has_private(Connection& connection, const domain::model::jobs::Job& job);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
