#include "storage/db/ai_recovery.h"

namespace tovu::storage::db::ai_recovery {

// Completed by the content work.
Result<bool> unclassified(Connection&, const domain::model::jobs::Job&) { return false; }

}  // namespace tovu::storage::db::ai_recovery
