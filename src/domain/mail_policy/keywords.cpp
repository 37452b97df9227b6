#include "domain/mail_policy/keywords.h"

#include <string>

#include "base/text/folded.h"
#include "base/text/search.h"
#include "base/text/unicode.h"
#include "domain/mail_policy/code_text.h"

namespace tovu::domain::mail_policy {

std::optional<std::string_view> code_keyword(std::string_view text) {
  const text::FoldedText folded = text::fold_text(text);
  const KeywordStarts starts = keyword_starts(folded.text);
  for (std::size_t k = 0; k < kCodeKeywords.size(); ++k) {
    if (starts.code[k].empty()) continue;
    const std::size_t start = folded.source_offset(starts.code[k].front());
    return text.substr(start, folded.source_offset(starts.code[k].front() + kCodeKeywords[k].size()) - start);
  }
  return std::nullopt;
}

bool has_substantive_notice_lowered(std::string_view lowered) {
  static const text::PatternSet keywords(kSubstantiveNoticeKeywords);
  return keywords.contains_any(lowered);
}

bool has_substantive_notice(std::string_view text) { return has_substantive_notice_lowered(text::to_lower(text)); }

}  // namespace tovu::domain::mail_policy
