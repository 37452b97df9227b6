// Settings of the OpenAI-compatible speech provider.
//
// `OpenAiSpeechSettings{}` is the default record (`OpenAiSpeechSettings::
// default`): the OpenAI API base URL, model "gpt-realtime-2.1-mini", no
// instructions, and the voices "coral" (zh, speed 1.1) and "onyx" (en, 1.0).
// `origin_of_url` gives the origin of an http(s) URL as browsers serialise
// it; the credential origin recorded for the OpenAI speech credential is one
// of these.
#ifndef TOVU_DOMAIN_MODEL_SPEECH_OPENAI_H_
#define TOVU_DOMAIN_MODEL_SPEECH_OPENAI_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"

namespace tovu::domain::model::speech {

inline constexpr std::string_view OPENAI_BASE_URL = "https://api.openai.com/v1";

struct OpenAiVoiceProfile {
  std::string voice_id = "coral";
  float speed = 1.1f;

  // "onyx" at 1.0 for exactly "en", "coral" at 1.1 for every other text.
  static OpenAiVoiceProfile default_for(std::string_view language);

  // Serialized forms (format.cpp): TOML into the table at the record's key
  // path; the JSON value (keys sorted); compact JSON text in declaration
  // order appended to `out`; readers of a TOML value (as base/toml/read.h
  // gives it), a JSON value and JSON text.
  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  void to_json_text(std::string& out) const;
  static Result<OpenAiVoiceProfile> from_toml(const json::Value& value);
  static Result<OpenAiVoiceProfile> from_json_value(const json::Value& value);
  static Result<OpenAiVoiceProfile> from_json_text(std::string_view text);

  bool operator==(const OpenAiVoiceProfile&) const = default;
};

using OpenAiVoiceProfiles = std::map<std::string, OpenAiVoiceProfile>;

struct OpenAiSpeechSettings {
  std::string base_url = std::string(OPENAI_BASE_URL);
  std::string model = "gpt-realtime-2.1-mini";
  // The OpenAI speech provider uses the AI summary service's credential.
  bool reuse_summary_credentials = false;
  std::string instructions;
  std::optional<std::string> credential_origin;  // as origin_of_url gives it
  OpenAiVoiceProfiles profiles = {{"en", OpenAiVoiceProfile::default_for("en")},
                                  {"zh", OpenAiVoiceProfile::default_for("zh")}};

  // The profile of the normalised language, or that language's default.
  OpenAiVoiceProfile profile_for(std::string_view language) const;
  // Adds the default "zh" and "en" profiles where they are missing.
  void ensure_profiles();

  // Trims white space, parses by the WHATWG URL rules and answers
  // "scheme://host[:port]" (the port only when not the default) for an
  // absolute http or https URL with a host; nothing otherwise.
  static std::optional<std::string> origin_of_url(std::string_view url);

  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  void to_json_text(std::string& out) const;
  static Result<OpenAiSpeechSettings> from_toml(const json::Value& value);
  static Result<OpenAiSpeechSettings> from_json_value(const json::Value& value);
  static Result<OpenAiSpeechSettings> from_json_text(std::string_view text);

  bool operator==(const OpenAiSpeechSettings&) const = default;
};

}  // namespace tovu::domain::model::speech

#endif  // TOVU_DOMAIN_MODEL_SPEECH_OPENAI_H_
