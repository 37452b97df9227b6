// What a mail is, decided once from the mail and the AI service's answer
// about it, live and in a review alike: a promotion, a verification-code
// mail (shown as a code panel, never spoken), a notice (an account or
// business mail heard by its summary, its codes withheld), an ordinary
// mail, or undecided (heard by the fixed text of an account or business
// mail that needs checking). `judge` decides, in this order:
//
//  1. Never speak a code. Every code the mail labels (reading.h codes),
//     every number the AI service proposes as a code wherever the mail
//     writes it, grounded or not and whatever its label (reading.h holds),
//     and every code of the mail the answer's texts name, is withheld from
//     every text said or shown of the mail, under any answer. A number
//     whose kind the mail names (order, invoice, customer, postal,
//     tracking, discount; dates, times, amounts) is heard whole, even when
//     the AI service proposes it.
//  2. A promotion that the answer and the mail bear out is a promotion.
//  3. The mail's decisive words overrule the answer: a notice keyword in
//     what the mail says, its framing set aside (an event that happened to
//     the account: a new sign-in or a blocked attempt, a new device, a
//     password, address or phone changed, a second factor turned off, a
//     key added, a suspension), makes it a notice; else a code keyword
//     that labels one of its codes makes it a code mail, against every
//     answer but a consistent notice (below): a notice whose event no
//     table names is never silenced by the label of its code.
//  4. Otherwise a consistent answer decides. An answer is consistent when
//     each of its quotes, as the model wrote it, is found in the mail with
//     some of it outside the framing, and its candidate, if it proposes
//     one, is written in the mail as a number of no other kind (for an
//     answer that is no verification-code answer, a candidate of another
//     kind counts as none).
//       - A consistent verification-code answer is a code mail, where the
//         mail holds a code.
//       - A flagged notice is consistent only where one of its quotes says
//         something beyond the code's own clause, a request for the code,
//         advice about it and the framing (reading.h reports); it is then
//         a notice.
//       - Any other consistent answer is an ordinary mail, or a notice
//         where it proposes a code the mail writes (an account or business
//         mail that holds a code).
//  5. Only without a consistent answer does the mail's structure decide: a
//     mail without a code is ordinary; a lead paragraph of its own above
//     its code makes it a notice (structure never silences a mail it finds
//     a notice); a code it grounds makes it a code mail.
//  6. Where nothing decides, the mail is undecided.
// The panel comes wherever a code is grounded (reading.h grounds): the AI
// service's candidate, else the one code the mail gives itself; never for
// a promotion or an ordinary mail.
//
// Left to the answer: a code that only the word for a code labels ("Enter
// code 207461 to sign in"), in a mail whose content names no notice, is a
// code mail where a consistent answer says so and an ordinary mail (the
// code withheld) where a consistent answer calls it ordinary; a lead
// paragraph that reports no notice keyword is a notice where the answer
// flags it consistently.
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
// code keyword labels a code and that names no event, is a code mail.
Verdict::Kind verdict_of(const mail_policy::Analysis& analysis, const mail_policy::MailMessage* message);

std::string_view name_of(Verdict::Kind kind);

}  // namespace tovu::domain::mail_review

#endif  // TOVU_DOMAIN_MAIL_REVIEW_VERDICT_H_
