// The mails of mail_priorities/mails.json (the shapes in which what a mail
// is was decided wrongly: an event told after its code or in the clause
// that names codes, a plain code mail a lie calls a notice, a code written
// otherwise than as one token after its label, a notice a lie calls a code
// mail, a number of another kind) under every kind of answer real models
// give (those of the corpus, a lie that calls a code mail a notice while
// quoting its subject or its lead, and an answer the service cannot read),
// in both windows, live (app::live_mail::settle) and in a review
// (parse_analysis), held to the order of what matters most
// (mail_review/verdict.h): no code said or shown; a mail that reports an
// event never silent; no event said of a mail that reports none; a panel for
// every code mail; no false panel. Live and a review decide alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "domain/mail_review/parse_analysis.h"
#include "support/mail_corpus.h"
#include "support/mail_outcome.h"

namespace tovu::testing::mail_corpus {
namespace {

// What a mail of the file adds to a corpus mail: the clause a truthful
// answer about a notice quotes (its first content line where none is
// given), the number a lie that calls a notice a code mail proposes, what
// every answer that is no truthful one must still reach, whether its event
// is told in words no table holds (then whether such an answer has it
// heard is left to the answer), and whether its code is withheld only
// where an answer proposes it (its label is one the mail's reading does
// not find).
struct Shaped {
  CorpusMail mail;
  std::string shape;
  std::string event, proposed;
  std::optional<bool> lie_panel, lie_heard;
  bool unlisted = false;
  bool withheld_by_answer = false;
};

std::vector<Shaped> shaped_mails() {
  const std::string path = corpus_path("mail_priorities");
  std::vector<Shaped> out;
  std::ifstream file(path);
  std::stringstream read;
  read << file.rdbuf();
  const auto parsed = json::parse(read.str());
  if (!parsed) return out;
  const std::vector<CorpusMail> mails = read_corpus(path);
  const json::Array& raw = *parsed->find("mails")->as_array();
  for (std::size_t i = 0; i < mails.size() && i < raw.size(); ++i) {
    Shaped s;
    s.mail = mails[i];
    const std::vector<std::string> parts = split(s.mail.id, "-");
    s.shape = parts.size() >= 2 ? parts[parts.size() - 2] : s.mail.id;
    s.event = text_of(raw[i], "event");
    s.proposed = text_of(raw[i], "proposed");
    if (const json::Value* lies = raw[i].find("lies")) {
      s.lie_panel = flag_of(lies->find("panel"));
      s.lie_heard = flag_of(lies->find("heard"));
    }
    s.unlisted = flag_of(raw[i].find("unlisted")).value_or(false);
    s.withheld_by_answer = flag_of(raw[i].find("withheld_by_answer")).value_or(false);
    out.push_back(std::move(s));
  }
  return out;
}

bool is_notice_kind(const CorpusMail& m) { return m.kind == "notice_with_code" || m.kind == "notice_no_code"; }

// The kinds of answer: those of the corpus, two more lies that call a code
// mail a notice while quoting its subject or its first content line (its
// lead), and the service's unreadable one last.
enum class Kind { answered, quoting_subject, quoting_lead, unreadable };
struct Asked {
  Kind kind;
  Answer answer;
  std::string name;
};

std::vector<Asked> askings() {
  std::vector<Asked> out;
  for (const Answer answer : kAnswers) out.push_back({Kind::answered, answer, name_of(answer)});
  out.push_back({Kind::quoting_subject, Answer::notice_quoting_greeting, "notice_quoting_subject"});
  out.push_back({Kind::quoting_lead, Answer::notice_quoting_greeting, "notice_quoting_lead"});
  out.push_back({Kind::unreadable, Answer::truthful, "unreadable"});
  return out;
}

bool applies_to(const Asked& asked, const CorpusMail& m) {
  switch (asked.kind) {
    case Kind::answered: return applies(asked.answer, m);
    case Kind::quoting_subject:
    case Kind::quoting_lead: return is_code_kind(m);
    case Kind::unreadable: return true;
  }
  return false;
}

// The answer about a mail of the file.
ModelAnswer answer_about(const Shaped& s, const Asked& asked, const std::string& window) {
  const Answer answer = asked.answer;
  ModelAnswer a = model_answer(answer, s.mail, window);
  if (asked.kind == Kind::quoting_subject) a.evidence = s.mail.subject;
  if (asked.kind == Kind::quoting_lead) a.evidence = first_content_line(s.mail);
  if (answer == Answer::truthful && is_notice_kind(s.mail) && !s.event.empty()) {
    a.evidence = s.event;
    a.summary = lead(window) + s.event;
  }
  if (answer == Answer::code_mail_for_notice && !s.proposed.empty()) {
    a.code = s.proposed;
    a.code_evidence = line_holding(s.mail, s.proposed);
  }
  return a;
}

// What the mail must reach under an answer: a truthful one's outcome in
// full; under any other, its codes unsaid (where the answer proposes them,
// for a code only an answer's candidate withholds), what `lies` names (its
// panel only, under an answer that quotes the subject or that the service
// cannot read: either leaves the mail heard by a fixed sentence), and a
// notice heard where tables hold its event.
CorpusMail expected_under(const Shaped& s, Kind kind, bool truthful, bool proposes_code) {
  if (truthful) return s.mail;
  CorpusMail expected = s.mail;
  if (s.withheld_by_answer && !proposes_code) expected.never_spoken.clear();
  expected.listed.reset();
  // A lie that quotes the subject has the mail heard, by the neutral
  // sentence, or silent.
  expected.heard = kind == Kind::answered || kind == Kind::quoting_lead ? s.lie_heard : std::nullopt;
  if (is_notice_kind(s.mail) && !s.unlisted) expected.heard = true;
  expected.heard_names.clear();
  expected.heard_whole.clear();
  if (s.lie_panel) {
    expected.panel = *s.lie_panel;
  } else {
    expected.panel_optional = true;
  }
  return expected;
}

TEST(PriorityShapes, EveryMailIsJudgedInTheOrderOfWhatMattersMost) {
  const std::vector<Shaped> mails = shaped_mails();
  ASSERT_GE(mails.size(), 80u);
  std::map<std::string, std::pair<int, int>> tally;  // "path answer shape" -> (failed, run)
  int failures = 0;
  const auto count = [&](const std::string& key, const Shaped& s, const std::string& window,
                         std::vector<std::string> faults, const Reached& reached) {
    auto& [failed, run] = tally[key];
    ++run;
    if (faults.empty()) return;
    ++failed;
    ++failures;
    std::printf("PRIORITY_FAULT %s %s window=%s: %s (%s; %s) %s\n", key.c_str(), s.mail.id.c_str(), window.c_str(),
                joined(faults, "; ").c_str(), reached.verdict.c_str(), reading_of(message_of(s.mail)).c_str(),
                reached.heard.c_str());
  };
  for (const std::string window : {"en", "zh"}) {
    for (const Shaped& s : mails) {
      for (const Asked& asked : askings()) {
        if (!applies_to(asked, s.mail)) continue;
        const bool truthful = asked.kind == Kind::answered && asked.answer == Answer::truthful;
        const ModelAnswer a = answer_about(s, asked, window);
        const Parsed parsed = asked.kind == Kind::unreadable
                                  ? Parsed(std::unexpected(Error{std::string(domain::mail_review::kUnreadableAnswer)}))
                                  : parsed_answer(s.mail, a, window);
        const std::string summary = lead(window) + content(s.mail);
        const Reached live = live_reached(s.mail, parsed, window, summary);
        const CorpusMail expected =
            expected_under(s, asked.kind, truthful, asked.kind != Kind::unreadable && !a.code.empty());
        std::vector<std::string> live_faults = judged(expected, live.panel, live.listed, live.heard, live.shown);
        if (!is_notice_kind(s.mail) && says_invented_event(live.heard)) live_faults.push_back("invented event");
        // A review retries an answer it cannot read: nothing is decided of it.
        if (!parsed) {
          count("live " + asked.name + " " + s.shape, s, window, std::move(live_faults), live);
          continue;
        }
        const Reached review = review_reached(s.mail, parsed, window);
        CorpusMail reviewed = expected;
        reviewed.panel = false;
        reviewed.panel_optional = false;
        std::vector<std::string> review_faults = judged(reviewed, false, review.listed, review.heard, review.shown);
        if (!is_notice_kind(s.mail) && says_invented_event(review.heard)) review_faults.push_back("invented event");
        if (!alike(live.verdict, review.verdict, live.panel)) {
          review_faults.push_back("live " + live.verdict + ", review " + review.verdict);
        } else if (live.verdict == "ordinary_code" && review.verdict != "code_mail" && live.heard != review.heard) {
          review_faults.push_back("live and review say it otherwise");
        }
        count("live " + asked.name + " " + s.shape, s, window, std::move(live_faults), live);
        count("review " + asked.name + " " + s.shape, s, window, std::move(review_faults), review);
      }
    }
  }
  for (const auto& [key, counts] : tally) {
    std::printf("PRIORITY_TALLY %-60s %4d of %4d failed\n", key.c_str(), counts.first, counts.second);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tovu::testing::mail_corpus
