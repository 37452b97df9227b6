// Where a text says a code, in whatever form the text writes it: what
// every shown, spoken, stored or returned text masks (codes.h mask_codes,
// replace_codes).
//
// A code (ASCII letters and digits) is said where the text writes its
// characters in order: letters in either case, a Cyrillic or Greek letter
// drawn as a Latin capital read as it ("Х7Q2ZК9"); digits and letters in any
// width or script (code_alnum_of: "５", "٥", "५", "⁵"); between two of
// them at most seven characters that part groups, at most three of them no
// space (spaces of every kind, hyphens and dashes, a minus sign, a full
// stop, a comma or a middle dot: "482  -  913")
// and any number of the invisible characters and direction marks mailers
// set inside codes; a line feed only between characters that each stand alone
// on their line (a code laid out one character to a line). A code is also
// said character by character with its digits in the digit words of any
// language of the tables (language_words.h: "four eight two", "oh" for
// zero, "vier acht zwei", "четыре восемь", "四八二", "Z G siete R"), whole
// words parted by
// spaces, hyphens or commas, the words of a script without spaces parted
// by nothing. A code
// is never said inside a longer number or word: the character before it
// reads as no digit where the code begins with one, as no letter where it
// begins with a letter, and the same after it. A letter prefix written
// before it ("G-482917": one to three capitals and a hyphen) is said with
// it. Spans run left to right and never overlap; of two codes at one place
// the longer.
//
//   said_spans("Your code is 482–913.", {"482913"}) == {{13, 9}}
#ifndef TOVU_DOMAIN_MAIL_POLICY_SAID_CODES_H_
#define TOVU_DOMAIN_MAIL_POLICY_SAID_CODES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovu::domain::mail_policy {

// A stretch of a text, in bytes of the text as written.
struct TextSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool operator==(const TextSpan&) const = default;
};

std::vector<TextSpan> said_spans(std::string_view text, const std::vector<std::string>& codes);

// The spans of `a` and `b` (each left to right, none overlapping) in one
// list left to right, a span that overlaps one before it left out.
std::vector<TextSpan> merged_spans(const std::vector<TextSpan>& a, const std::vector<TextSpan>& b);

// The bytes at `at` of a character a reader does not see: an invisible or
// formatting character (code_text.h invisible_at), a direction mark, an
// embedding, override or isolate; 0 for any other.
std::size_t unseen_at(std::string_view text, std::size_t at);

// The ASCII capital a Cyrillic or Greek letter is drawn as ("Х" and "Χ" as
// "X"), '\0' for any other character: a code's letter written so is the
// code's.
char latin_look_alike(char32_t c);

// Whether `c` is a combining diacritical mark ("\u0309"), which a digit
// does not take: one set on a code's digit is read past ("48\u03092913").
bool is_diacritic(char32_t c);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_SAID_CODES_H_
