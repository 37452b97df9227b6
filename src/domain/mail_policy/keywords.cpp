#include "domain/mail_policy/keywords.h"

#include <string>

#include "base/text/search.h"
#include "base/text/unicode.h"

namespace tovu::domain::mail_policy {

std::optional<std::string_view> code_keyword(std::string_view text) {
  static const text::PatternSet keywords(kCodeKeywords);
  const std::string lowered = text::lower_keeping_offsets(text);  // same offsets as `text`
  const std::vector<std::size_t> first = keywords.first_occurrences(lowered);
  for (std::size_t k = 0; k < kCodeKeywords.size(); ++k) {
    if (first[k] != std::string_view::npos) return text.substr(first[k], kCodeKeywords[k].size());
  }
  return std::nullopt;
}

bool has_substantive_notice_lowered(std::string_view lowered) {
  static const text::PatternSet keywords(kSubstantiveNoticeKeywords);
  return keywords.contains_any(lowered);
}

bool has_substantive_notice(std::string_view text) { return has_substantive_notice_lowered(text::to_lower(text)); }

}  // namespace tovu::domain::mail_policy
