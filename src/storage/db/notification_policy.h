// The notification policy as the source store meets it: a notification
// source whose policy changed brings its open jobs in line.
#ifndef TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
#define TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_

#include <optional>

#include "base/error.h"

namespace tovu::domain::model::jobs {
struct Source;
}  // namespace tovu::domain::model::jobs

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::notification_policy {

// For a notification source stored before whose policy changed, rewrites or
// cancels its open jobs to follow the new policy; nothing otherwise. Inside
// the caller's transaction.
// Completed by the notification store work (no open job on empty tables).
Result<void> reconcile(Connection& connection,
                       const std::optional<domain::model::jobs::Source>& stored,
                       const domain::model::jobs::Source& saved);

}  // namespace tovu::storage::db::notification_policy

#endif  // TOVU_STORAGE_DB_NOTIFICATION_POLICY_H_
