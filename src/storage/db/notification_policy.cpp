#include "storage/db/notification_policy.h"

#include "domain/model/jobs/source.h"

namespace tovu::storage::db::notification_policy {

// Completed by the notification store work.
Result<void> reconcile(Connection&, const std::optional<domain::model::jobs::Source>&,
                       const domain::model::jobs::Source&) {
  return {};
}

}  // namespace tovu::storage::db::notification_policy
