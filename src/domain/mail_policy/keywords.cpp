/*
 * Finds code keywords in a folded copy of the text, then maps the hit back to a slice of the
 * caller's own text.
 */
#include "domain/mail_policy/keywords.h"

#include "base/text/folded.h"
#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/language_words.h"

namespace tovu::domain::mail_policy {

std::optional<std::string_view> code_keyword(std::string_view text) {
  const text::FoldedText folded = text::fold_text(text);
  const KeywordStarts starts = keyword_starts(folded.text);
  const std::vector<std::string_view>& keywords = words().code_keywords;
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    if (starts.code[k].empty()) continue;
    const std::size_t start = folded.source_offset(starts.code[k].front());
    // Each end is mapped on its own, since folding can change byte lengths; the keyword's size
    // counts folded bytes only.
    return text.substr(start, folded.source_offset(starts.code[k].front() + keywords[k].size()) - start);
  }
  return std::nullopt;
}

}  // namespace tovu::domain::mail_policy
