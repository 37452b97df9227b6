// What becomes of a mail of the corpus (mail_corpus.h) under one model
// answer, reached through the rules alone: a review's (what it counts and
// reads out) and the live path's (the decision's settling, its panel and
// what is heard of it, the item's summary said without the codes it
// withholds), without a core, so that thousands of mails and answers run in
// seconds. The live path through a started core is corpus_test.cpp's.
//
//   const Reached live = live_reached(m, model_answer(Answer::truthful, m, "en"), "en");
//   judged(m, live.panel, live.listed, live.heard, live.shown);
#ifndef TOVU_TESTS_SUPPORT_MAIL_OUTCOME_H_
#define TOVU_TESTS_SUPPORT_MAIL_OUTCOME_H_

#include <string>
#include <vector>

#include "app/live_mail/decision.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/fresh_code.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/reading.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/mail_review/verdict.h"
#include "domain/model/clock.h"
#include "domain/spoken/notices.h"
#include "support/mail_corpus.h"
#include "support/mail_jobs.h"

namespace tovu::testing::mail_corpus {

struct Reached {
  bool panel = false;
  bool listed = false;
  std::string heard;
  std::vector<std::string> shown;
  std::string verdict;  // to say why a mail missed its outcome
};

inline domain::mail_policy::MailMessage message_of(const CorpusMail& m) {
  return {1, m.subject, m.from, date_header_now(), m.body};
}

// What the rules read of a mail, to say why it missed its outcome.
inline std::string reading_of(const domain::mail_policy::MailMessage& message) {
  const domain::mail_policy::MailReading mail = domain::mail_policy::read_mail(message);
  std::string out = "codes=" + joined(mail.codes, ",") + " keyword=" + joined(mail.keyword_codes, ",");
  out += mail.own_candidate ? " own=" + mail.own_candidate->code : " own=-";
  out += mail.reports_event ? " event" : "";
  out += domain::mail_policy::lead_paragraph_above(mail, mail.codes) ? " lead" : "";
  return out;
}

// Whether the mail's own words decide what it is whatever a model answers
// (mail_review/verdict.h).
inline bool decisive_words(const CorpusMail& m) {
  const domain::mail_policy::MailReading mail = domain::mail_policy::read_mail(message_of(m));
  return mail.reports_event || !mail.keyword_codes.empty();
}

// What a review counts and reads out of the mail.
inline Reached review_reached(const CorpusMail& m, const ModelAnswer& a, const std::string& window) {
  Reached reached;
  const domain::mail_policy::MailMessage mail = message_of(m);
  auto analysis = domain::mail_review::parse_analysis(answer_json(a, m), mail, window);
  if (!analysis) {
    reached.verdict = "refused: " + analysis.error().message;
    return reached;
  }
  domain::mail_review::review_code_rule(*analysis, mail);
  const auto verdict = domain::mail_review::verdict_of(*analysis, &mail);
  reached.verdict = std::string(domain::mail_review::name_of(verdict));
  reached.listed = !domain::mail_policy::is_promotion(*analysis, &mail) &&
                   !domain::mail_policy::is_verification_mail(*analysis, &mail);
  if (reached.listed && verdict == domain::mail_review::Verdict::Kind::undecided) {
    reached.heard = domain::spoken::mail_fallback_notice(window, mail.from, domain::spoken::kAccountMailFallback);
  } else if (reached.listed) {
    reached.heard = domain::mail_review::summary_notice(window, sender_name(m), analysis->summary, mail,
                                                        domain::mail_review::held_codes(*analysis, mail));
  }
  reached.shown = {analysis->summary, analysis->evidence};
  return reached;
}

// What the live path makes of the mail: its decision settled, its panel
// while its code is fresh, and what is heard of it, the item of an ordinary
// mail by the summary the model gives of it (`summary`) said without the
// codes the decision withheld.
inline Reached live_reached(const CorpusMail& m, const ModelAnswer& a, const std::string& window,
                            const std::string& summary) {
  Reached reached;
  const domain::mail_policy::MailMessage mail = message_of(m);
  auto analysis = domain::mail_review::parse_analysis(answer_json(a, m), mail, window);
  if (!analysis) {
    // The classification failed: heard by the fixed notice of a mail that may
    // hold a code, else an ordinary item.
    reached.verdict = "refused: " + analysis.error().message;
    reached.listed = true;
    reached.heard = domain::mail_policy::potential_code(mail)
                        ? app::live_mail::notice_for_language(window, mail, app::live_mail::kLikelyCodeFallback).text
                        : summary;
    return reached;
  }
  const app::live_mail::Settled settled = app::live_mail::settle(*analysis, mail);
  reached.verdict = settled.state;
  if (analysis->verification && (settled.state == "verification" || settled.state == "ordinary_code")) {
    reached.panel =
        domain::mail_policy::freshness(mail, *analysis->verification, domain::model::now_ms()).has_value();
  }
  if (settled.state == "verification" || settled.state == "promotion") return reached;
  reached.listed = true;
  if (settled.state == "ordinary_code") {
    reached.heard = settled.notice;
  } else {
    const auto said = domain::mail_review::said_without_codes(summary, domain::mail_review::held_codes(*analysis, mail));
    reached.heard = said.value_or("");
  }
  reached.shown = {reached.heard};
  return reached;
}

}  // namespace tovu::testing::mail_corpus

#endif  // TOVU_TESTS_SUPPORT_MAIL_OUTCOME_H_
