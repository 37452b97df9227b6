// Pronunciation hints: how a word is to be read aloud.
//
// A dictionary holds the newer `rules` (word, pronunciation, scope) and the
// older `tone` entries ("word/pronunciation", read for every language).
// `tone_for_language` gives the hints of one language as
// "word/pronunciation" texts, a rule of that language overriding an "all"
// rule for the same word.
#ifndef TOVU_DOMAIN_MODEL_SPEECH_PRONUNCIATION_H_
#define TOVU_DOMAIN_MODEL_SPEECH_PRONUNCIATION_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"

namespace tovu::domain::model::speech {

struct PronunciationRule {
  std::string word;
  std::string pronunciation;
  std::string scope = "all";  // a language code, or "all" for every language

  // Serialized forms (format.cpp): TOML into the table at the record's key
  // path; the JSON value (keys sorted); compact JSON text in declaration
  // order appended to `out`; readers of a TOML value (as base/toml/read.h
  // gives it), a JSON value and JSON text.
  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  void to_json_text(std::string& out) const;
  static Result<PronunciationRule> from_toml(const json::Value& value);
  static Result<PronunciationRule> from_json_value(const json::Value& value);
  static Result<PronunciationRule> from_json_text(std::string_view text);
  // The rule as an inline table, for places that take a value.
  toml::Value to_toml_value() const;

  bool operator==(const PronunciationRule&) const = default;
};

struct PronunciationDictionary {
  std::vector<std::string> tone = {"TOVU/Tovu"};
  std::vector<PronunciationRule> rules;

  // The hints that apply to `language` (compared exactly), in rule order,
  // duplicates kept. Without rules the tone entries count as "all" rules.
  std::vector<std::string> tone_for_language(std::string_view language) const;

  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  void to_json_text(std::string& out) const;
  static Result<PronunciationDictionary> from_toml(const json::Value& value);
  static Result<PronunciationDictionary> from_json_value(const json::Value& value);
  static Result<PronunciationDictionary> from_json_text(std::string_view text);

  bool operator==(const PronunciationDictionary&) const = default;
};

}  // namespace tovu::domain::model::speech

#endif  // TOVU_DOMAIN_MODEL_SPEECH_PRONUNCIATION_H_
