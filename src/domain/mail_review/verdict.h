// What a mail is, decided once from the mail and the AI service's answer
// about it, live and in a review alike: a promotion, a verification-code
// mail (shown as a code panel, never spoken), a notice (an account or
// business mail heard by its summary, its codes withheld), an ordinary
// mail, or undecided (heard by the fixed text of an account or business
// mail that needs checking, the neutral sentence).
//
// What matters most comes first, and where two of these meet the earlier
// one wins:
//  1. Never speak a code.
//  2. Never silence a real event.
//  3. Never say an event the mail does not report.
//  4. A panel for every code mail.
//  5. No false panel.
// No mail-wide flag (one price, one "voucher code", one other number, one
// word elsewhere in the mail) changes the judgement of another token: the
// kind of a number is judged by the words beside it (reading.h grounds).
// The one reading of the mail as a whole is a mail with no code keyword
// that calls its codes a kind of their own ("Please quote your booking
// code"): the answer's candidate is taken for that kind, never a code.
//
// `judge` answers three questions, each alone:
//  (a) What is withheld. Every code the mail labels (reading.h codes),
//      every number the AI service proposes as a code wherever the mail
//      writes it, grounded or not and whatever its label (reading.h holds),
//      and every code of the mail the answer's texts name, is withheld from
//      every text said or shown of the mail, under any answer. A number
//      whose kind the mail names (order, invoice, customer, postal,
//      tracking, discount; dates, times, amounts) is heard whole, even when
//      the AI service proposes it.
//  (b) Is there a panel: one grounded code, judged by its own token and
//      line (reading.h grounds): the candidate the answer grounds in the
//      line it quotes, else the one code the mail gives itself (also where
//      no answer came: the mail is then heard by the fixed notice of one
//      whose analysis did not finish, its panel beside it). A number the
//      words beside it name another kind (a case or file number, a record
//      locator, a booking code, an invoice number) is never a code panel;
//      one no label of the tables names (a mail in words no table holds)
//      only where the answer's quoted line holds it and nothing else
//      code-like stands in its sentence. A promotion or an ordinary mail
//      has none.
//  (c) Heard or silent, and by which sentence, in this order:
//       - A promotion that the answer and the mail bear out is a promotion.
//       - The mail's decisive words overrule the answer. An event clause
//         anywhere in what the mail says, its framing set aside, decides by
//         the tables (notice.h has_substantive_notice: a new sign-in or a
//         blocked attempt, a new device, a password, address or phone
//         changed, a second factor turned off, a key added, a suspension;
//         told before the code, after it, or in the clause that gives it):
//         a notice. Else a code keyword that labels one of its codes, or
//         the word for a code in a sentence that asks for the code ("Enter
//         code 207461 to sign in"), makes a code mail, against every answer
//         but a flagged notice whose quote reports something (below): a
//         notice whose event no table names is never silenced by the label
//         of its code. A flagged quote that says more only in the subject
//         (which names what the mail is about: "Sign in to Example") keeps
//         the mail heard, undecided, and bears out no summary.
//       - Otherwise a consistent answer decides. An answer is consistent
//         when each of its quotes, as the model wrote it, is found in the
//         mail with some of it outside the framing, and its candidate, if
//         it proposes one, is written in the mail as a number of no other
//         kind. A consistent verification-code answer is a code mail, where
//         the mail holds a code. A flagged notice is a notice where one of
//         its quotes reports something (reading.h reports): a clause
//         outside the code's own clause and its label, a request for the
//         code and advice about it, that says more than the code; after the
//         code, where such a clause also tells when something happened
//         (one only in the subject makes the mail undecided).
//         Any other consistent answer is an ordinary mail, or a notice
//         where it proposes a code the mail writes (an account or business
//         mail that holds a code); one that proposes no code while its
//         quote is the line where the mail gives its own code (a code its
//         reading finds but no code keyword labels: "Velmora: 482913 is
//         your code.") leaves the mail undecided, heard by the neutral
//         sentence beside the panel.
//       - Only without a consistent answer does the mail's structure
//         decide: a mail without a code is ordinary; a lead paragraph of its
//         own above its code may tell an event no table names, so the mail
//         is heard, undecided (structure never silences a mail, and never
//         has the model's summary say an event the mail's words do not
//         bear out); a code it grounds makes a code mail.
//       - Where nothing decides, the mail is undecided.
//       - A person's mail (mail_policy/sender.h: a colleague who asks the
//         reader to sign in with a code) is never a code mail: where the
//         above makes it one, it is undecided, heard by the neutral
//         sentence, its codes withheld and its panel kept.
//     So a mail is silent only as a code mail that reports nothing; a
//     notice is heard by the summary its words or the answer's quote bear
//     out; doubt is heard as the neutral sentence, with the panel where (b)
//     found one.
//
// Left to the answer: a lead paragraph that reports no table's event is a
// notice where the answer flags it consistently. Where the priorities meet
// and the mail cannot tell them apart: a clause after the code in words no
// table holds, that does not say when something happened, is taken for
// advice about the code (what the clauses after a code mostly are), so a
// lie that quotes such advice is not believed; a real event told so, after
// a code a keyword labels, stays silent under a flagged answer that quotes
// only it.
//
//   const Verdict verdict = judge(read_mail(message), answer);
//   if (verdict.kind == Verdict::Kind::code_mail) ...
#ifndef TOVU_DOMAIN_MAIL_REVIEW_VERDICT_H_
#define TOVU_DOMAIN_MAIL_REVIEW_VERDICT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/reading.h"

namespace tovu::domain::mail_review {

struct Verdict {
  enum class Kind { promotion, code_mail, notice, ordinary, undecided };
  // Which step of the order decided.
  enum class By { promotion, words, answer, structure, nothing };
  Kind kind = Kind::ordinary;
  By by = By::nothing;
  std::vector<std::string> withheld;          // in ASCII, each once
  std::optional<mail_policy::CodeCandidate> panel;  // a grounded code

  bool operator==(const Verdict&) const = default;
};

// `answer` is the AI service's analysis as it read, its quotes as the model
// wrote them.
Verdict judge(const mail_policy::MailReading& mail, const mail_policy::Analysis& answer);

// The verdict an accepted analysis carries (mail_review/parse_analysis.h
// writes it in): a promotion (mail_policy::is_promotion), a code mail (a
// "verification_code" purpose), undecided (an "uncertain" purpose flagged
// as a notice), a notice (another purpose flagged as one) or an ordinary
// mail; an ordinary analysis stored by an earlier version, of a mail whose
// code keyword labels a code and that names no event, is a code mail
// unless a person sent it.
Verdict::Kind verdict_of(const mail_policy::Analysis& analysis, const mail_policy::MailMessage* message);

std::string_view name_of(Verdict::Kind kind);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_VERDICT_H_
