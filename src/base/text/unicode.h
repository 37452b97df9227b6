// Unicode properties and text operations the rules count and compare with.
//
// White space is the Unicode White_Space property; a control character is one
// below U+0020 or from U+007F to U+009F; a bidi control is an embedding,
// override or isolate (U+202A to U+202E, U+2066 to U+2069), which reorders
// the text after it. Trimming returns a slice of its
// argument; operations that change text return a new string. Lower-casing is
// the full, locale-independent Unicode mapping (final sigma, multi-character
// results). Ill-formed UTF-8 is read as U+FFFD (see utf8.h).
#ifndef TOVU_BASE_TEXT_UNICODE_H_
#define TOVU_BASE_TEXT_UNICODE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/utf8.h"

namespace tovu::text {

bool is_white_space(char32_t scalar);
bool is_control(char32_t scalar);
bool is_bidi_control(char32_t scalar);
// Alphabetic, or a number of any kind (Nd, Nl, No): a letter or digit of
// any script.
bool is_alphanumeric(char32_t scalar);
// A currency sign (Sc): "$", "€", "£", "¥", "₹", ...
bool is_currency_symbol(char32_t scalar);
// A combining mark (Mn, Mc, Me): part of the word it stands in, as the
// vowel signs and the virama of the Indic scripts are.
bool is_mark(char32_t scalar);
// Lower-case letters (Ll), and capitals (Lu, Lt).
bool is_lower_case(char32_t scalar);
bool is_upper_case(char32_t scalar);
// The ASCII letter or digit a character reads as: an ASCII letter or digit
// itself, a full-width one its ASCII form ("Ａ" -> 'A', "５" -> '5'), a
// decimal digit of any other script the digit of its value ("٥", "५",
// "๕" -> '5'); 0 for every other character.
char ascii_alnum_of(char32_t scalar);
// The digit a number that is no decimal digit draws (No: a superscript, a
// circled or parenthesised digit, "⁵", "⑤", "⑸", "➄" -> 5), -1 for every
// other character.
int drawn_digit(char32_t scalar);
// A letter without the accents written on it: the first character of its
// canonical decomposition when all that follows it there are combining
// marks other than the diaeresis ("ô", "á", "ř", "ą", "ό" -> "o", "a", "r",
// "a", "ο"; "ä", "ö" and "ü" are letters of their own), the final sigma
// "ς" as "σ"; every other character itself.
char32_t without_accents(char32_t scalar);

// Without leading and/or trailing white space.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// Without leading and/or trailing characters for which `drop(char32_t)` holds.
template <class Predicate>
std::string_view trim_start_if(std::string_view text, Predicate drop) {
  std::size_t start = 0;
  while (start < text.size()) {
    const Scalar scalar = decode_at(text, start);
    if (!drop(scalar.value)) break;
    start += scalar.length;
  }
  return text.substr(start);
}

template <class Predicate>
std::string_view trim_end_if(std::string_view text, Predicate drop) {
  std::size_t end = text.size();
  while (end > 0) {
    const Scalar scalar = decode_before(text, end);
    if (!drop(scalar.value)) break;
    end = scalar.offset;
  }
  return text.substr(0, end);
}

template <class Predicate>
std::string_view trim_if(std::string_view text, Predicate drop) {
  return trim_end_if(trim_start_if(text, drop), drop);
}

bool has_control(std::string_view text);
// The text with every control character taken out.
std::string remove_control(std::string_view text);
// The text on one line, drawn as it is written: each run of line breaks
// and tabs (CR, LF, NEL, VT, FF, tab, U+2028, U+2029; characters taken out
// inside a run do not end it) becomes one space, every other control
// character and every bidi control is taken out, and everything else,
// spaces included, stays.
std::string one_line(std::string_view text);

// The words of a text: the non-empty runs between runs of white space.
std::vector<std::string_view> split_white_space(std::string_view text);
// The words joined by single spaces (trimmed, each inner run of white space
// becomes one U+0020).
std::string collapse_white_space(std::string_view text);

// Full Unicode lower-casing in the root locale ("ΣΑΣ" -> "σας",
// "İ" -> "i̇"). Ill-formed bytes become U+FFFD.
std::string to_lower(std::string_view text);
// Lower-cases A-Z only; every other byte is kept, so offsets stay the same.
std::string ascii_lower(std::string_view text);
// Lower-cases each character by its simple Unicode mapping where the
// lower-case form takes as many UTF-8 bytes ("Ä" -> "ä", "К" -> "к",
// "Ó" -> "ó"); every other byte is kept ("İ", "ẞ", ill-formed bytes), so
// offsets stay the same, as with ascii_lower.
std::string lower_keeping_offsets(std::string_view text);
// Upper-cases a-z only, the same way.
std::string ascii_upper(std::string_view text);

// Equal once A-Z are lower-cased in both; every other byte must match as it
// stands. Copies nothing (and needs no ICU).
inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace tovu::text

#endif  // TOVU_BASE_TEXT_UNICODE_H_
