/*
 * Copies the active voice to and from the per-language profile map, and works out credential slots
 * and MiniMax URLs by comparing base_url with original_endpoint and the two site URLs.
 * sync_from_active saves the voice and apply_language_profile loads one, so edits to the active
 * voice must be saved before a language is applied, or they are overwritten. for_language and
 * for_site work on copies and leave the record as it was.
 */
#include "domain/model/speech/settings.h"

#include "domain/model/speech/language.h"

namespace tovu::domain::model::speech {

SpeechProfile SpeechProfile::default_for(std::string_view language) {
  if (language == kEnglish) return {"English_Trustworthy_Man", 1.0f, -1};
  return {"Chinese (Mandarin)_Gentleman", 1.1f, -1};
}

SpeechProfile SpeechSettings::profile_for(std::string_view language) const {
  if (const auto found = profiles.find(std::string(language)); found != profiles.end()) {
    return found->second;
  }
  return SpeechProfile::default_for(language);
}

void SpeechSettings::apply_language_profile(std::string_view language) {
  const SpeechProfile profile = profile_for(normalize_language(language));
  voice_id = profile.voice_id;
  speed = profile.speed;
  pitch = profile.pitch;
}

SpeechSettings SpeechSettings::for_language(std::string_view language) const {
  SpeechSettings copy = *this;
  copy.apply_language_profile(language);
  return copy;
}

void SpeechSettings::ensure_profiles(std::string_view active_language) {
  const std::string_view active = normalize_language(active_language);
  // try_emplace keeps a profile that is already there. With an empty map and English active,
  // English gets the current voice and Chinese its default.
  profiles.try_emplace(std::string(active), SpeechProfile{voice_id, speed, pitch});
  const std::string_view other = active == kEnglish ? kChinese : kEnglish;
  profiles.try_emplace(std::string(other), SpeechProfile::default_for(other));
  openai.ensure_profiles();
}

void SpeechSettings::sync_from_active(std::string_view language) {
  const std::string_view normalized = normalize_language(language);
  ensure_profiles(normalized);
  // ensure_profiles leaves an existing profile alone, so the current voice has to be assigned over
  // it here.
  profiles.insert_or_assign(std::string(normalized), SpeechProfile{voice_id, speed, pitch});
}

std::string_view SpeechSettings::active_credential() const {
  if (provider == "openai") {
    return openai.reuse_summary_credentials ? slot::summary : slot::tts_openai;
  }
  // Tested before the site URLs: when original_endpoint and base_url are both MINIMAX_CN_URL the
  // slot is minimax, not minimax_cn. With no original_endpoint every URL, a custom one too, uses
  // minimax.
  if (!original_endpoint || base_url == *original_endpoint) return slot::minimax;
  if (base_url == MINIMAX_GLOBAL_URL) return slot::minimax_global;
  if (base_url == MINIMAX_CN_URL) return slot::minimax_cn;
  return slot::minimax_custom;
}

std::optional<std::string> SpeechSettings::minimax_url_for_slot(std::string_view name) const {
  if (name == slot::minimax) return original_endpoint ? *original_endpoint : base_url;
  if (name == slot::minimax_global) return std::string(MINIMAX_GLOBAL_URL);
  if (name == slot::minimax_cn) return std::string(MINIMAX_CN_URL);
  if (name == slot::minimax_custom) {
    // The same conditions under which active_credential reaches minimax_custom.
    const bool custom = original_endpoint && base_url != *original_endpoint &&
                        base_url != MINIMAX_GLOBAL_URL && base_url != MINIMAX_CN_URL;
    if (custom) return base_url;
  }
  return std::nullopt;
}

Result<SpeechSettings> SpeechSettings::for_site(std::string_view site) const {
  // Keeps the first endpoint across repeated switches: from a custom URL X, "cn" and then "global"
  // still remember X, and "original" goes back to it.
  const std::string origin = original_endpoint ? *original_endpoint : base_url;
  SpeechSettings copy = *this;
  if (site == "cn") {
    copy.base_url = MINIMAX_CN_URL;
  } else if (site == "global") {
    copy.base_url = MINIMAX_GLOBAL_URL;
  } else if (site == "original") {
    copy.base_url = origin;
  } else {
    return fail("Unknown MiniMax site");
  }
  copy.original_endpoint = origin;
  return copy;
}

}  // namespace tovu::domain::model::speech
