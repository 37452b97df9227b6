// Whether a mail's text carries a real account or business notice, and
// whether a text says more than a code and advice about it.
//
// A notice says what happened to the account (a sign-in, a changed
// password, a suspension); a line that only advises about a code (keep it
// to yourself, nobody will ask for it, it is valid so long) is none,
// whatever heading it carries. A text is read clause by clause
// (spoken::sentences_of). A clause speaks of a code when it holds a code
// keyword, the word for a code (language_words.h), a code the text labels
// (text_codes), a masked code or advice about a code (the advice phrases
// of language_words.h); left out of it are the headings that only name a
// notice (its notice and safety headings), so that a clause of nothing
// else says nothing.
//
//   has_substantive_notice("Security alert: new sign-in from Linux. Your code is 551264") == true
//   has_substantive_notice("Your code is 482913. Security alert: never share it.") == false
#ifndef TOVU_DOMAIN_MAIL_POLICY_NOTICE_H_
#define TOVU_DOMAIN_MAIL_POLICY_NOTICE_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

// Whether the text holds a substantive-notice keyword (language_words.h,
// compared after full lower-casing) in a sentence with a clause that says
// more than a code and advice about it. A heading with nothing beside it
// heads the sentence after it, and counts at the end of the text (a
// subject read alone).
bool has_substantive_notice(std::string_view text);

// The same of `lowered`, already lower-cased.
bool has_substantive_notice_lowered(std::string_view lowered);

// Whether some clause of the text says more than a code and advice about
// it.
bool says_more_than_code(std::string_view text);

// Where the first of `codes` stands in a mail's body: the body with its
// framing blanked (framing.h), the bounds of the sentence and the start of
// the paragraph that hold the code, and whether it stands alone on its
// line.
// `in_body` is false when the body holds none of them.
struct CodePlace {
  std::string content;
  bool in_body = false;
  bool alone = false;
  std::size_t sentence_start = 0;
  std::size_t clause_start = 0;  // of the code's clause within its sentence
  std::size_t sentence_end = 0;
  std::size_t paragraph_start = 0;
};
CodePlace code_place(const MailMessage& message, const std::vector<std::string>& codes);

// Whether a mail that holds `codes` says something beside them, read from
// the mail itself in any language: a paragraph of a few words stands
// before the one that holds its first code in what it says (its framing
// set aside), other than what leads to a code set on a line of its own;
// or its subject, or what it says up to the end of the code's sentence,
// names a notice (has_substantive_notice: "检测到异常登录，您的验证码是482913").
bool reports_beside_codes(const MailMessage& message, const std::vector<std::string>& codes);

// Whether `quote`, a quote of the mail, reports something of it beside its
// codes and advice about them: where the quote stands in the mail's body
// before the clause of its first code (in its subject when it has no
// body), it holds no code and a clause of it outside the body's framing
// (framing.h) says more than a code and advice about it, `codes` (those
// the mail holds) and those the mail names counted as codes. A quote of the
// sender or the date, of the code's clause or of what follows it, or one
// the body does not hold, reports nothing.
bool reports_beside_code(const MailMessage& message, std::string_view quote, const std::vector<std::string>& codes);
// Whether any of `quotes` does, the mail framed and its codes read once.
bool reports_beside_code(const MailMessage& message, std::initializer_list<std::string_view> quotes,
                         const std::vector<std::string>& codes);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_NOTICE_H_
