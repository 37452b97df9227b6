#include "domain/mail_policy/code_text.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

#include "base/text/search.h"
#include "base/text/unicode.h"

namespace tovu::domain::mail_policy {
namespace {

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool is_code_like(std::string_view token) {
  return std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
         std::all_of(token.begin(), token.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::vector<CodeToken> code_tokens(std::string_view text) {
  std::vector<CodeToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_ascii_alnum(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_ascii_alnum(text[i])) ++i;
    const std::size_t length = i - start;
    if (length >= 4 && length <= 10) tokens.push_back({start, length, is_code_like(text.substr(start, length))});
  }
  return tokens;
}

namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// `spans` (start, end) by start, each end raised to the furthest end of the
// spans up to it, for `reaches`.
Spans reach_of(Spans spans) {
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) spans[i].second = std::max(spans[i].second, spans[i - 1].second);
  return spans;
}

// Whether a span that starts at or before `from` ends at or after `to`.
bool reaches(const Spans& reach, std::size_t from, std::size_t to) {
  constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
  const auto it = std::upper_bound(reach.begin(), reach.end(), std::pair(from, kAny));
  return it != reach.begin() && std::prev(it)->second >= to;
}

// The spans of the occurrences `found[first + k]` of each of `words`.
void add_spans(Spans& spans, const std::vector<std::vector<std::size_t>>& found, std::size_t first,
               std::span<const std::string_view> words) {
  for (std::size_t k = 0; k < words.size(); ++k) {
    for (const std::size_t start : found[first + k]) spans.emplace_back(start, start + words[k].size());
  }
}

}  // namespace

KeywordStarts keyword_starts(std::string_view lowered) {
  // Code keywords, order keywords and the words that hold a code keyword
  // without being one, found in one pass.
  static const text::PatternSet keywords = [] {
    std::vector<std::string_view> all(kCodeKeywords.begin(), kCodeKeywords.end());
    all.insert(all.end(), kOrderKeywords.begin(), kOrderKeywords.end());
    all.insert(all.end(), kNotCodeWords.begin(), kNotCodeWords.end());
    return text::PatternSet(all);
  }();
  std::vector<std::vector<std::size_t>> found = keywords.find_all(lowered);
  Spans others;
  add_spans(others, found, kCodeKeywords.size(), kOrderKeywords);
  add_spans(others, found, kCodeKeywords.size() + kOrderKeywords.size(), kNotCodeWords);
  const Spans covered = reach_of(std::move(others));
  // A code keyword that starts strictly inside one of those words.
  const auto inside_other_word = [&covered](std::size_t at) { return at > 0 && reaches(covered, at - 1, at + 1); };
  KeywordStarts starts;
  for (std::size_t k = 0; k < kCodeKeywords.size(); ++k) {
    std::erase_if(found[k], inside_other_word);
    starts.code[k] = std::move(found[k]);
  }
  for (std::size_t k = 0; k < kOrderKeywords.size(); ++k) starts.order[k] = std::move(found[kCodeKeywords.size() + k]);
  return starts;
}

bool CodeText::within_code_keyword(std::size_t offset, std::size_t end) const {
  return reaches(code_keyword_reach, offset, end);
}

CodeText prepare_code_text(std::string_view text) {
  CodeText prepared;
  prepared.text = text;
  prepared.lowered = text::lower_keeping_offsets(text);
  prepared.tokens = code_tokens(text);
  KeywordStarts starts = keyword_starts(prepared.lowered);
  Spans spans;
  for (std::size_t k = 0; k < kCodeKeywords.size(); ++k) {
    for (const std::size_t start : starts.code[k]) {
      prepared.any_code_keyword_starts.push_back(start);
      prepared.any_code_keyword_ends.push_back(start + kCodeKeywords[k].size());
      spans.emplace_back(start, start + kCodeKeywords[k].size());
    }
  }
  std::sort(prepared.any_code_keyword_starts.begin(), prepared.any_code_keyword_starts.end());
  std::sort(prepared.any_code_keyword_ends.begin(), prepared.any_code_keyword_ends.end());
  prepared.code_keyword_reach = reach_of(std::move(spans));
  prepared.code_keyword_starts = std::move(starts.code);
  prepared.order_keyword_starts = std::move(starts.order);
  return prepared;
}

}  // namespace tovu::domain::mail_policy
