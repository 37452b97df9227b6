// Finding a quote of the AI service in the text it claims to quote.
//
// `match_source_quote` answers with the passage of the source itself, never
// the quote, so callers keep the source's own wording. A quote is looked for
// as given, then trimmed of white space, then with white space normalised on
// both sides (`normalized_with_offsets`): every run of white space counts as
// one space, and a run at either end of the text or next to one of
// "！（），：；？、。【】" counts as nothing. Letter case always matters.
// Both functions are linear in the length of the texts.
#ifndef TOVU_DOMAIN_CONTENT_SOURCE_QUOTE_H_
#define TOVU_DOMAIN_CONTENT_SOURCE_QUOTE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovu::domain::content {

struct NormalizedText {
  std::string text;
  // For each byte of `text`, the offset of the source byte it stands for; a
  // collapsed run of white space stands for the run's first character. One
  // more entry at the end holds the source's length.
  std::vector<std::size_t> offsets;
};

NormalizedText normalized_with_offsets(std::string_view text);

// The passage of `source` that `quote` stands for (its first occurrence), or
// nothing. A quote that is blank matches nothing. Never fails.
std::optional<std::string_view> match_source_quote(std::string_view source, std::string_view quote);

}  // namespace tovu::domain::content

#endif  // TOVU_DOMAIN_CONTENT_SOURCE_QUOTE_H_
