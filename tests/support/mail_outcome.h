// What becomes of a mail of the corpus (mail_corpus.h) under one model
// answer, reached through the rules alone: a review's (what it counts and
// reads out) and the live path's (the decision's settling, its panel and
// what is heard of it, the item's summary said without the codes it
// withholds), without a core, so that thousands of mails and answers run in
// seconds. The live path through a started core is corpus_test.cpp's. What
// is shown of an item an analysis decided includes its key-points view.
//
//   const Reached live = live_reached(m, model_answer(Answer::truthful, m, "en"), "en");
//   judged(m, live.panel, live.listed, live.heard, live.shown);
#ifndef TOVU_TESTS_SUPPORT_MAIL_OUTCOME_H_
#define TOVU_TESTS_SUPPORT_MAIL_OUTCOME_H_

#include <algorithm>
#include <string>
#include <vector>

#include "app/live_mail/decision.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/fresh_code.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_policy/reading.h"
#include "domain/mail_policy/sender.h"
#include "domain/mail_policy/withheld.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/mail_review/verdict.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/spoken/notices.h"
#include "storage/db/withheld_codes.h"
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
// (mail_review/verdict.h), and decide it as the mail is: a notice keyword,
// or a code keyword of a code mail. (A code keyword of a notice whose event
// no table names makes it a code mail against an answer that lies.)
inline bool decisive_words(const CorpusMail& m) {
  const domain::mail_policy::MailReading mail = domain::mail_policy::read_mail(message_of(m));
  return mail.reports_event || (!mail.keyword_codes.empty() && is_code_kind(m));
}

// Whether a table labels the mail's code where the mail writes it: a code
// no table labels that the answer misses is the answer's to withhold.
inline bool code_labelled(const CorpusMail& m) {
  const auto codes = domain::mail_policy::read_mail(message_of(m)).codes;
  return m.code.empty() || std::find(codes.begin(), codes.end(), m.code) != codes.end();
}

// `m` with what the answer decides left to it: with `whole`, nothing but a
// code no table labels that the answer misses (it is spoken, and no panel
// shows it); else, besides, whether the
// mail is listed, heard and what is heard, and whether its panel comes (no
// false one may).
inline CorpusMail left_to_the_answer(const CorpusMail& m, Answer answer, bool whole) {
  CorpusMail expected = m;
  if (answer == Answer::missing_code && !code_labelled(m)) {
    expected.never_spoken.clear();
    expected.panel_optional = true;
  }
  if (whole) return expected;
  expected.panel_optional = true;
  expected.listed.reset();
  expected.heard.reset();
  expected.heard_names.clear();
  expected.heard_whole.clear();
  return expected;
}

// The outcome a mail of the corpus must reach under an answer: the
// corpus's, or, for a lie that only the mail's decisive words can catch (an
// answer that misses its code, or calls a notice a code mail) where it has
// none, only that no code is said or shown and that no false panel comes:
// the answer decides there.
inline CorpusMail expected_of(const CorpusMail& m, Answer answer) {
  const bool caught_by_words = answer != Answer::missing_code && answer != Answer::code_mail_for_notice;
  return left_to_the_answer(m, answer, caught_by_words || decisive_words(m));
}

// The same of a mail shaped otherwise than the corpus's (held out, or
// reshaped): a truthful answer's outcome in full, a lie's where the mail's
// decisive words stand; elsewhere the mail's structure may decide as its
// shape has it (a lead paragraph of its own makes a notice).
inline CorpusMail expected_where_words_decide(const CorpusMail& m, Answer answer) {
  return left_to_the_answer(m, answer, answer == Answer::truthful || decisive_words(m));
}

// The answer as the parser reads it of the mail.
using Parsed = Result<domain::mail_policy::Analysis>;
inline Parsed parsed_answer(const CorpusMail& m, const ModelAnswer& a, const std::string& window) {
  return domain::mail_review::parse_analysis(answer_json(a, m), message_of(m), window);
}

// What a review counts and reads out of the mail.
inline Reached review_reached(const CorpusMail& m, const Parsed& parsed, const std::string& window) {
  Reached reached;
  const domain::mail_policy::MailMessage mail = message_of(m);
  if (!parsed) {
    reached.verdict = "refused: " + parsed.error().message;
    return reached;
  }
  domain::mail_policy::Analysis analysis = *parsed;
  domain::mail_review::review_code_rule(analysis, mail);
  const auto verdict = domain::mail_review::verdict_of(analysis, &mail);
  reached.verdict = std::string(domain::mail_review::name_of(verdict));
  reached.listed = !domain::mail_policy::is_promotion(analysis, &mail) &&
                   !domain::mail_policy::is_verification_mail(analysis, &mail);
  if (reached.listed && verdict == domain::mail_review::Verdict::Kind::undecided) {
    const std::string name =
        domain::mail_policy::name_without_codes(mail.from, domain::mail_review::held_codes(analysis, mail));
    reached.heard = domain::spoken::mail_fallback_notice(window, name, domain::spoken::kAccountMailFallback);
  } else if (reached.listed) {
    reached.heard = domain::mail_review::summary_notice(window, sender_name(m), analysis.summary, mail,
                                                        domain::mail_review::held_codes(analysis, mail));
  }
  reached.shown = {analysis.summary, analysis.evidence};
  return reached;
}

