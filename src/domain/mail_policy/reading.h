// What the mail rules read of one mail, read once, and what they ask of it.
//
// A reading holds the mail's text (subject, line feed, body) and what it
// says (its content: the same text with the framing of its body blanked,
// framing.h, and the words of its sender's name that look like codes), and
// what the rules find there:
//   - its codes: the code-like tokens of its content that a code keyword
//     labels or the word for a code names, unless the mail calls them
//     another kind of number, each judged by the words of its own line or
//     the label right above it (codes.h mail_codes), and which of them its
//     decisive words label: a code keyword, or the word for a code in a
//     sentence that asks for the code (a request phrase of
//     language_words.h: "Enter code 207461 to sign in");
//   - whether, no code keyword in it, it calls its codes a kind of their own
//     ("Please quote your booking code"): then a number its bare word for a
//     code labels is that kind's, and none it writes is a verification
//     code;
//   - whether what it says tells a share or a price ("20 % off"): then a
//     number of letters and digits it writes with a share or a price is a
//     discount's;
//   - whether its content reports an event that happened to the account (a
//     notice keyword in a sentence that says more than a code, notice.h
//     has_substantive_notice);
//   - the one code-like code it gives itself, with the line that holds it
//     for evidence.
// Everything a decision asks of the mail afterwards (where a quote of it
// stands, whether that quote reports something, whether a number is held
// back, whether a proposed code is grounded) is asked of the reading.
//
//   const MailReading mail = read_mail(message);
//   if (mail.reports_event) ...
//   if (grounds(mail, candidate)) ...
#ifndef TOVU_DOMAIN_MAIL_POLICY_READING_H_
#define TOVU_DOMAIN_MAIL_POLICY_READING_H_

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

// The texts of a reading, prepared once (reading.cpp).
struct ReadTexts;

struct MailReading {
  std::shared_ptr<const ReadTexts> texts;
  std::vector<std::string> codes;          // in ASCII, in the order the text first has them
  std::vector<std::string> keyword_codes;  // those its decisive words label
  bool codes_of_a_kind = false;
  bool tells_price = false;  // a share or a price in what it says
  bool reports_event = false;
  std::optional<CodeCandidate> own_candidate;
};

MailReading read_mail(const MailMessage& message);

const MailMessage& message_of(const MailReading& mail);
// The mail text, and the content (the same offsets, the framing blanked).
std::string_view text_of(const MailReading& mail);
std::string_view content_of(const MailReading& mail);

// Whether the mail writes `code` (read by code_value, in any form code_spans
// finds) as a number it names no other kind of where it writes it: such a
// number is held back from every text that is said or shown, whatever the
// mail's label for it, once the AI service calls it a code. An order,
// invoice, customer, postal, tracking or discount number, a date, time or
// amount stays whole, as does every number of a mail that calls its codes a
// kind of their own, and one of letters and digits with a share or a price
// where the mail writes it (code_words.h discount_beside).
bool holds(const MailReading& mail, std::string_view code);

// Whether the candidate stands in the mail as the code it proposes: its
// code is no stop word and the mail writes it as a code-like token (digit
// groups a label right before them joins count, "48 29 13") in the line its
// evidence (at most 400 characters, found in the mail text) quotes, or
// alone on the line under it, and not as one of a list of such lines; the
// mail calls no number of that value another kind (a code keyword's or the
// word for a code's label aside, in the sentence it stands in); no other
// token with a digit stands in those lines; the mail labels no other
// code-like code; and, unless a code keyword labels it, the words beside it
// (code_words.h kind_named_beside) name no kind of their own for it. The
// words of the tables add strength (a label in the quote) but are no
// condition; a word further off in the mail changes nothing.
bool grounds(const MailReading& mail, const CodeCandidate& candidate);

// Where a quote of the AI service stands in the mail: found in its subject,
// sender, date or body (content::match_source_quote of them joined by line
// feeds), and, where it stands in the subject or body, its span in the mail
// text and whether some of it lies outside the framing.
struct QuoteSpan {
  bool found = false;
  bool in_text = false;  // in the subject or body
  bool outside_framing = false;
  std::size_t offset = 0;  // in the mail text
  std::size_t length = 0;
};
QuoteSpan find_quote(const MailReading& mail, std::string_view quote);

// Whether a quote, as the AI service wrote it, reports something of the
// mail beyond its codes: some clause of it where the body writes it, the
// framing blanked, outside the clause of each code and the label that ends
// in a colon before it, says more than a code (`codes`, those the mail
// holds, and the codes, keywords and words for a code its own text names),
// advice about one (notice.h says_more_than_codes) or why it was sent (a
// request phrase of language_words.h), in a few words at least. A clause
// after the mail's first code mostly advises about it: it reports only
// where it says when something happened (notice.h tells_when) and neither
// how long the code is valid nor on what condition. In a mail whose code
// keyword labels its code, a sentence about a number of another kind, its
// label right before it, that tells neither when nor what was done with
// money ("Invoice no. 20270000 is attached as a PDF.") is a detail beside
// the code and reports nothing.
bool reports(const MailReading& mail, std::string_view quote, const std::vector<std::string>& codes);

// Where such a clause of the quote stands: in the body (reports), or only in
// the subject, which heads the mail and names what it is about ("Sign in to
// Example"): a quote of the subject alone bears out no summary of an
// event, yet never lets a mail the answer flags go silent.
enum class Reported { nothing, in_subject, in_body };
Reported reported_by(const MailReading& mail, std::string_view quote, const std::vector<std::string>& codes);

// The codes of the mail that each of `texts` names, in turn, each once
// (codes.h named_codes).
std::vector<std::string> named_codes(const MailReading& mail, std::initializer_list<std::string_view> texts);

// Whether a paragraph of its own leads to the first of `codes` in the
// mail's body: one of a few words that does not itself speak of a code,
// above the paragraph of a code that does not stand alone on its line
// (above a code alone on its line, all of it leads to the code).
bool lead_paragraph_above(const MailReading& mail, const std::vector<std::string>& codes);

// Of the mail itself: grounds of its reading, its own candidate, holds.
bool is_grounded(const MailMessage& message, const CodeCandidate& candidate);
std::optional<CodeCandidate> mail_candidate(const MailMessage& message);
bool holds_code(const MailMessage& message, std::string_view code);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_READING_H_
