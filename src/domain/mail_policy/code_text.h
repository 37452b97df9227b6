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

  std::string_view token_text(const CodeToken& token) const { return text.substr(token.offset, token.length); }
};

CodeText prepare_code_text(std::string_view text);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_CODE_TEXT_H_
