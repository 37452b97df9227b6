#include "storage/db/notification_policy.h"

namespace tovu::storage::db::notification_policy {

// Completed by the job store work.
Result<bool> has_private(Connection&, const domain::model::jobs::Job&) { return false; }

}  // namespace tovu::storage::db::notification_policy
