// The notification policy over stored jobs, as the job store uses it.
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

// True when the job involves a notification source set to announce the
// sender only, or notification events whose source no longer exists. Reads
// only. Completed by the job store work: until then it answers what it
// answers while no notification source or event is stored, false.
Result<bool> has_private(Connection& connection, const domain::model::jobs::Job& job);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
