#include "domain/mail_policy/code_text.h"

#include <algorithm>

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

CodeText prepare_code_text(std::string_view text) {
  CodeText prepared;
  prepared.text = text;
  prepared.lowered = text::lower_keeping_offsets(text);
  prepared.tokens = code_tokens(text);
  // Code keywords first, then order keywords, found in one pass.
  static const text::PatternSet keywords = [] {
    std::vector<std::string_view> all(kCodeKeywords.begin(), kCodeKeywords.end());
    all.insert(all.end(), kOrderKeywords.begin(), kOrderKeywords.end());
    return text::PatternSet(all);
  }();
  std::vector<std::vector<std::size_t>> found = keywords.find_all(prepared.lowered);
  for (std::size_t k = 0; k < kCodeKeywords.size(); ++k) {
    for (const std::size_t start : found[k]) {
      prepared.any_code_keyword_starts.push_back(start);
      prepared.any_code_keyword_ends.push_back(start + kCodeKeywords[k].size());
    }
    prepared.code_keyword_starts[k] = std::move(found[k]);
  }
  std::sort(prepared.any_code_keyword_starts.begin(), prepared.any_code_keyword_starts.end());
  std::sort(prepared.any_code_keyword_ends.begin(), prepared.any_code_keyword_ends.end());
  for (std::size_t k = 0; k < kOrderKeywords.size(); ++k) {
    prepared.order_keyword_starts[k] = std::move(found[kCodeKeywords.size() + k]);
  }
  return prepared;
}

}  // namespace tovu::domain::mail_policy
