// The two output languages of speech: "zh" (Chinese) and "en" (English).
#ifndef TOVU_DOMAIN_MODEL_SPEECH_LANGUAGE_H_
#define TOVU_DOMAIN_MODEL_SPEECH_LANGUAGE_H_

#include <string_view>

namespace tovu::domain::model::speech {

inline constexpr std::string_view kChinese = "zh";
inline constexpr std::string_view kEnglish = "en";

// "en" stays "en"; every other text ("", "EN", "en-US", "fr") is "zh".
inline std::string_view normalize_language(std::string_view language) {
  return language == kEnglish ? kEnglish : kChinese;
}

}  // namespace tovu::domain::model::speech

#endif  // TOVU_DOMAIN_MODEL_SPEECH_LANGUAGE_H_
