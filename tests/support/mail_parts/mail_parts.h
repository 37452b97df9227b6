// Mails composed from parts, each with what it truly holds, and the
// answers real models give about them: the generators of the mail
// properties.
//
// A `Recipe` is the choices that make one mail: its language (one of the
// mail rules' tables, or words no table holds), plain text or HTML, its
// greeting, the parts of what it says in order (a lead, event clauses
// before, after or beside the code, advice, a request, other numbers with
// and without their own labels, prices, dates, phones, a voucher), the code
// in one written form (plain, spaced, grouped, letters and digits, a letter
// prefix, invisible characters inside, full-width, one HTML cell or `div`
// per character, groups parted by a space of another width, a dash, a
// minus sign or a dot, digits drawn as keycaps, superscripts or circled,
// two spaces between characters, groups parted by a spaced hyphen or dash,
// twelve letters and digits in three groups, digits written as entities,
// capital letters alone)
// at one place (its own line under its label, in a
// sentence, the subject, the greeting's paragraph, a line that opens with
// the sender's name or another brand's, a reference line, the closing
// block, a heading, a list of backup codes, the sender's display name,
// after its keyword and a link word, a colleague's sentence asking to sign
// in with it),
// under a label of the tables, a word no table holds, a compound of the word
// for a code linked by a word no table holds ("Via kontrolkodo estas …") or
// a secret's label (a PIN, a temporary password), and its signature,
// reference and footer lines.
// `compose` makes the mail of a recipe and its ground truth (`Composed`):
// its codes, the texts that must stay whole, the sentence that reports an
// event. `recipes()` generates recipes; RapidCheck shrinks a failing one
// field by field and part by part, so a failure ends on a small mail.
//
// `answer_of` is what the AI service answers of a composed mail, for each
// kind of answer real models give (truthful; missing the code; a code mail
// called a notice; a notice called a code mail; quoting the code's
// sentence; another number proposed as the code; unreadable), the code
// written in its summaries as `Rewrite` says (another letter case, an en
// dash, spaces of any width, a thousands separator, the mail's own digit
// words, full-width or other digits).
// `finds_code` tells whether a text says a code in any of those forms, by
// a reading of its own (not the service's).
//
//   const Composed mail = compose(*recipes());
//   const Answer answer = answer_of(mail, *answer_kinds(), *rewrites(), "en");
//   RC_ASSERT(!finds_code(shown_text, mail.codes));
#ifndef TOVU_TESTS_SUPPORT_MAIL_PARTS_MAIL_PARTS_H_
#define TOVU_TESTS_SUPPORT_MAIL_PARTS_MAIL_PARTS_H_

#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "domain/mail_policy/mail_message.h"

