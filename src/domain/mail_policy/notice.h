// Whether a mail's text carries a real account or business notice, and
// whether a text says more than a code and advice about it.
//
// A notice says what happened to the account (a sign-in, a changed
// password, a suspension); a line that only advises about a code (keep it
// to yourself, nobody will ask for it, it is valid so long) is none,
// whatever heading it carries. A text is read clause by clause
// (spoken::sentences_of). A clause speaks of a code when it holds a code
// keyword, the word for a code with no kind beside it (code_words.h
// kind_beside_word: "κωδικός πρόσβασης" is a password), a code the text labels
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
// compared in the folded text, text::fold_text), not inside a phrase that
// tells why a code is sent ("Let's get your email verified"), in a
// sentence with a clause that says more than a code and advice about it,
// or in a clause that says more than the keyword, a code and advice (the
// event of the clause that gives the code: "Mit dem Code 551234 wurde ein
// neues Gerät hinzugefügt"; not "验证码482913即将到期"). A heading with
// nothing beside it heads the sentence after it, and counts at the end of
// the text (a subject read alone).
bool has_substantive_notice(std::string_view text);

// The same of `lowered`, already lower-cased.
bool has_substantive_notice_lowered(std::string_view lowered);

// Whether some clause of the text says more than a code and advice about
// it.
bool says_more_than_code(std::string_view text);
// The same, `codes` (those the text may hold) counted as codes too.
bool says_more_than_codes(std::string_view text, const std::vector<std::string>& codes);

// Whether a clause tells an event in a language's own word order only
// under a condition, a time still to come or a verb made conditional
// ("Vaše heslo bylo by změněno", "Your password may have been reset"): it
// reports nothing done.
bool tells_conditioned_event(std::string_view clause);

// Whether a sentence of `text` (its clauses, slices of `text` as
// spoken::sentences_of parts them) ends with a question mark: its last
// clause asks and tells nothing done ("Was your password changed?", "Er
// adgangskoden blevet ændret?"; the clause before "– was this you?" still
// tells its event). A question mark beside an exclamation mark ("?!",
// "!?") asks only where the clause's words do (language_words.h
// question_words): "Your password has been reset?!" tells its event.
bool asks_question(std::string_view text, const std::vector<std::string_view>& sentence);

// Whether a text says when something happened: a time of day ("09:12",
// "9h12", "9時12分", "09시"), a date in digits ("03.03.2027", "2027-03-04",
// "3/4/27", "2027年3月", "3月4日") or an IP address ("203.0.113.5"). Advice
// about a code says how long it stays valid, never when it was used.
bool tells_when(std::string_view text);

// Whether a line of what a mail says reports something by its length: a
// few words, or a few characters of a script written without spaces; a
// heading of a word or two ("Security alert") does not.
bool is_substantial(std::string_view line);

// Where the first of `codes` stands in a mail's body (`body` as written,
// `content` the same with its framing blanked, framing.h): the bounds of
// the sentence and of the clause that hold it and the start of its
// paragraph in `content`, and whether it stands alone on its line.
// `in_body` is false when the content holds none of them.
struct CodePlace {
  std::string content;
  bool in_body = false;
  bool alone = false;
  std::size_t sentence_start = 0;
  std::size_t clause_start = 0;  // of the code's clause within its sentence
  std::size_t sentence_end = 0;
  std::size_t paragraph_start = 0;
};
CodePlace code_place(std::string_view body, std::string content, const std::vector<std::string>& codes);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_NOTICE_H_
