#include "domain/mail_policy/keywords.h"

#include <string>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "domain/mail_policy/code_text.h"

namespace tovu::domain::mail_policy {

std::optional<std::string_view> code_keyword(std::string_view text) {
  const std::string lowered = text::lower_keeping_offsets(text);  // same offsets as `text`
  const KeywordStarts starts = keyword_starts(lowered);
  for (std::size_t k = 0; k < kCodeKeywords.size(); ++k) {
    if (!starts.code[k].empty()) return text.substr(starts.code[k].front(), kCodeKeywords[k].size());
  }
  return std::nullopt;
}

bool has_substantive_notice_lowered(std::string_view lowered) {
  static const text::PatternSet keywords(kSubstantiveNoticeKeywords);
  return keywords.contains_any(lowered);
}

bool has_substantive_notice(std::string_view text) { return has_substantive_notice_lowered(text::to_lower(text)); }

}  // namespace tovu::domain::mail_policy