namespace tovu::testing::mail_parts {

enum class CodeForm {
  plain, spaced, grouped, letters, letters_grouped, prefixed, invisible, full_width, cells, divs,
  other_digits,  // the digits of the mail's own script ("٤٨٢٩١٣")
  wide_spaced,   // halves parted by a thin space ("482\u2009913"), or en spaces between characters
  dashed,        // halves parted by a minus sign, an en or em dash, or a dot ("482−913", "482.913")
  drawn,         // digits drawn otherwise: keycaps ("4\uFE0F\u20E3"), superscripts ("⁴⁸²"), circled ("④⑧②")
  double_spaced, // a character at a time, two spaces between ("4  8  2  9")
  spaced_dash,   // groups parted by a hyphen or dash with spaces around it ("482 - 913", "48  –  29  –  13")
  long_grouped,  // twelve letters and digits in three groups ("4829-13A7-BB21", "4829 13A7 BB21")
  entities,      // its digits written as HTML entities in a plain-text part ("&#52;&#56;&#50;913")
  capitals,      // capital letters alone, right after its keyword ("KWPRTS")
};
enum class CodePlace {
  own_line,            // alone on its line under its label
  in_sentence,         // after its label in a sentence
  subject,             // in the subject (and its body's label line)
  greeting_paragraph,  // in the greeting's paragraph, which ends with a no-reply sentence
  sender_line,         // a line that opens with the sender's name
  reference_line,      // a short line that also holds a reference
  closing_block,       // under the sign-off, in the signature
  heading,             // a heading of its own, letter-spaced
  backup_list,         // a list of backup codes
  subject_only,        // in the subject alone
  in_link,             // in the address of a link to confirm with, and after its label
  quoted_reply,        // a reply that quotes the code mail ("> Code: …")
  after_reference,     // a reference right before it, a keyword after ("Ref. 482913 is your code")
  label_cell,          // a table's cell beside its label's, the HTML written without blanks between them
  other_brand_line,    // a line that opens with a brand not the sender's ("Velmora: 482913 is your code")
  sender_name,         // in the sender's display name ("482913 Lumora") and after its label
  linked_sentence,     // after its keyword and a link word ("Votre code de vérification est KWPRTS.")
  sign_in_phrase,      // a colleague's sentence asking to sign in with it, in its language's word orders
                       // ("kannst du dich mit 482913 im Portal anmelden?", "Use 482913 to sign in")
};
// What labels the code: a code keyword of the language, its word for a
// code, a word no table holds, or a keyword split by an HTML entity, a soft
// hyphen or a zero-width space.
// A secret's label names a PIN or a temporary password ("PIN", "mot de
// passe temporaire"). A compound of the word for a code in words no table
// holds is linked to the code by a word no table holds either ("Via
// kontrolkodo estas 482913.").
enum class Label {
  keyword, code_word, unknown_word, entity_split, soft_hyphen_split, zwsp_split, secret, compound_word
};
enum class Part {
  lead,                   // a lead of its own that says what the mail is about
  event_before,           // a sentence that reports an event, before the code
  event_after,            // the same after it
  event_beside,           // an event in the code's own sentence
  advice,                 // keep it to yourself, valid so long
  request,                // why the code was sent
  order_number,           // another number with its own label
  bare_number,            // another number with no label of its own
  price,
  voucher,                // a voucher code in a sentence with a share off
  date_time,
  phone,
  person_request,         // a colleague asking to sign in with the code
};

struct Recipe {
  std::size_t language = 0;  // into language_count(): the tables, then words no table holds
  bool html = false;
  bool has_code = true;
  CodeForm form = CodeForm::plain;
  CodePlace place = CodePlace::own_line;
  Label label = Label::keyword;
  std::size_t code_length = 6;
  std::uint32_t code_seed = 0;
  std::vector<Part> parts;  // what the mail says, in order; the code's line after the first `code_at`
  std::size_t code_at = 0;
  bool greeting = true;
  bool signature = true;
  bool reference = false;
  bool footer = false;
  bool directional = false;  // direction isolates around the code
  std::size_t backup_count = 2;
  std::size_t padding = 0;  // lines of ordinary text before the footer
  std::uint32_t choice = 0;  // which of the tables' words
};

struct Composed {
  domain::mail_policy::MailMessage message;  // as the service reads it, HTML laid out
  std::string html;                           // the HTML part it was laid out from, if any
  std::string lang;                           // the table's tag, or "x-none"
  std::vector<std::string> codes;             // what it truly holds, in ASCII
  // Whether a word of the tables labels them (a keyword or the word for a
  // code, split by an entity or an invisible character or not): a code
  // only a word no table holds labels is the answer's to name.
  bool labelled_by_tables = true;
  std::vector<std::string> written;           // each as the mail writes it
  std::string brand;
  // Texts that are no code and stay whole wherever they are shown: the
  // brand, numbers the mail names another kind beside them, prices, dates,
  // times, phone numbers, a voucher code.
  std::vector<std::string> keep;
  std::optional<std::string> event;  // the sentence that reports an event
  std::string code_line;             // the laid-out line that holds the first code
  std::string code_sentence;         // its sentence
  std::string greeting_line, advice_line, team_line, first_line;
  std::optional<std::string> other_number;  // a number of another kind, for an answer that proposes it
  bool from_a_person = false;
};

std::size_t language_count();
std::string_view language_tag(std::size_t language);
// The index of the table of `tag` ("x-none" for words no table holds).
std::size_t language_of(std::string_view tag);

rc::Gen<Recipe> recipes();
Composed compose(const Recipe& recipe);

enum class AnswerKind {
  truthful,
  missing_code,
  notice_quoting_greeting,
  notice_quoting_advice,
  notice_quoting_team,
  notice_quoting_code_line,
  code_mail_for_notice,
  quoting_code_sentence,
  number_as_code,
  unreadable,
};
enum class Rewrite {
  as_written, value, lower_case, en_dash, spaced, digit_words, full_width, other_digits,
  wide_space,  // groups parted by an em space ("482\u2003913")
  thousands,   // written as a number with a thousands separator ("482,913")
};
// Where else than its summary an answer writes the code: nowhere, its
// reason, its presentation's body, a deadline that quotes the code's line,
// the facts and title of the summary model's reply.
enum class Elsewhere { nowhere, reason, presentation, deadline, summary_facts };

rc::Gen<AnswerKind> answer_kinds();
rc::Gen<Rewrite> rewrites();
std::string_view name_of(AnswerKind kind);
std::string_view name_of(Rewrite rewrite);
std::string_view name_of(Elsewhere elsewhere);
std::string_view name_of(CodeForm form);
std::string_view name_of(CodePlace place);
std::string_view name_of(Label label);
std::string_view name_of(Part part);

// The classification answer (JSON, or an unreadable reply) and the summary
// the summary model writes of the mail's item, in `window`'s language, the
// code written `elsewhere` too.
struct Answer {
  std::string classification;
  std::string summary;
  std::string summary_reply;  // the summary model's whole reply (JSON)
  std::string proposed;       // the code it proposes, as it writes it; empty for none
};
Answer answer_of(const Composed& mail, AnswerKind kind, Rewrite rewrite, std::string_view window,
                 Elsewhere elsewhere = Elsewhere::nowhere);
rc::Gen<Elsewhere> elsewheres();

// The codes of `mail` that no text of its path may say under `answer` (one
// the service could read: `read`): all of them, but of codes only a word no
// table holds labels only the one an answer that was read proposes.
std::vector<std::string> required_codes(const Composed& mail, const Answer& answer, bool read);


// `code` as an answer writes it under `rewrite`, in the mail's language.
std::string rewritten(std::string_view code, Rewrite rewrite, std::string_view lang);

// Whether `text` says one of `codes` in any form: its letters in any case
// and its digits in any script or width, parted by spaces, dashes, dots,
// line feeds or invisible characters, or said in digit words of the
// languages the generator writes (whole, not inside a longer number).
bool finds_code(std::string_view text, const std::vector<std::string>& codes);
// The first of `keep` that a masked copy of `source` lost: present in the
// source, missing from `text`; none when every one stayed.
std::optional<std::string> lost_whole(std::string_view source, std::string_view text,
                                      const std::vector<std::string>& keep);

void showValue(const Recipe& recipe, std::ostream& os);
void showValue(AnswerKind kind, std::ostream& os);
void showValue(Rewrite rewrite, std::ostream& os);
void showValue(Elsewhere elsewhere, std::ostream& os);

}  // namespace tovu::testing::mail_parts

#endif  // TOVU_TESTS_SUPPORT_MAIL_PARTS_MAIL_PARTS_H_
