// A text prepared once for the verification-code rules.
//
// A code token is a maximal run of ASCII letters and digits 4 to 10 bytes
// long; every other byte (every non-ASCII character too) separates runs. A
// token is code-like when it holds a digit or only capitals A-Z. The
// prepared text keeps its tokens, a lower-cased copy (same offsets)
// and the start of every occurrence of every code and order keyword, so
// that the per-token rules (labelled_code.h) look only near each token and a
// whole mail is judged in time linear in its length.
#ifndef TOVU_DOMAIN_MAIL_POLICY_CODE_TEXT_H_
#define TOVU_DOMAIN_MAIL_POLICY_CODE_TEXT_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/mail_policy/keywords.h"

namespace tovu::domain::mail_policy {

struct CodeToken {
  std::size_t offset = 0;  // bytes into the text
  std::size_t length = 0;  // bytes, 4 to 10
  bool code_like = false;
};

std::vector<CodeToken> code_tokens(std::string_view text);
bool is_code_like(std::string_view token);

struct CodeText {
  std::string_view text;  // refers to the caller's text, which must outlive this
  std::string lowered;    // text::lower_keeping_offsets
  std::vector<CodeToken> tokens;
  // Ascending start offsets of the occurrences of each keyword (overlapping
  // ones included), by the keyword's index in its list.
  std::array<std::vector<std::size_t>, kCodeKeywords.size()> code_keyword_starts;
  std::array<std::vector<std::size_t>, kOrderKeywords.size()> order_keyword_starts;
  // Ascending starts, and ascending ends, of all code keywords together.
  std::vector<std::size_t> any_code_keyword_starts;
  std::vector<std::size_t> any_code_keyword_ends;
  // (start, furthest end of the code keywords starting there or before), by start.
  std::vector<std::pair<std::size_t, std::size_t>> code_keyword_reach;

  std::string_view token_text(const CodeToken& token) const { return text.substr(token.offset, token.length); }
  // Whether [offset, end) lies within one occurrence of a code keyword.
  bool within_code_keyword(std::size_t offset, std::size_t end) const;
};

CodeText prepare_code_text(std::string_view text);

// Ascending start offsets of each code and order keyword in `lowered` (a
// text lowered by text::lower_keeping_offsets), by the keyword's index in
// its list. A code keyword that starts inside an order keyword or a word of
// kNotCodeWords ("takip kodunuz", "indirim kodunuz") is left out.
struct KeywordStarts {
  std::array<std::vector<std::size_t>, kCodeKeywords.size()> code;
  std::array<std::vector<std::size_t>, kOrderKeywords.size()> order;
};
KeywordStarts keyword_starts(std::string_view lowered);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_CODE_TEXT_H_
