#include "domain/model/speech/pronunciation.h"

#include <set>

#include "base/text/unicode.h"

namespace tovu::domain::model::speech {

std::vector<std::string> PronunciationDictionary::tone_for_language(
    std::string_view language) const {
  std::vector<PronunciationRule> derived;
  if (rules.empty()) {
    for (const std::string& entry : tone) {
      const auto slash = entry.find('/');
      if (slash == std::string::npos) continue;
      derived.push_back({entry.substr(0, slash), entry.substr(slash + 1), "all"});
    }
  }
  const std::vector<PronunciationRule>& source = rules.empty() ? derived : rules;

  std::set<std::string_view, std::less<>> specific;
  for (const PronunciationRule& rule : source) {
    if (rule.scope == language) specific.insert(text::trim(rule.word));
  }
  std::vector<std::string> hints;
  for (const PronunciationRule& rule : source) {
    const bool kept = rule.scope == language ||
                      (rule.scope == "all" && !specific.contains(text::trim(rule.word)));
    if (kept) hints.push_back(rule.word + "/" + rule.pronunciation);
  }
  return hints;
}

}  // namespace tovu::domain::model::speech
