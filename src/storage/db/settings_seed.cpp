#include "storage/db/settings_seed.h"

namespace tovu::storage::db {

Result<std::optional<std::string>> settings_seed_text(bool /*prefers_chinese*/) {
  // TODO(lead): build from domain::model::settings::Settings once it lands.
  return std::optional<std::string>();
}

}  // namespace tovu::storage::db
