#include "domain/model/settings/settings.h"

#include "domain/model/settings/format.h"

namespace tovu::domain::model::settings {

std::optional<std::size_t> Settings::field_from_name(std::string_view key) {
  // Every field of the table is read, so its position is the key's.
  const int position = settings_table().find(key);
  if (position < 0) return std::nullopt;
  return static_cast<std::size_t>(position);
}

json::Value Settings::persisted_value() const {
  // The stored value always holds the voice profiles of both output
  // languages; the record passed in is not changed.
  Settings copy = *this;
  copy.speech.ensure_profiles(copy.output_language);
  json::Value value = copy.to_json_value();
  if (json::Value* speech = value.find("speech"); speech != nullptr) {
    copy.speech.round_stored_numbers(*speech);
  }
  return value;
}

json::Value Settings::api_value() const {
  json::Value value = persisted_value();
  // The calendar subscription address never leaves the service this way.
  if (json::Object* entries = value.as_object(); entries != nullptr) {
    entries->erase("calendar_ics_url");
  }
  return value;
}

}  // namespace tovu::domain::model::settings
