// How the service speaks: the speech settings of the settings document.
//
// `SpeechSettings{}` is the default record (`SpeechSettings::default`):
// MiniMax on its mainland-China site, the Gentleman voice at speed 1.1 and
// pitch -1, and the remembered voices of both output languages. The active
// voice (voice_id, speed, pitch) is copied to and from one remembered
// profile per language. The credential rules name which stored secret the
// active provider needs (one of the six slots below) and which MiniMax URL a
// slot belongs to; `for_site` switches MiniMax sites while remembering the
// endpoint of the older, site-less credential. All comparisons of URLs here
// are exact comparisons of the texts.
//
// Every record of this module has the same six serialized forms
// (`to_toml`, `to_json_value`, `to_json_text`, `from_toml`,
// `from_json_value`, `from_json_text`); format.h gives their field tables
// for records that nest them. Readers skip unknown keys, refuse a repeated
// one, check no ranges, and take each missing key from the record's
// defaults, except that missing profile maps read as empty.
#ifndef TOVU_DOMAIN_MODEL_SPEECH_SETTINGS_H_
#define TOVU_DOMAIN_MODEL_SPEECH_SETTINGS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/toml/document.h"
#include "domain/model/speech/openai.h"
#include "domain/model/speech/pronunciation.h"

namespace tovu::domain::model::speech {

// Synthesis URLs of the MiniMax speech service.
inline constexpr std::string_view MINIMAX_GLOBAL_URL = "https://api.minimax.io/v1/t2a_v2";
inline constexpr std::string_view MINIMAX_CN_URL = "https://api.minimaxi.com/v1/t2a_v2";

// Credential slots: the names of the stored secrets a provider needs.
namespace slot {
inline constexpr std::string_view minimax = "minimax";  // valid for original_endpoint
inline constexpr std::string_view minimax_global = "minimax_global";
inline constexpr std::string_view minimax_cn = "minimax_cn";
inline constexpr std::string_view minimax_custom = "minimax_custom";  // any other URL
inline constexpr std::string_view tts_openai = "tts_openai";
inline constexpr std::string_view summary = "summary";  // the AI summary service's
}  // namespace slot

struct SpeechProfile {
  std::string voice_id = "Chinese (Mandarin)_Gentleman";
  float speed = 1.1f;
  std::int32_t pitch = -1;

  // "English_Trustworthy_Man" at 1.0 for exactly "en"; the Gentleman voice
  // at 1.1 for every other text. Pitch -1 for both.
  static SpeechProfile default_for(std::string_view language);

  // Serialized forms (format.cpp): TOML into the table at the record's key
  // path; the JSON value (keys sorted); compact JSON text in declaration
  // order appended to `out`; readers of a TOML value (as base/toml/read.h
  // gives it), a JSON value and JSON text.
  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  void to_json_text(std::string& out) const;
  static Result<SpeechProfile> from_toml(const json::Value& value);
  static Result<SpeechProfile> from_json_value(const json::Value& value);
  static Result<SpeechProfile> from_json_text(std::string_view text);

  bool operator==(const SpeechProfile&) const = default;
};

using SpeechProfiles = std::map<std::string, SpeechProfile>;

struct SpeechSettings {
  std::string provider = "minimax";  // "minimax", "openai" or "system"
  // The MiniMax endpoint of the older credential (slot minimax).
  std::optional<std::string> original_endpoint;
  std::string base_url = std::string(MINIMAX_CN_URL);
  std::string model = "speech-2.8-hd";
  std::string voice_id = "Chinese (Mandarin)_Gentleman";
  float speed = 1.1f;
  std::int32_t pitch = -1;
  float volume = 1.0f;
  PronunciationDictionary pronunciation_dict;
  SpeechProfiles profiles = {{"en", SpeechProfile::default_for("en")},
                             {"zh", SpeechProfile::default_for("zh")}};
  OpenAiSpeechSettings openai;

  // The profile stored under exactly `language`, else the language default.
  SpeechProfile profile_for(std::string_view language) const;
  // Sets the active voice from the profile (or default) of the normalised
  // language; the profiles are not touched.
  void apply_language_profile(std::string_view language);
  // A copy with apply_language_profile(language).
  SpeechSettings for_language(std::string_view language) const;
  // Adds a profile for the normalised language from the active voice and
  // the other language's default, where missing; completes the OpenAI
  // profiles. Existing profiles never change.
  void ensure_profiles(std::string_view active_language);
  // ensure_profiles, then stores the active voice as the normalised
  // language's profile.
  void sync_from_active(std::string_view language);

  // The credential slot the active provider needs (always one of `slot`).
  std::string_view active_credential() const;
  // The synthesis URL a MiniMax slot belongs to; nothing for other slots,
  // and for minimax_custom unless the settings are on a custom endpoint.
  std::optional<std::string> minimax_url_for_slot(std::string_view slot) const;
  // A copy on MiniMax site "cn", "global" or "original" (exact names), with
  // original_endpoint remembered; "Unknown MiniMax site" otherwise.
  Result<SpeechSettings> for_site(std::string_view site) const;

  // The serialized forms. The compact JSON text is what voice-test
  // signatures and the audio cache digest: equal records give equal bytes.
  // A record read without profiles has none until ensure_profiles.
  void to_toml(toml::Table& table) const;
  json::Value to_json_value() const;
  void to_json_text(std::string& out) const;
  static Result<SpeechSettings> from_toml(const json::Value& value);
  static Result<SpeechSettings> from_json_value(const json::Value& value);
  static Result<SpeechSettings> from_json_text(std::string_view text);
  // The voice signature: the compact JSON text, whose bytes change exactly
  // when a voice-identifying member does (voice-test proofs compare it).
  std::string voice_signature() const;

  // Rounds the speech numbers of `speech`, the JSON value of this record
  // inside the stored settings: speed and the profiles' speeds to two
  // decimals, volume to one, halves away from zero; not finite: null.
  void round_stored_numbers(json::Value& speech) const;

  bool operator==(const SpeechSettings&) const = default;
};

}  // namespace tovu::domain::model::speech

#endif  // TOVU_DOMAIN_MODEL_SPEECH_SETTINGS_H_
