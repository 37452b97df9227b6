#include "domain/model/speech/openai.h"

#include "base/text/unicode.h"
#include "base/url.h"
#include "domain/model/speech/language.h"

namespace tovu::domain::model::speech {

OpenAiVoiceProfile OpenAiVoiceProfile::default_for(std::string_view language) {
  if (language == kEnglish) return {"onyx", 1.0f};
  return {"coral", 1.1f};
}

OpenAiVoiceProfile OpenAiSpeechSettings::profile_for(std::string_view language) const {
  const std::string normalized(normalize_language(language));
  if (const auto found = profiles.find(normalized); found != profiles.end()) return found->second;
  return OpenAiVoiceProfile::default_for(normalized);
}

void OpenAiSpeechSettings::ensure_profiles() {
  for (const std::string_view language : {kChinese, kEnglish}) {
    profiles.try_emplace(std::string(language), OpenAiVoiceProfile::default_for(language));
  }
}

std::optional<std::string> OpenAiSpeechSettings::origin_of_url(std::string_view text) {
  const Result<url::Url> parsed = url::parse(text::trim(text));
  if (!parsed) return std::nullopt;
  if (parsed->scheme != "https" && parsed->scheme != "http") return std::nullopt;
  if (!parsed->host || parsed->host->empty()) return std::nullopt;
  return parsed->origin();
}

}  // namespace tovu::domain::model::speech
