// The written and read forms of the speech records: TOML tables, compact
// JSON text and JSON values, in the key order of the records.
#include <string>

#include "base/toml/document.h"
#include "domain/model/speech/openai.h"
#include "domain/model/speech/pronunciation.h"
#include "domain/model/speech/settings.h"

namespace tovu::domain::model::speech {

// TOML: keys in declaration order; optional texts and empty profile maps and
// rule lists are left out, every other key is always written.

void PronunciationRule::to_toml(toml::Table& table) const {
  table.set("word", word);
  table.set("pronunciation", pronunciation);
  table.set("scope", scope);
}

toml::Value PronunciationRule::to_toml_value() const {
  toml::Table table;
  to_toml(table);
  return toml::Value(std::move(table));
}

void PronunciationDictionary::to_toml(toml::Table& table) const {
  toml::Array entries;
  for (const std::string& entry : tone) entries.values.emplace_back(entry);
  table.set("tone", std::move(entries));
  if (!rules.empty()) {
    toml::TableArray tables;
    for (const PronunciationRule& rule : rules) rule.to_toml(tables.tables.emplace_back());
    table.set("rules", std::move(tables));
  }
}

void SpeechProfile::to_toml(toml::Table& table) const {
  table.set("voice_id", voice_id);
  table.set("speed", speed);
  table.set("pitch", pitch);
}

void OpenAiVoiceProfile::to_toml(toml::Table& table) const {
  table.set("voice_id", voice_id);
  table.set("speed", speed);
}

void OpenAiSpeechSettings::to_toml(toml::Table& table) const {
  table.set("base_url", base_url);
  table.set("model", model);
  table.set("reuse_summary_credentials", reuse_summary_credentials);
  table.set("instructions", instructions);
  if (credential_origin) table.set("credential_origin", *credential_origin);
  if (!profiles.empty()) {
    toml::Table& map = table.set_table("profiles");
    for (const auto& [language, profile] : profiles) profile.to_toml(map.set_table(language));
  }
}

void SpeechSettings::to_toml(toml::Table& table) const {
  table.set("provider", provider);
  if (original_endpoint) table.set("original_endpoint", *original_endpoint);
  table.set("base_url", base_url);
  table.set("model", model);
  table.set("voice_id", voice_id);
  table.set("speed", speed);
  table.set("pitch", pitch);
  table.set("volume", volume);
  pronunciation_dict.to_toml(table.set_table("pronunciation_dict"));
  if (!profiles.empty()) {
    toml::Table& map = table.set_table("profiles");
    for (const auto& [language, profile] : profiles) profile.to_toml(map.set_table(language));
  }
  openai.to_toml(table.set_table("openai"));
}

}  // namespace tovu::domain::model::speech
