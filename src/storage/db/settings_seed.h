// The settings row of a new database: the default settings adjusted to the
// system language (English output, no salutation and the English speech
// profile when the system does not prefer Chinese), in their persisted form
// as compact JSON text.
#ifndef TOVU_STORAGE_DB_SETTINGS_SEED_H_
#define TOVU_STORAGE_DB_SETTINGS_SEED_H_

#include <optional>
#include <string>

#include "base/error.h"

namespace tovu::storage::db {

// No value while the settings record cannot be built here.
Result<std::optional<std::string>> settings_seed_text(bool prefers_chinese);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_SETTINGS_SEED_H_
