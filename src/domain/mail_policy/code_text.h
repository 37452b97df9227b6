// A text prepared once for the verification-code rules.
//
// The rules read the text folded (text::fold_text): letters lower-cased,
// full-width letters and digits and the decimal digits of every script as
// ASCII ("５５１２２５", "٥٥١٢٢٥"), "İ" and "ı" as "i"; a word of the tables
// (the word for a code, code, order and kind words) written with other
// accents, or none, is read as the tables write it ("Kôd" as "kod",
// "codigo" as "código", "ΚΩΔΙΚΟΣ" as "κωδικός"). A code token is a maximal
// run of 4 to 10 characters that read as ASCII letters and digits, read
// through the invisible characters mailers set inside codes (invisible_at);
// every other character separates runs. Right after a code label
// ("Your verification code is 551 224", "验证码：551-224") groups of digits
// of one length, parted by single spaces or single hyphens, 4 to 10 digits
// in all, are one token whose value joins them; digit groups anywhere else
// (phone numbers, dates) stay apart. A token keeps its span in the text as
// written and in the folded copy, and its ASCII value; it is code-like when
// the value holds a digit or only capitals A-Z.
//
// The prepared text keeps its tokens, the folded copy and the start of
// every occurrence of every code and order keyword in it, so that the
// per-token rules (labelled_code.h) look only near each token and a whole
// mail is judged in time linear in its length. Offsets given to those rules
// are offsets of the folded copy.
#ifndef TOVU_DOMAIN_MAIL_POLICY_CODE_TEXT_H_
#define TOVU_DOMAIN_MAIL_POLICY_CODE_TEXT_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text/folded.h"

namespace tovu::domain::mail_policy {

struct CodeToken {
  std::size_t offset = 0;  // bytes into the folded text
  std::size_t length = 0;  // bytes of the folded text
  std::size_t source_offset = 0;  // bytes into the text as written
  std::size_t source_length = 0;
  std::string value;  // ASCII letters and digits, case kept
  bool code_like = false;
};

// The tokens of a text, as prepare_code_text finds them.
std::vector<CodeToken> code_tokens(std::string_view text);
bool is_code_like(std::string_view value);

// The ASCII letter or digit a character of a code reads as: what
// text::ascii_alnum_of reads, and the digit a digit drawn otherwise stands
// for (a superscript or a circled digit, "⁵", "⑤" -> '5'; a keycap's digit
// is a plain one); '\0' for every other character.
char code_alnum_of(char32_t scalar);

// The character at byte `at` read as an ASCII letter or digit
// (code_alnum_of), '\0' when it reads as none, and its length in bytes.
struct AlnumAt {
  char ascii = '\0';
  std::size_t length = 1;
};
AlnumAt ascii_alnum_at(std::string_view text, std::size_t at);

// The bytes of the invisible or formatting character at `at` that a code
// is read through, 0 when none stands there: a zero-width space, joiner or
// non-joiner, a word joiner, a byte-order mark, a soft hyphen, a variation
// selector or the keycap drawn around a digit ("4\uFE0F\u20E3"), or the
// HTML entity of one that a plain-text part left standing ("&#8203;",
// "&shy;"). Mailers set them inside codes ("583\u200B014") so that no
// phone number is made of them.
std::size_t invisible_at(std::string_view text, std::size_t at);

// What may part the digit groups of one code: a single space (" ", a
// no-break, narrow no-break or ideographic space), a single hyphen, dash or
// minus sign ("-", "‐", "‑", "‒", "–", "—", "−", "－") or a single dot (".",
// "·", "・", "．").
enum class GroupSeparator { kNone, kSpace, kHyphen, kDot };
GroupSeparator group_separator(char32_t c);

// Whether `c` is a symbol a password holds between its letters and digits
// ("x7#Kq!9z"): one of # ! $ % & * + = ? @ ^ _ ~.
bool is_password_symbol(char32_t c);

// Whether a character goes on a word: a letter, a digit or a mark.
bool is_word_char(char32_t c);

// What parts two groups of a code at byte `at`: a single separator
// (group_separator), two or three spaces ("4  8  2"), or a hyphen or dash
// with a space or two on each side ("482 - 913"), as its kind and its
// length in bytes; kNone and 0 when none stands there.
struct GroupGap {
  GroupSeparator separator = GroupSeparator::kNone;
  std::size_t length = 0;
};
GroupGap group_gap_at(std::string_view text, std::size_t at);

struct CodeText {
  std::string_view text;   // as written; the caller's, which must outlive this
  text::FoldedText folded;
  std::vector<CodeToken> tokens;  // by offset
  // Ascending start offsets (in the folded text) of the occurrences of each
  // keyword (overlapping ones included), by the keyword's index in its list
  // (words().code_keywords, words().order_keywords).
  std::vector<std::vector<std::size_t>> code_keyword_starts;
  std::vector<std::vector<std::size_t>> order_keyword_starts;
  // The indices of the code and of the order keywords that occur at all,
  // ascending: the rules for one token look only at these.
  std::vector<std::size_t> code_keywords_found;
  std::vector<std::size_t> order_keywords_found;
  // Ascending starts, and ascending ends, of all code keywords together;
  // ascending starts of all order keywords.
  std::vector<std::size_t> any_code_keyword_starts;
  std::vector<std::size_t> any_code_keyword_ends;
  std::vector<std::size_t> any_order_keyword_starts;
  // (start, furthest end of the code keywords starting there or before), by start.
  std::vector<std::pair<std::size_t, std::size_t>> code_keyword_reach;

  std::string_view token_text(const CodeToken& token) const { return token.value; }
  // Whether [offset, end) lies within one occurrence of a code keyword.
  bool within_code_keyword(std::size_t offset, std::size_t end) const;
  // The tokens wholly inside [from, to) of the folded text.
  std::span<const CodeToken> tokens_in(std::size_t from, std::size_t to) const;
};

CodeText prepare_code_text(std::string_view text);

// Ascending start offsets of each code and order keyword in `folded` (a
// text folded by text::fold_text), by the keyword's index in its list. A
// code keyword that starts inside an order keyword or a not-code word
// ("takip kodunuz", "indirim kodunuz") is left out.
struct KeywordStarts {
  std::vector<std::vector<std::size_t>> code;   // one for each code keyword
  std::vector<std::vector<std::size_t>> order;  // one for each order keyword
};
KeywordStarts keyword_starts(std::string_view folded);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_CODE_TEXT_H_
