// The mails the property "never speak, show or find a code" once shrunk
// to, each kept as a case: a code written in its greeting's paragraph, on
// a line that opens with the sender's name or holds a reference, in its
// closing block, in the subject alone, in a table's cell or a link's
// address, quoted in a reply, a letter prefix, groups of letters and
// digits, a list of backup codes, labels split by invisible characters,
// other scripts' digits, groups parted by spaces of other widths; answers
// that write it in another case, with an en dash or an em space, as a
// number with a thousands separator, in digit words or full-width, in
// their reason, deadline, presentation or the summary's facts; groups after
// a reference and after a compound of the word for a code in words no
// table holds. Each goes
// its whole path (support/mail_parts/mail_path.h) and no text says its
// code, nothing finds it, and the brand, phone and order number it holds
// stay whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/mail_parts/mail_parts.h"
#include "support/mail_parts/mail_path.h"

namespace tovu::testing::mail_parts {
namespace {

// One row of the table: the recipe says what mail to build, and the next three fields with the
// window say what answer is given about it. Rows are filled by position, so a new field belongs at
// the end or each row has to be revised; name and window are both strings, and a swap of those two
// would still compile.
struct Shape {
  // Printed when the row fails and used for nothing else, so it may be reworded freely. All rows
  // run inside one TEST, which makes this text the way to tell which one failed.
  std::string name;
  Recipe recipe;
  AnswerKind kind;
  // Reaches answer_of but not compose: changing it alters how the answer writes the code and
  // leaves the mail as it was. The same holds for kind and elsewhere.
  Rewrite rewrite;
  Elsewhere elsewhere;
  // Given both to answer_of and to the path's run, so the answer and the run agree on it. The rows
  // use "en" and "zh", independently of the mail's own language: the Serbian mail runs under "zh",
  // the Korean one under "en".
  std::string window;
};

// Builds the plain base that the rows vary: the arguments choose language, form, place and label,
// and the rest is held small. recipe("fr", CodeForm::plain, CodePlace::own_line, Label::keyword)
// gives no parts, no greeting, no signature and directional false. A row that needs more takes the
// result into a local and overwrites fields there.
Recipe recipe(std::string_view lang, CodeForm form, CodePlace place, Label label, std::vector<Part> parts = {},
              bool directional = false) {
  // Fields not assigned below, such as code_seed, choice, html and padding, keep what Recipe
  // itself gives them. A change to those defaults therefore also changes the mails of the rows
  // that leave them alone.
  Recipe r;
  // The tag is plain text, so a misspelt one is not caught by the type system as a wrong CodeForm
  // or Label would be.
  r.language = language_of(lang);
  r.form = form;
  r.place = place;
  r.label = label;
  // Not the whole length for every form: compound_groups keeps this 4, and its code is noted as
  // "JRWT-EZZY-6C2Z", three groups of four. Rows that need another length set it afterwards, as
  // lettered_name does with 6.
  r.code_length = 4;
  // parts was taken by value, so its buffer can be handed over without a second copy; it must not
  // be read after this line.
  r.parts = std::move(parts);
  // Greeting and signature start off so that a mail holds one only where its row asks for it. Code
  // that wants them has to set them after this function returns, because it takes no argument for
  // either.
  r.greeting = false;
  r.signature = false;
  r.directional = directional;
  // No row raises this, so the one placed in a backup list also keeps a count of 1.
  r.backup_count = 1;
  return r;
}

// The recipes that need more than recipe() offers are finished first, then the table copies them,
// then the loop runs each row. A field set on a local after the table is built would not reach its
// row, so new adjustments belong above the array.
TEST(MailShapes, TheShapesThatOnceSpokeACodeHoldEverywhere) {
  Recipe closing = recipe("zh-Hans", CodeForm::cells, CodePlace::closing_block, Label::entity_split, {}, true);
  closing.signature = true;
  Recipe greeted = recipe("zh-Hans", CodeForm::invisible, CodePlace::label_cell, Label::soft_hyphen_split, {}, true);
  greeted.greeting = true;
  Recipe html_cell = recipe("zh-Hans", CodeForm::grouped, CodePlace::label_cell, Label::entity_split,
                            {Part::event_beside});
  html_cell.html = true;
  Recipe person = recipe("zh-Hans", CodeForm::cells, CodePlace::own_line, Label::keyword,
                         {Part::person_request, Part::voucher}, true);
  person.choice = 2;  // LUMORA, in the subject of a colleague's mail
  // The length and the seed go together here: six characters are what "GP6TA3" needs, and the base
  // length of 4 could not give it. Nothing in the test compares the drawn code with that note, so
  // if the drawing of codes changes, the row may still pass while no longer holding letters and
  // digits in turn.
  Recipe lettered_name = recipe("en", CodeForm::letters, CodePlace::sender_name, Label::keyword);
  lettered_name.code_length = 6;
  lettered_name.code_seed = 7;  // "GP6TA3", its letters and digits taking turns
  Recipe tight_cells = recipe("de", CodeForm::letters_grouped, CodePlace::label_cell, Label::zwsp_split, {Part::price});
  tight_cells.html = true;
  tight_cells.choice = 15;
  Recipe colleague = recipe("en", CodeForm::plain, CodePlace::own_line, Label::keyword, {Part::person_request});
  // Carries four parts around the code and a greeting, with the length, seed and choice all
  // pinned. Keep these values together when editing, since the row's name promises a brand's code
  // line inside a colleague's mail and no assertion checks that the mail still has one.
  Recipe branded = recipe("no", CodeForm::wide_spaced, CodePlace::sender_line, Label::keyword,
                          {Part::advice, Part::person_request, Part::request, Part::bare_number}, true);
  branded.code_length = 5;
  branded.code_seed = 402397;
  branded.code_at = 1;
  branded.greeting = true;
  branded.choice = 1;
  Recipe prefixed = recipe("pt", CodeForm::prefixed, CodePlace::sender_line, Label::unknown_word,
                           {Part::phone, Part::request, Part::price, Part::voucher, Part::lead});
  prefixed.code_length = 5;
  prefixed.code_seed = 161666;
  prefixed.choice = 3;
  Recipe numbered = recipe("ja", CodeForm::plain, CodePlace::sender_line, Label::keyword);
  numbered.code_seed = 208102;
  numbered.code_at = 1;
  numbered.reference = true;
  // The choice matters to the row: 認証番号 ends in 番号, the word for a number, which is the case its
  // name describes. If 11 came to select another keyword, the row would quietly test something
  // else.
  numbered.choice = 11;  // 認証番号
  // Going by the row names, wide_spaced gives en spaces here and a thin space in quoted_thin, so
  // the form alone does not settle which space is used. Changing the other fields may change the
  // width as well.
  Recipe wide_cells = recipe("ar", CodeForm::wide_spaced, CodePlace::own_line, Label::unknown_word,
                             {Part::voucher, Part::advice});
  wide_cells.html = true;
  wide_cells.code_length = 7;
  wide_cells.code_seed = 476261;
  wide_cells.greeting = true;
  wide_cells.signature = true;
  wide_cells.padding = 40;
  wide_cells.choice = 27;
  // The code's place is the subject alone, yet the body is still filled with three parts and a
  // footer, so there is other text for the answer and the path to work on.
  Recipe subject_letters = recipe("ja", CodeForm::letters, CodePlace::subject_only, Label::entity_split,
                                  {Part::phone, Part::event_before, Part::advice}, true);
  subject_letters.html = true;
  subject_letters.code_seed = 483033;
  subject_letters.code_at = 2;
  subject_letters.footer = true;
  subject_letters.choice = 25;
  Recipe quoted_thin = recipe("ca", CodeForm::wide_spaced, CodePlace::quoted_reply, Label::unknown_word,
                              {Part::lead, Part::voucher, Part::phone, Part::advice, Part::event_beside}, true);
  quoted_thin.code_seed = 285638;
  quoted_thin.code_at = 2;
  quoted_thin.greeting = true;
  quoted_thin.choice = 12;
  // Differs from compound_groups in place and label while sharing the long_grouped form: the
  // groups follow a reference here and stand in a sentence there.
  Recipe referenced_groups = recipe("zh-Hans", CodeForm::long_grouped, CodePlace::after_reference, Label::secret,
                                    {Part::bare_number, Part::person_request});
  referenced_groups.code_seed = 13;
  referenced_groups.padding = 40;
  Recipe compound_groups = recipe("zh-Hans", CodeForm::long_grouped, CodePlace::in_sentence, Label::compound_word);
  compound_groups.code_seed = 44510;  // "JRWT-EZZY-6C2Z"
  // Each row pairs one mail with one answer; the table is not a cross product, so a combination
  // that is not listed is not run here. Rows with AnswerKind::unreadable, the ones named "no
  // answer", still fill in rewrite and elsewhere because the layout needs them. The array takes
  // its size from its rows, so adding one needs no count.
  const Shape shapes[] = {
      {"a colleague's code in three groups after a reference, its keyword after it", referenced_groups,
       AnswerKind::truthful, Rewrite::thousands, Elsewhere::nowhere, "zh"},
      {"hyphened groups after a compound of the word for a code and a word no table holds", compound_groups,
       AnswerKind::missing_code, Rewrite::lower_case, Elsewhere::summary_facts, "en"},
      {"letters in the subject alone, an answer that parts them by an em space", subject_letters,
       AnswerKind::notice_quoting_greeting, Rewrite::wide_space, Elsewhere::summary_facts, "zh"},
      {"a thin space in a quoted code under a word no table holds, proposed as written", quoted_thin,
       AnswerKind::quoting_code_sentence, Rewrite::as_written, Elsewhere::deadline, "zh"},
      {"a keyword that ends in a word for a number, a reference below", numbered,
       AnswerKind::notice_quoting_code_line, Rewrite::as_written, Elsewhere::presentation, "en"},
      {"en spaces between the characters under a word no table holds, proposed as written", wide_cells,
       AnswerKind::truthful, Rewrite::as_written, Elsewhere::reason, "zh"},
      {"groups parted by a thin space", recipe("en", CodeForm::wide_spaced, CodePlace::in_sentence, Label::keyword),
       AnswerKind::missing_code, Rewrite::as_written, Elsewhere::nowhere, "en"},
      {"an answer that parts the groups by an em space",
       recipe("de", CodeForm::plain, CodePlace::own_line, Label::keyword, {Part::event_after}),
       AnswerKind::truthful, Rewrite::wide_space, Elsewhere::presentation, "en"},
      {"an answer that writes the code as a number", recipe("fr", CodeForm::plain, CodePlace::own_line, Label::keyword),
       AnswerKind::quoting_code_sentence, Rewrite::thousands, Elsewhere::reason, "zh"},
      {"a colleague's mail, the code under a label", colleague, AnswerKind::code_mail_for_notice,
       Rewrite::value, Elsewhere::nowhere, "en"},
      {"a colleague's mail holding a brand's code line, the brand named in the reason", branded,
       AnswerKind::notice_quoting_code_line, Rewrite::value, Elsewhere::reason, "zh"},
      {"a prefixed code an answer proposes with its prefix, under a word no table holds", prefixed,
       AnswerKind::quoting_code_sentence, Rewrite::as_written, Elsewhere::nowhere, "en"},
      {"letters in groups in the cell right after its label's, beside a price", tight_cells,
       AnswerKind::notice_quoting_advice, Rewrite::value, Elsewhere::summary_facts, "en"},
      {"a prefixed code in a table's cell, its label split by a soft hyphen",
       recipe("zh-Hans", CodeForm::prefixed, CodePlace::label_cell, Label::soft_hyphen_split, {Part::order_number}),
       AnswerKind::notice_quoting_greeting, Rewrite::spaced, Elsewhere::deadline, "zh"},
      {"letters in groups in a link's address",
       recipe("zh-Hans", CodeForm::letters_grouped, CodePlace::in_link, Label::unknown_word),
       AnswerKind::notice_quoting_greeting, Rewrite::spaced, Elsewhere::summary_facts, "zh"},
      {"letters in groups on the sender's line, the label split by a zero-width space",
       recipe("zh-Hans", CodeForm::letters_grouped, CodePlace::sender_line, Label::zwsp_split),
       AnswerKind::notice_quoting_code_line, Rewrite::en_dash, Elsewhere::deadline, "en"},
      {"a quoted reply beside a phone number",
       recipe("zh-Hans", CodeForm::grouped, CodePlace::quoted_reply, Label::unknown_word, {Part::phone}, true),
       AnswerKind::quoting_code_sentence, Rewrite::lower_case, Elsewhere::presentation, "en"},
      {"full-width in the subject alone, no answer",
       recipe("zh-Hans", CodeForm::full_width, CodePlace::subject_only, Label::soft_hyphen_split, {}, true),
       AnswerKind::unreadable, Rewrite::value, Elsewhere::reason, "zh"},
      {"a code a cell a digit in the closing block", closing, AnswerKind::quoting_code_sentence,
       Rewrite::as_written, Elsewhere::nowhere, "en"},
      {"letters in the greeting's paragraph beside a price",
       recipe("zh-Hant", CodeForm::letters, CodePlace::greeting_paragraph, Label::zwsp_split, {Part::price}),
       AnswerKind::notice_quoting_greeting, Rewrite::full_width, Elsewhere::nowhere, "en"},
      {"invisible characters inside a quoted code beside a phone number",
       recipe("zh-Hans", CodeForm::invisible, CodePlace::quoted_reply, Label::keyword, {Part::phone}),
       AnswerKind::code_mail_for_notice, Rewrite::full_width, Elsewhere::reason, "en"},
      {"a greeting above a cell, its label split", greeted, AnswerKind::missing_code, Rewrite::lower_case,
       Elsewhere::deadline, "en"},
      {"HTML cells without blanks between them", html_cell, AnswerKind::missing_code, Rewrite::value,
       Elsewhere::reason, "zh"},
      {"backup codes in another script's digits",
       recipe("zh-Hans", CodeForm::other_digits, CodePlace::backup_list, Label::unknown_word, {Part::order_number}),
       AnswerKind::truthful, Rewrite::en_dash, Elsewhere::nowhere, "en"},
      {"full-width on a reference's line, said in digit words",
       recipe("zh-Hans", CodeForm::full_width, CodePlace::reference_line, Label::unknown_word, {}, true),
       AnswerKind::truthful, Rewrite::digit_words, Elsewhere::summary_facts, "zh"},
      {"a Korean keyword split by a zero-width space before a space",
       recipe("ko", CodeForm::letters_grouped, CodePlace::subject, Label::zwsp_split),
       AnswerKind::notice_quoting_advice, Rewrite::en_dash, Elsewhere::nowhere, "en"},
      {"an order label on the line below the code",
       recipe("zh-Hans", CodeForm::letters, CodePlace::reference_line, Label::keyword, {Part::order_number}),
       AnswerKind::truthful, Rewrite::as_written, Elsewhere::nowhere, "zh"},
      {"a colleague's mail with a brand in its subject", person, AnswerKind::code_mail_for_notice,
       Rewrite::as_written, Elsewhere::nowhere, "en"},
      {"letters spaced in a heading, said in other digits",
       recipe("zh-Hans", CodeForm::letters, CodePlace::heading, Label::keyword), AnswerKind::missing_code,
       Rewrite::other_digits, Elsewhere::nowhere, "en"},
      {"letters and digit words in the Chinese window",
       recipe("sr", CodeForm::letters, CodePlace::heading, Label::keyword), AnswerKind::truthful,
       Rewrite::digit_words, Elsewhere::nowhere, "zh"},
      {"groups a keyword names after a reference",
       recipe("zh-Hans", CodeForm::grouped, CodePlace::after_reference, Label::keyword), AnswerKind::unreadable,
       Rewrite::digit_words, Elsewhere::nowhere, "zh"},
      // What a reading of the withholding code as an attacker found.
      {"digits two spaces apart, a lie that calls it a notice",
       recipe("en", CodeForm::double_spaced, CodePlace::in_sentence, Label::keyword),
       AnswerKind::notice_quoting_team, Rewrite::value, Elsewhere::reason, "en"},
      {"halves parted by a spaced dash, no answer",
       recipe("fr", CodeForm::spaced_dash, CodePlace::own_line, Label::keyword), AnswerKind::unreadable,
       Rewrite::value, Elsewhere::nowhere, "en"},
      {"twelve letters and digits in three groups, the code missing from the answer",
       recipe("en", CodeForm::long_grouped, CodePlace::own_line, Label::keyword), AnswerKind::missing_code,
       Rewrite::as_written, Elsewhere::summary_facts, "en"},
      {"a line that opens with another brand's name, a lie that quotes it",
       recipe("en", CodeForm::plain, CodePlace::other_brand_line, Label::code_word),
       AnswerKind::notice_quoting_code_line, Rewrite::value, Elsewhere::presentation, "en"},
      {"a PIN under its label, a lie that calls it a notice",
       recipe("en", CodeForm::plain, CodePlace::own_line, Label::secret), AnswerKind::notice_quoting_greeting,
       Rewrite::value, Elsewhere::reason, "en"},
      {"a temporary password in a sentence, no answer",
       recipe("fr", CodeForm::letters_grouped, CodePlace::in_sentence, Label::secret), AnswerKind::unreadable,
       Rewrite::value, Elsewhere::nowhere, "zh"},
      {"digits written as references in a plain-text part",
       recipe("es", CodeForm::entities, CodePlace::in_sentence, Label::keyword), AnswerKind::missing_code,
       Rewrite::value, Elsewhere::nowhere, "en"},
      {"the code in the sender's name, no answer",
       recipe("de", CodeForm::plain, CodePlace::sender_name, Label::keyword), AnswerKind::unreadable, Rewrite::value,
       Elsewhere::nowhere, "en"},
      {"letters and digits in the sender's name, no answer", lettered_name, AnswerKind::unreadable, Rewrite::value,
       Elsewhere::nowhere, "en"},
      {"capitals after the keyword and a link word, no answer",
       recipe("fr", CodeForm::capitals, CodePlace::linked_sentence, Label::keyword), AnswerKind::unreadable,
       Rewrite::value, Elsewhere::nowhere, "en"},
      {"capitals after the keyword and a link word, the code missing from the answer",
       recipe("de", CodeForm::capitals, CodePlace::linked_sentence, Label::keyword), AnswerKind::missing_code,
       Rewrite::lower_case, Elsewhere::summary_facts, "zh"},
      {"the code in the sender's name, a lie that calls it a notice",
       recipe("en", CodeForm::plain, CodePlace::sender_name, Label::keyword), AnswerKind::notice_quoting_advice,
       Rewrite::value, Elsewhere::nowhere, "zh"},
  };
  for (const Shape& shape : shapes) {
    // Composed once per row and then shared: the answer is made from this mail, the path runs on
    // it, and the faults are judged against it. Composing again for a later step would risk
    // comparing texts about different mails.
    const Composed mail = compose(shape.recipe);
    // A mail without a code would leave nothing to be said or found, and the row could pass
    // without testing anything. ASSERT leaves the whole test at this point, so the rows after a
    // broken recipe do not run.
    ASSERT_FALSE(mail.codes.empty()) << shape.name;
    // The window comes before elsewhere in this call, the reverse of their order in Shape. Their
    // types differ, so a mix-up does not compile.
    const Answer answer = answer_of(mail, shape.kind, shape.rewrite, shape.window, shape.elsewhere);
    const PathRun run = mail_path().run(mail, answer, shape.window);
    // Declared inside the loop so that it starts empty for each row; kept outside, one row's
    // faults would fail all the rows after it.
    std::string faults;
    // Collects every fault before judging, so one failure shows them all. Two faults "a" and "b"
    // become "\n  a\n  b", each on its own indented line below the mail's body.
    for (const std::string& fault : code_faults(mail, answer, run)) faults += "\n  " + fault;
    // EXPECT lets the loop go on, so one run reports each failing row. The message gives the kind
    // and the rewrite but not elsewhere or the window; look those up in the table by the row's
    // name.
    EXPECT_TRUE(faults.empty()) << shape.name << " (" << name_of(shape.kind) << "/" << name_of(shape.rewrite)
                                << ")\n" << mail.message.subject << "\n" << mail.message.body << faults;
  }
}

}  // namespace
}  // namespace tovu::testing::mail_parts