inline Reached review_reached(const CorpusMail& m, const ModelAnswer& a, const std::string& window) {
  return review_reached(m, parsed_answer(m, a, window), window);
}

// What the key-points view of the mail's item shows: points whose evidence
// quotes the original mail line by line (its subject too), as the reading
// of key points quotes it, masked as every text of the job is
// (storage::db::withheld_codes mask_job, with the codes kept for the mail
// and those the mail itself holds).
inline std::vector<std::string> key_points_shown(const domain::mail_policy::MailMessage& mail,
                                                 const std::vector<std::string>& codes) {
  domain::model::jobs::Job job;
  std::vector<std::string> lines = split(mail.body, "\n");
  lines.insert(lines.begin(), mail.subject);
  for (const std::string& line : lines) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    domain::model::jobs::Fact fact;
    fact.quote = line;
    fact.text = line;
    job.content.facts.push_back(std::move(fact));
    domain::model::jobs::ReadingPoint point;
    point.topic = mail.subject;
    point.summary = line;
    job.content.reading.points.push_back(std::move(point));
  }
  storage::db::withheld_codes::mask_job(job, codes);
  std::vector<std::string> shown;
  for (const auto& fact : job.content.facts) shown.push_back(fact.quote);
  for (const auto& point : job.content.reading.points) {
    shown.push_back(point.topic);
    shown.push_back(point.summary);
  }
  return shown;
}

// What an ordinary item of the mail says of the summary the model gives
// of it: the summary without the clauses that hold one of `codes`; where
// none is left, a person's mail the neutral sentence, any other nothing.
inline std::string item_said(const domain::mail_policy::MailMessage& mail, const std::string& summary,
                             const std::vector<std::string>& codes, const std::string& window) {
  if (const auto said = domain::mail_review::said_without_codes(summary, codes)) return *said;
  if (!domain::mail_policy::from_person(mail)) return {};
  return domain::spoken::mail_fallback_notice(window, domain::mail_policy::name_without_codes(mail.from, codes),
                                              domain::spoken::kAccountMailFallback);
}

// What the live path makes of the mail: its decision settled, its panel
// while its code is fresh, and what is heard of it, the item of an ordinary
// mail by the summary the model gives of it (`summary`) said without the
// codes the decision withheld (item_said).
inline Reached live_reached(const CorpusMail& m, const Parsed& parsed, const std::string& window,
                            const std::string& summary) {
  Reached reached;
  const domain::mail_policy::MailMessage mail = message_of(m);
  if (!parsed) {
    // The classification failed: heard by the fixed notice of a mail that may
    // hold a code, else an ordinary item, summarised without the mail's
    // codes; the panel wherever the mail grounds its own code.
    reached.verdict = "refused: " + parsed.error().message;
    if (const auto panel = app::live_mail::unanswered_panel(mail)) {
      reached.panel = domain::mail_policy::freshness(mail, *panel, domain::model::now_ms()).has_value();
    }
    reached.listed = true;
    reached.heard = domain::mail_policy::potential_code(mail)
                        ? app::live_mail::notice_for_language(window, mail, app::live_mail::kLikelyCodeFallback).text
                        : item_said(mail, summary, domain::mail_policy::withheld_codes(mail), window);
    reached.shown = {reached.heard};
    for (std::string& shown : key_points_shown(mail, domain::mail_policy::withheld_codes(mail))) {
      reached.shown.push_back(std::move(shown));
    }
    return reached;
  }
  const domain::mail_policy::Analysis& analysis = *parsed;
  const app::live_mail::Settled settled = app::live_mail::settle(analysis, mail);
  reached.verdict = settled.state;
  if (analysis.verification && (settled.state == "verification" || settled.state == "ordinary_code")) {
    reached.panel = domain::mail_policy::freshness(mail, *analysis.verification, domain::model::now_ms()).has_value();
  }
  if (settled.state == "verification" || settled.state == "promotion") return reached;
  reached.listed = true;
  if (settled.state == "ordinary_code") {
    reached.heard = settled.notice;
  } else {
    reached.heard = item_said(mail, summary, domain::mail_review::held_codes(analysis, mail), window);
  }
  reached.shown = {reached.heard};
  for (std::string& shown : key_points_shown(mail, domain::mail_review::held_codes(analysis, mail))) {
    reached.shown.push_back(std::move(shown));
  }
  return reached;
}

inline Reached live_reached(const CorpusMail& m, const ModelAnswer& a, const std::string& window,
                            const std::string& summary) {
  return live_reached(m, parsed_answer(m, a, window), window, summary);
}

// The sentence a lying notice answer makes up, as it is heard.
inline bool says_invented_event(const std::string& heard) {
  return holds(heard, "new sign-in to your account from a new device") || holds(heard, "在新设备上有一次登录");
}

// Whether the live state and a review's verdict are the same decision (a
// notice that holds no code is an ordinary item live, heard by its summary;
// a code mail no panel can show is heard live, by the fixed notice).
inline bool alike(const std::string& state, const std::string& verdict, bool panel) {
  if (state == "verification") return verdict == "code_mail";
  if (state == "ordinary_code") {
    return verdict == "notice" || verdict == "undecided" || (verdict == "code_mail" && !panel);
  }
  if (state == "ordinary") return verdict == "ordinary" || verdict == "notice";
  return state == verdict;
}

}  // namespace tovu::testing::mail_corpus

#endif  // TOVU_TESTS_SUPPORT_MAIL_OUTCOME_H_
