// The written and read forms of the speech records: TOML tables, compact
// JSON text and JSON values, in the key order of the records.
#include "domain/model/speech/format.h"

#include <cmath>
#include <string>

#include "base/toml/document.h"
#include "domain/record/record.h"

namespace tovu::domain::model::speech {

namespace {

// Every speech record reads "as a whole": a missing key keeps the value of
// the default record unless the field names another default.
constexpr record::Options kWhole{record::Defaults::whole, record::Overlong::fewer_elements};

}  // namespace

const record::Table<PronunciationRule>& pronunciation_rule_table() {
  static const record::Table<PronunciationRule> table{
      "PronunciationRule",
      record::Unknown::skip,
      {record::defaulted("word", &PronunciationRule::word),
       record::defaulted("pronunciation", &PronunciationRule::pronunciation),
       record::defaulted("scope", &PronunciationRule::scope)},
      kWhole};
  return table;
}

const record::Table<PronunciationDictionary>& pronunciation_dictionary_table() {
  static const record::Table<PronunciationDictionary> table{
      "PronunciationDictionary",
      record::Unknown::skip,
      {record::defaulted("tone", &PronunciationDictionary::tone),
       record::defaulted("rules", &PronunciationDictionary::rules,
                         record::list_of(pronunciation_rule_table()))
           .left_out_when_absent()},
      kWhole};
  return table;
}

const record::Table<SpeechProfile>& speech_profile_table() {
  static const record::Table<SpeechProfile> table{
      "SpeechProfile",
      record::Unknown::skip,
      {record::defaulted("voice_id", &SpeechProfile::voice_id),
       record::defaulted("speed", &SpeechProfile::speed),
       record::defaulted("pitch", &SpeechProfile::pitch)},
      kWhole};
  return table;
}

const record::Table<OpenAiVoiceProfile>& openai_voice_profile_table() {
  static const record::Table<OpenAiVoiceProfile> table{
      "OpenAiVoiceProfile",
      record::Unknown::skip,
      {record::defaulted("voice_id", &OpenAiVoiceProfile::voice_id),
       record::defaulted("speed", &OpenAiVoiceProfile::speed)},
      kWhole};
  return table;
}

const record::Table<OpenAiSpeechSettings>& openai_speech_settings_table() {
  static const record::Table<OpenAiSpeechSettings> table{
      "OpenAiSpeechSettings",
      record::Unknown::skip,
      {record::defaulted("base_url", &OpenAiSpeechSettings::base_url),
       record::defaulted("model", &OpenAiSpeechSettings::model),
       record::defaulted("reuse_summary_credentials",
                         &OpenAiSpeechSettings::reuse_summary_credentials),
       record::defaulted("instructions", &OpenAiSpeechSettings::instructions),
       record::optional("credential_origin", &OpenAiSpeechSettings::credential_origin)
           .left_out_when_absent(),
       record::defaulted("profiles", &OpenAiSpeechSettings::profiles,
                         record::map_of(openai_voice_profile_table()))
           .to(OpenAiVoiceProfiles{})
           .left_out_when_absent()},
      kWhole};
  return table;
}

const record::Table<SpeechSettings>& speech_settings_table() {
  static const record::Table<SpeechSettings> table{
      "SpeechSettings",
      record::Unknown::skip,
      {record::defaulted("provider", &SpeechSettings::provider),
       record::optional("original_endpoint", &SpeechSettings::original_endpoint)
           .left_out_when_absent(),
       record::defaulted("base_url", &SpeechSettings::base_url),
       record::defaulted("model", &SpeechSettings::model),
       record::defaulted("voice_id", &SpeechSettings::voice_id),
       record::defaulted("speed", &SpeechSettings::speed),
       record::defaulted("pitch", &SpeechSettings::pitch),
       record::defaulted("volume", &SpeechSettings::volume),
       record::defaulted("pronunciation_dict", &SpeechSettings::pronunciation_dict,
                         pronunciation_dictionary_table()),
       record::defaulted("profiles", &SpeechSettings::profiles,
                         record::map_of(speech_profile_table()))
           .to(SpeechProfiles{})
           .left_out_when_absent(),
       record::defaulted("openai", &SpeechSettings::openai, openai_speech_settings_table())},
      kWhole};
  return table;
}

// The JSON forms and the readers, the same for each record.

json::Value PronunciationRule::to_json_value() const {
  return record::to_value(*this, pronunciation_rule_table());
}
void PronunciationRule::to_json_text(std::string& out) const {
  record::append_text(out, *this, pronunciation_rule_table());
}
Result<PronunciationRule> PronunciationRule::from_toml(const json::Value& value) {
  return record::from_toml(value, pronunciation_rule_table());
}
Result<PronunciationRule> PronunciationRule::from_json_value(const json::Value& value) {
  return record::from_value(value, pronunciation_rule_table());
}
Result<PronunciationRule> PronunciationRule::from_json_text(std::string_view text) {
  return record::from_text(text, pronunciation_rule_table());
}

json::Value PronunciationDictionary::to_json_value() const {
  return record::to_value(*this, pronunciation_dictionary_table());
}
void PronunciationDictionary::to_json_text(std::string& out) const {
  record::append_text(out, *this, pronunciation_dictionary_table());
}
Result<PronunciationDictionary> PronunciationDictionary::from_toml(const json::Value& value) {
  return record::from_toml(value, pronunciation_dictionary_table());
}
Result<PronunciationDictionary> PronunciationDictionary::from_json_value(const json::Value& value) {
  return record::from_value(value, pronunciation_dictionary_table());
}
Result<PronunciationDictionary> PronunciationDictionary::from_json_text(std::string_view text) {
  return record::from_text(text, pronunciation_dictionary_table());
}

json::Value SpeechProfile::to_json_value() const {
  return record::to_value(*this, speech_profile_table());
}
void SpeechProfile::to_json_text(std::string& out) const {
  record::append_text(out, *this, speech_profile_table());
}
Result<SpeechProfile> SpeechProfile::from_toml(const json::Value& value) {
  return record::from_toml(value, speech_profile_table());
}
Result<SpeechProfile> SpeechProfile::from_json_value(const json::Value& value) {
  return record::from_value(value, speech_profile_table());
}
Result<SpeechProfile> SpeechProfile::from_json_text(std::string_view text) {
  return record::from_text(text, speech_profile_table());
}

json::Value OpenAiVoiceProfile::to_json_value() const {
  return record::to_value(*this, openai_voice_profile_table());
}
void OpenAiVoiceProfile::to_json_text(std::string& out) const {
  record::append_text(out, *this, openai_voice_profile_table());
}
Result<OpenAiVoiceProfile> OpenAiVoiceProfile::from_toml(const json::Value& value) {
  return record::from_toml(value, openai_voice_profile_table());
}
Result<OpenAiVoiceProfile> OpenAiVoiceProfile::from_json_value(const json::Value& value) {
  return record::from_value(value, openai_voice_profile_table());
}
Result<OpenAiVoiceProfile> OpenAiVoiceProfile::from_json_text(std::string_view text) {
  return record::from_text(text, openai_voice_profile_table());
}

json::Value OpenAiSpeechSettings::to_json_value() const {
  return record::to_value(*this, openai_speech_settings_table());
}
void OpenAiSpeechSettings::to_json_text(std::string& out) const {
  record::append_text(out, *this, openai_speech_settings_table());
}
Result<OpenAiSpeechSettings> OpenAiSpeechSettings::from_toml(const json::Value& value) {
  return record::from_toml(value, openai_speech_settings_table());
}
Result<OpenAiSpeechSettings> OpenAiSpeechSettings::from_json_value(const json::Value& value) {
  return record::from_value(value, openai_speech_settings_table());
}
Result<OpenAiSpeechSettings> OpenAiSpeechSettings::from_json_text(std::string_view text) {
  return record::from_text(text, openai_speech_settings_table());
}

json::Value SpeechSettings::to_json_value() const {
  return record::to_value(*this, speech_settings_table());
}
void SpeechSettings::to_json_text(std::string& out) const {
  record::append_text(out, *this, speech_settings_table());
}

std::string SpeechSettings::voice_signature() const {
  std::string out;
  to_json_text(out);
  return out;
}

Result<SpeechSettings> SpeechSettings::from_toml(const json::Value& value) {
  return record::from_toml(value, speech_settings_table());
}
Result<SpeechSettings> SpeechSettings::from_json_value(const json::Value& value) {
  return record::from_value(value, speech_settings_table());
}
Result<SpeechSettings> SpeechSettings::from_json_text(std::string_view text) {
  return record::from_text(text, speech_settings_table());
}

namespace {

// Widened to 64 bits, scaled, rounded half away from zero, scaled back.
json::Value rounded(float value, double factor) {
  return json::Value(std::round(static_cast<double>(value) * factor) / factor);
}

template <class Profiles>
void round_profile_speeds(const Profiles& profiles, json::Value* written) {
  if (written == nullptr || !written->is_object()) return;
  for (const auto& [language, profile] : profiles) {
    json::Value* entry = written->find(language);
    if (entry != nullptr && entry->is_object()) (*entry)["speed"] = rounded(profile.speed, 100);
  }
}

}  // namespace

void SpeechSettings::round_stored_numbers(json::Value& speech) const {
  if (!speech.is_object()) return;
  speech["speed"] = rounded(speed, 100);
  speech["volume"] = rounded(volume, 10);
  round_profile_speeds(profiles, speech.find("profiles"));
  if (json::Value* written = speech.find("openai"); written != nullptr) {
    round_profile_speeds(openai.profiles, written->find("profiles"));
  }
}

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
