#include "storage/db/briefings.h"

namespace tovu::storage::db::briefings {

// Completed by the briefing store work.
Result<void> invalidate_source(Connection&, std::string_view) { return {}; }

}  // namespace tovu::storage::db::briefings
