// Whether a text calls one of its code tokens a verification code.
//
// `is_labelled_code` looks 90 characters either side of the token: a code
// keyword before it (with nothing code-like in between but numbers with a
// label of their own, "Verification code for customer no. 88120453:
// 551234", or only a list of codes joined by connectors such as "或"; a
// token with such a label right before it, words after the keyword, is
// that label's), or right after it ("是您的验证码",
// "is your verification code"), labels it; an order, invoice or tracking
// keyword closer before it, or right after it, makes it that number instead;
// a token inside a keyword is a piece of the label, never a code.
// `is_keyword_adjacent` is the looser test without windows: a code keyword
// anywhere before the token with at most ":", "=", quotes, commas, "为", "是"
// or "is" in between, or a code keyword after it with at most delimiters or
// a link phrase in between.
//
// The forms taking a CodeText judge many tokens of one text; the token must
// be given by its byte offset and length in the text's folded copy
// (CodeToken::offset and length). The forms taking the text itself take
// them in the text as written.
#ifndef TOVU_DOMAIN_MAIL_POLICY_LABELLED_CODE_H_
#define TOVU_DOMAIN_MAIL_POLICY_LABELLED_CODE_H_

#include <cstddef>
#include <string_view>

#include "domain/mail_policy/code_text.h"

namespace tovu::domain::mail_policy {

bool is_labelled_code(std::string_view text, std::size_t offset, std::size_t length);
bool is_labelled_code(const CodeText& text, std::size_t offset, std::size_t length);

bool is_keyword_adjacent(std::string_view text, std::size_t offset, std::size_t length);
bool is_keyword_adjacent(const CodeText& text, std::size_t offset, std::size_t length);

// Whether the folded text holds a word for a code (language_words.h) at
// all: without one no token is named by one (code_words.h).
bool may_hold_code_word(std::string_view folded);

// Whether the text calls the token an order, invoice or tracking number: an
// order keyword in the 90 characters before it, nearer than any code
// keyword, with nothing code-like between ("Kargo takip kodunuz: TR551231"),
// or one right after it ("12345678 is your order number").
bool is_order_number(const CodeText& text, std::size_t offset, std::size_t length);

// Whether a code keyword ends right before `offset` with at most what
// `is_keyword_adjacent` allows between, or the word for a code or a code
// keyword with at most link words between (code_words.h named_right_before):
// where digit groups are read as one code. The keywords of `text` must be
// found.
bool labelled_right_before(const CodeText& text, std::size_t offset);

// Whether a code keyword ends right before `offset` with at most what
// `is_keyword_adjacent` allows between, a line feed among it ("验证码:"
// over "CSUM"). The keywords of `text` must be found.
bool keyword_adjacent_before(const CodeText& text, std::size_t offset);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_LABELLED_CODE_H_
