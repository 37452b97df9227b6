// The settings row of a new database: the default settings adjusted to the
// system language (when the system does not prefer Chinese: English output,
// no salutation and the English speech profile), in their persisted form as
// compact JSON text.
#ifndef TOVU_STORAGE_DB_SETTINGS_SEED_H_
#define TOVU_STORAGE_DB_SETTINGS_SEED_H_

#include <string>

#include "domain/model/settings/settings.h"

namespace tovu::storage::db {

domain::model::settings::Settings seed_settings_for(bool prefers_chinese);
std::string settings_seed_text(bool prefers_chinese);

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_SETTINGS_SEED_H_
