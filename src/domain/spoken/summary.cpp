/*
 * Trims a text, then tries a fixed list of opening phrases against it and cuts off at most one,
 * together with the separators behind it.
 */
#include "domain/spoken/summary.h"

#include <array>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::domain::spoken {
namespace {

constexpr std::array<std::string_view, 4> kProvenancePhrases = {"仅根据提供的事件记录", "根据提供的事件记录",
                                                                "根据提供的信息", "以下是摘要"};

bool ends_phrase(char32_t c) {
  return c == U'\n' || c == U',' || c == U':' || c == U'。' || c == U'，' || c == U'：';
}

bool is_separator(char32_t c) { return c == U' ' || ends_phrase(c); }

}  // namespace

std::string clean_summary(std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  for (const std::string_view phrase : kProvenancePhrases) {
    if (!trimmed.starts_with(phrase) || trimmed.size() == phrase.size()) continue;
    const std::string_view rest = trimmed.substr(phrase.size());
    // The size check above leaves at least one byte to decode. A space is no end here, so "以下是摘要
    // 会议" stays whole.
    if (!ends_phrase(text::decode_at(rest, 0).value)) continue;
    // Spaces do go once the phrase has ended: "以下是摘要： 会议" gives "会议".
    const std::string_view remainder = text::trim_start_if(rest, is_separator);
    if (!remainder.empty()) return std::string(remainder);
  }
  return std::string(trimmed);
}

}  // namespace tovu::domain::spoken
