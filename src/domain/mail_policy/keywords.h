// The code keyword search (code_keyword), and the few fixed lists of the
// code rules that are no language's words: the words of each language
// (code keywords, order keywords, link phrases, validity markers, duration
// units, notice keywords, framing words, ...) are in its table
// (language_words.h, languages/<tag>.cpp).
#ifndef TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_
#define TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_

#include <array>
#include <optional>
#include <string_view>

namespace tovu::domain::mail_policy {

// What may stand between two codes of a list (the first is nothing at all).
inline constexpr std::array<std::string_view, 8> kConnectors = {"", "/", "or", "或", "and", "和", "或者", "或是"};

// Never accepted as codes (compared in ASCII lower case).
inline constexpr std::array<std::string_view, 8> kCodeStopWords = {"please", "verify", "login", "valid",
                                                                   "email",  "code",   "your",  "this"};

// The first code keyword in the order of words().code_keywords that
// occurs in `text` (folded for the search) other than inside an order
// keyword or a not-code word, as the text writes it; a slice of `text`.
std::optional<std::string_view> code_keyword(std::string_view text);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_KEYWORDS_H_
