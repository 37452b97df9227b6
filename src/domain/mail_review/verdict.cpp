#include "domain/mail_review/verdict.h"

#include <utility>

#include "base/text/unicode.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/sender.h"
#include "domain/mail_policy/withheld.h"

namespace tovu::domain::mail_review {
namespace {

using mail_policy::Analysis;
using mail_policy::MailReading;
using Kind = Verdict::Kind;
using By = Verdict::By;

constexpr std::string_view kVerificationKind = "verification_code";

Verdict decided(Verdict verdict, Kind kind, By by) {
  verdict.kind = kind;
  verdict.by = by;
  if (kind == Kind::promotion || kind == Kind::ordinary) verdict.panel.reset();
  return verdict;
}

// The quotes of an answer that must stand in the mail: its evidence and
// its purpose's.
std::vector<std::string_view> quotes_of(const Analysis& answer) {
  std::vector<std::string_view> quotes;
  if (!text::trim(answer.evidence).empty()) quotes.push_back(answer.evidence);
  if (answer.purpose && !text::trim(answer.purpose->evidence).empty()) quotes.push_back(answer.purpose->evidence);
  return quotes;
}

bool quotes_stand(const MailReading& mail, const std::vector<std::string_view>& quotes) {
  for (const std::string_view quote : quotes) {
    const mail_policy::QuoteSpan span = mail_policy::find_quote(mail, quote);
    if (!span.found || !span.outside_framing) return false;
  }
  return true;
}

// Whether one of `quotes` grounds the code the mail gives itself (`own`;
// the one code of its reading, mail.codes): the line it quotes gives that
// code.
bool quotes_own_code(const MailReading& mail, const std::optional<mail_policy::CodeCandidate>& own,
                     const std::vector<std::string_view>& quotes) {
  if (!own || mail.codes.size() != 1) return false;
  for (const std::string_view quote : quotes) {
    mail_policy::CodeCandidate quoted;
    quoted.code = mail.codes.front();
    quoted.evidence = std::string(quote);
    if (mail_policy::grounds(mail, quoted)) return true;
  }
  return false;
}

// What the mail is and its panel, on the codes the decision reads.
Verdict judged(const MailReading& mail, const Analysis& answer);

}  // namespace

Verdict judge(const MailReading& mail, const Analysis& answer) {
  Verdict verdict = judged(mail, answer);
  // A person's mail (a colleague asking to sign in with a code) is heard,
  // by the neutral sentence, never silent; its panel stays.
  if (verdict.kind == Kind::code_mail && mail_policy::from_person(mail_policy::message_of(mail))) {
    verdict.kind = Kind::undecided;
  }
  // What is withheld never rests on what the mail turned out to be: every
  // code of the whole mail as received is, and what the answer proposes or
  // names as a code unless the mail writes it only as another kind.
  const mail_policy::MailMessage& message = mail_policy::message_of(mail);
  if (answer.verification) {
    // The mail holds it as the rules read each token, no flag of the mail as
    // a whole (a price, a voucher code elsewhere) taken into account.
    mail_policy::MailReading each_token = mail;
    each_token.codes_of_a_kind = false;
    each_token.tells_price = false;
    const std::optional<std::string> proposed = mail_policy::proposed_code(answer.verification->code);
    if (proposed && (mail_policy::holds(each_token, *proposed) || mail_policy::writes_as_code(message, *proposed))) {
      mail_policy::add_codes(verdict.withheld, {*proposed});
    }
  }
  const std::vector<std::string> whole = mail_policy::withheld_codes(message);
  mail_policy::drop_other_kinds(message, whole, verdict.withheld);
  mail_policy::add_codes(verdict.withheld, whole);
  return verdict;
}

namespace {

Verdict judged(const MailReading& mail, const Analysis& answer) {
  Verdict verdict;
  const mail_policy::MailMessage& message = mail_policy::message_of(mail);

  // 1. What is withheld, whatever the mail turns out to be.
  verdict.withheld = mail.codes;
  std::optional<std::string> proposed;  // the answer's candidate, where the mail writes it as a code
  if (answer.verification) {
    std::optional<std::string> value = mail_policy::code_value(answer.verification->code);
    if (value && mail_policy::holds(mail, *value)) {
      mail_policy::add_codes(verdict.withheld, {*value});
      proposed = std::move(value);
    }
  }
  // What the model says in its own words that names a code of the mail; its
  // quotes are the mail's words, read with the mail.
  mail_policy::add_codes(verdict.withheld, mail_policy::named_codes(mail, {answer.summary, answer.reason}));
  if (answer.verification && mail_policy::grounds(mail, *answer.verification)) {
    verdict.panel = answer.verification;
  } else {
    verdict.panel = mail.own_candidate;
  }
  const bool holds_a_code = !verdict.withheld.empty() || verdict.panel;

  // 2. A promotion.
  if (mail_policy::is_promotion(answer, &message)) return decided(std::move(verdict), Kind::promotion, By::promotion);

  // 3. The mail's decisive words, and 4. a consistent answer.
  const std::string_view kind = answer.purpose ? std::string_view(answer.purpose->kind) : "";
  const bool flagged = answer.purpose && answer.purpose->substantive_notice;
  const std::vector<std::string_view> quotes = quotes_of(answer);
  const bool consistent_quotes = quotes_stand(mail, quotes);
  // A flagged quote that reports something in the body bears the notice
  // out; one that does so only in the subject keeps the mail heard, by the
  // neutral sentence.
  bool consistent_notice = false;
  bool subject_notice = false;
  if (consistent_quotes && flagged) {
    for (const std::string_view quote : quotes) {
      const mail_policy::Reported reported = mail_policy::reported_by(mail, quote, verdict.withheld);
      consistent_notice = consistent_notice || reported == mail_policy::Reported::in_body;
      subject_notice = subject_notice || reported == mail_policy::Reported::in_subject;
    }
  }
  if (mail.reports_event) return decided(std::move(verdict), Kind::notice, By::words);
  // A code keyword overrules every answer but a notice the answer bears out
  // with what the mail says: a notice whose event no table names is never
  // silenced.
  if (!mail.keyword_codes.empty() && !consistent_notice) {
    return decided(std::move(verdict), subject_notice ? Kind::undecided : Kind::code_mail, By::words);
  }
  if (consistent_quotes) {
    if (kind == kVerificationKind && !flagged) {
      if ((!answer.verification || proposed) && holds_a_code) {
        return decided(std::move(verdict), Kind::code_mail, By::answer);
      }
    } else if (flagged) {
      if (consistent_notice) return decided(std::move(verdict), Kind::notice, By::answer);
      if (subject_notice) return decided(std::move(verdict), Kind::undecided, By::answer);
    } else if (!answer.verification && quotes_own_code(mail, verdict.panel, quotes)) {
      // An answer that quotes the line where the mail gives its own code
      // and misses the code: heard by the neutral sentence, the panel kept.
      return decided(std::move(verdict), Kind::undecided, By::answer);
    } else {
      return decided(std::move(verdict), proposed ? Kind::notice : Kind::ordinary, By::answer);
    }
  }

  // 5. The mail's structure.
  std::vector<std::string> codes = mail.codes;
  if (proposed) mail_policy::add_codes(codes, {*proposed});
  if (codes.empty() && !verdict.panel) return decided(std::move(verdict), Kind::ordinary, By::structure);
  // A lead paragraph may tell an event no table names: the mail is heard,
  // by the sentence that says nothing the mail may not bear out.
  if (mail_policy::lead_paragraph_above(mail, codes)) {
    return decided(std::move(verdict), Kind::undecided, By::structure);
  }
  if (verdict.panel) return decided(std::move(verdict), Kind::code_mail, By::structure);
  // 6. Nothing decides.
  return decided(std::move(verdict), Kind::undecided, By::nothing);
}

}  // namespace

Verdict::Kind verdict_of(const Analysis& analysis, const mail_policy::MailMessage* message) {
  if (mail_policy::is_promotion(analysis, message)) return Kind::promotion;
  if (analysis.purpose && analysis.purpose->kind == kVerificationKind) return Kind::code_mail;
  if (analysis.purpose && analysis.purpose->substantive_notice) {
    return analysis.purpose->kind == "uncertain" ? Kind::undecided : Kind::notice;
  }
  // An ordinary analysis that an earlier version stored yields to the
  // mail's code keyword as `judge` would have made it.
  if (message) {
    const MailReading mail = mail_policy::read_mail(*message);
    if (!mail.reports_event && !mail.keyword_codes.empty() && !mail_policy::from_person(*message)) {
      return Kind::code_mail;
    }
  }
  return Kind::ordinary;
}

std::string_view name_of(Verdict::Kind kind) {
  switch (kind) {
    case Kind::promotion: return "promotion";
    case Kind::code_mail: return "code_mail";
    case Kind::notice: return "notice";
    case Kind::ordinary: return "ordinary";
    case Kind::undecided: return "undecided";
  }
  return "ordinary";
}

}  // namespace tovu::domain::mail_review
