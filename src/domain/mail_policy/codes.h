// Verification codes in a text: whether a mail mentions a code at all
// (`potential_code`), whether a text about to be spoken would repeat or
// name one of its codes (`reject_spoken_codes`, `named_codes`), and where a
// text writes those codes (`code_spans`, `mask_codes`, read through the
// invisible characters mailers set inside codes). What the rules read of
// one whole mail, its grounded candidate among it, is reading.h's.
//
// Codes are read as code_text.h reads them (full-width forms and the digits
// of every script as ASCII, digit groups right after a label or alone on
// their line as one code; dates, times, addresses and pieces of words are
// no codes) and are always given, compared and offered in ASCII. A mail's
// codes are the tokens of what it says (its framing blanked, framing.h)
// that a code keyword labels (labelled_code.h) or the word for a code names
// (code_words.h), unless the mail calls them an order, invoice or tracking
// number, or, for the word for a code alone, the words beside them name
// their kind (code_words.h kind_named_beside: "Please quote your booking
// code" under "Code: RB58213"); a word of its sender's name is none. A
// label on another line than the token (the subject over the body) names
// it only where it stands alone on its line or is the only number the
// text writes, a duration's aside: "Velmora · 31877 · Windows 11" under
// the subject "Your verification code" is no code. Beside a labelled
// code with digits, the words of a text written in capitals around a label
// in capitals ("YOUR VERIFICATION CODE IS 551223") are no second codes.
#ifndef TOVU_DOMAIN_MAIL_POLICY_CODES_H_
#define TOVU_DOMAIN_MAIL_POLICY_CODES_H_

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/mail_policy/said_codes.h"

namespace tovu::domain::mail_policy {

inline constexpr std::string_view kSpokenCodeRejection = "摘要包含验证码，未播报；请重试整理";

// The code a candidate's text stands for, in ASCII: 4 to 10 letters and
// digits in any form code_text.h reads ("５５１２２４", "৫৫১২২৪" and
// "551224" alike), or 4 to 10 digits written in groups parted by single
// spaces or hyphens, joined ("551 224" -> "551224"); none for anything else
// and for a stop word.
std::optional<std::string> code_value(std::string_view code);

// Whether the mail text holds a code keyword, or names a code in other
// words (mail_codes).
bool potential_code(const MailMessage& message);

// Fails with kSpokenCodeRejection when `spoken` writes a code of the message
// in any form (code_spans): a code-like token that what the mail says (its
// framing blanked, as mail_codes reads it) labels or that the word for a
// code names (with a digit), or, in a mail that labels no code-like token,
// a lower-case word token that is both labelled and keyword-adjacent. It
// fails the same way when `spoken` itself so labels a code-like token that
// the mail holds there, whatever words the mail uses for it ("Your
// verification code is 551219" of a mail "Nambari: 551219").
// A token the mail calls an order, invoice or tracking number, or whose
// kind it names where it writes it (code_words.h kind_named_near), is
// no code for either test.
Result<void> reject_spoken_codes(const MailMessage& message, std::string_view spoken);

// The codes of the message that `spoken` names, each once in ASCII: none
// exactly when reject_spoken_codes passes it. Whatever holds such a text (a
// summary, a reason, a review's analysis) is kept from speech and shown
// with those codes masked.
std::vector<std::string> named_codes(const MailMessage& message, std::string_view spoken);
// Those of each of `texts`, in turn, each once: the message read once.
std::vector<std::string> named_codes(const MailMessage& message, std::initializer_list<std::string_view> texts);
// The same of a mail text already prepared.
std::vector<std::string> named_codes(const CodeText& mail, std::initializer_list<std::string_view> texts);

// `codes` without the words of `sender` (the display name of the mail's
// sender): a brand is never a code ("Velmora" of "Velmora: 验证码"); a word
// that holds a digit is no brand.
void drop_sender_words(std::vector<std::string>& codes, std::string_view sender);

// `codes` with each of `more` not already among them appended.
void add_codes(std::vector<std::string>& codes, const std::vector<std::string>& more);

// The code-like codes the message names in what it says (its framing
// blanked), each once, in ASCII, in the order the mail text first has
// them. Lower-case words are left out: next to a keyword ("Your
// verification code") they cannot be told from the code.
std::vector<std::string> mail_codes(const MailMessage& message);
// The same of any text.
std::vector<std::string> text_codes(std::string_view text);

// The building blocks of a mail's reading (reading.h).
//
// A code of a prepared text (mail_codes reads those of a mail's content),
// and whether a code keyword labels it there (labelled_code.h) rather than
// only the word for a code (code_words.h); with `words`, lower-case word
// tokens that are both labelled and keyword-adjacent too.
struct TextCode {
  std::string value;
  bool by_keyword = false;
};
std::vector<TextCode> text_codes_of(const CodeText& prepared, bool words);
// Whether the prepared text holds `code` as a code-like token that it does
// not call an order, invoice or tracking number nor name another kind of
// anywhere it writes it, nor, when `beside_digits` (the text labels a code
// with digits), as a word of its text in capitals.
bool holds_token(const CodeText& text, std::string_view code, bool beside_digits);
// `content` with each code-like token that is a word of the sender's name
// ("NORDVIK" of a mail from Nordvik) blanked: a brand is no code, and does
// not stand between a label and its code.
std::string without_sender_name(std::string content, std::string_view sender);

// Where `text` writes one of `codes` (each ASCII letters and digits, digit
// groups joined as by code_value), inside longer runs of letters and digits
// too: in full-width forms, in the digits of any script, and with single
// spaces or hyphens between its digits ("５５１２２４", "٥٥١٢٢٤",
// "551 224", "55-12-24" for 551224), the invisible characters set inside
// it included ("551\u200B224", "551&shy;224"). A code of digits is also found said
// digit by digit in words: whole English digit words (any case) or Chinese
// numerals, parted by white space, hyphens or commas, the numerals also by
// nothing ("five five one two two four", "Five-five-one-two-two-four",
// "五五一二二四"). Left to right, never overlapping; of two codes at one
// place the longer.
std::vector<TextSpan> code_spans(std::string_view text, const std::vector<std::string>& codes);

// What stands for a masked code.
inline constexpr std::string_view kMaskedCode = "••••••";

// `text` with each place that says one of `codes` in any form
// (said_codes.h said_spans: another case, dashes, digit words of any
// language, a letter prefix with it) replaced by `replacement`; mask_codes
// replaces it by kMaskedCode.
std::string replace_codes(std::string_view text, const std::vector<std::string>& codes,
                          std::string_view replacement);
std::string mask_codes(std::string_view text, const std::vector<std::string>& codes);

// The display name of `sender` (spoken::sender_name) without each word of
// it that says one of `codes` in any form (said_spans), the words kept
// joined by single spaces: the name a notice of the mail may introduce it
// by ("2097, Anna Berg" of a mail whose code is 2097 is "Anna Berg"; the
// code said across two words, "20 97", takes both).
std::string name_without_codes(std::string_view sender, const std::vector<std::string>& codes);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_CODES_H_
