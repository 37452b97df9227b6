#include "storage/db/briefings.h"

namespace tovu::storage::db::briefings {

// Completed by the briefing work.
Result<void> after_job_edit(Connection&, const domain::model::jobs::Job&) { return {}; }

}  // namespace tovu::storage::db::briefings
