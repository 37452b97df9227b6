/*
 * Starts from the default settings and overrides three of them unless Chinese is preferred; the
 * text form serializes the persisted value of that same object.
 */
#include "storage/db/settings_seed.h"

#include "base/json/write.h"

namespace tovu::storage::db {

domain::model::settings::Settings seed_settings_for(bool prefers_chinese) {
  domain::model::settings::Settings settings;
  // The defaults already serve the Chinese case.
  if (!prefers_chinese) {
    settings.output_language = "en";
    settings.salutation.clear();
    settings.speech.apply_language_profile("en");
  }
  return settings;
}

std::string settings_seed_text(bool prefers_chinese) {
  return json::write_compact(seed_settings_for(prefers_chinese).persisted_value());
}

}  // namespace tovu::storage::db
