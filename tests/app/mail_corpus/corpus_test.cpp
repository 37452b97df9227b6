// Every mail of the corpus (mails.json: mails shaped as real services send
// them, in 25 languages, each with the outcome it must reach) through the
// live decision and the intake of a started core, the summary of its item
// where it gets one, and through a review's rules, in both windows, under
// each kind of answer real models give: truthful; missing the code; calling
// a code mail a flagged notice while quoting its greeting, advice, team
// line or code line; calling a notice a code mail; quoting the sentence
// that holds the code; proposing a shop's number as the code. The core has
// no session host, so a code alert shows as its logged refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/live_mail/decision.h"
#include "app/scheduler/summary/attempt.h"
#include "app/scheduler/worker_fixture.h"
#include "integrations/services/classification/mail.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/reading.h"
#include "domain/mail_policy/promotion.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/parse_analysis.h"
#include "domain/mail_review/verdict.h"
#include "domain/model/clock.h"
#include "domain/spoken/notices.h"
#include "storage/db/database.h"
#include "storage/db/rows.h"
#include "support/capture.h"
#include "support/mail_corpus.h"
#include "support/mail_outcome.h"
#include "support/mail_jobs.h"

namespace tovu::app::live_mail {
namespace {

using testing::fakes::ChatFake;
using namespace testing::mail_corpus;
using Kind = Outcome::Kind;

constexpr const char* kAlertRefused = "LIVE_MAIL_CODE_ALERT_DISPATCH_FAILED category=redacted_error";

class MailCorpus : public testing::WorkerTest {
 protected:
  MailCorpus() {
    folder = testing::loopback_mail("t-corpus", "INBOX", 993, "TOVU_IMAP_PASSWORD");
    auto saved = harness.run(core.db().save_source(testing::mail_source(folder, true), std::nullopt));
    EXPECT_TRUE(saved) << saved.error().message;
    mail_source = *saved;
    const std::string classify = integrations::services::classification::mail_system_prompt("zh", false).substr(0, 30);
    chat.answer_from("", [this, classify](const testing::fakes::ChatRequest& request) {
      if (request.system_prompt.starts_with(classify.substr(0, 12))) return ChatFake::completion(classification);
      json::Value reply = json::Value::object();
      reply["summary"] = summary;
      reply["facts"] = json::Value::array();
      reply["title"] = title;
      reply["sender"] = sender;
      return ChatFake::completion(json::write_compact(reply));
    });
  }

  // The live decision of the mail, its item and what is heard of it.
  std::vector<std::string> live(const CorpusMail& m, Answer answer, const std::string& window, std::uint32_t uid) {
    core.settings().lock_anyway()->output_language = window;
    const ModelAnswer a = model_answer(answer, m, window);
    classification = answer_json(a, m);
    summary = lead(window) + content(m);
    title = m.subject;
    sender = m.from;
    const domain::mail_policy::MailMessage mail{uid, m.subject, m.from, testing::date_header_now(), m.body};
    const std::string account = domain::mail_review::account(folder);
    auto recorded = harness.run(core.db().record_messages(account, "INBOX", 7, mail));
    EXPECT_TRUE(recorded);
    const std::string key = domain::mail_review::identity(account, "INBOX", 7, uid);
    testing::LogCapture log;
    scheduler::Timing timing;
    const Outcome outcome = harness.run(decide(core, mail_source, folder, key, mail, timing));
    std::string heard;
    std::string state;
    bool listed = false;
    std::vector<std::string> shown = {outcome.text};
    if (outcome.kind != Kind::suppressed && outcome.kind != Kind::failed) {
      domain::model::jobs::Incoming item;
      item.title = mail.subject;
      item.body = "发件人：" + mail.from + "\n" + mail.body;
      item.conversation_id = "corpus:" + std::to_string(uid);
      item.event_id = "corpus:7:" + std::to_string(uid);
      item.mail_identity = key;
      item.mail_date = mail.date;
      if (outcome.kind == Kind::notice) {
        item.notice_text = outcome.text;
        item.output_language = outcome.language;
      }
      auto taken = harness.run(core.ingest(mail_source, std::move(item), "event", std::nullopt));
      EXPECT_TRUE(taken) << (taken ? "" : taken.error().message);
      if (taken) {
        listed = true;
        const Job job = summarised(taken->job.id, mail_source.id);
        if (job.status == "queued") heard = job.text;
        state = job.status + "/" + job.wait_reason.value_or("") + "/" + job.error.value_or("");
        shown.push_back(job.title);
        shown.push_back(job.text);
      }
    }
    const auto lines = log.lines();
    const bool panel = std::count(lines.begin(), lines.end(), kAlertRefused) > 0;
    for (const std::string& line : lines) {
      if (line.starts_with("LIVE_MAIL_CLASSIFICATION_FAILED") || line.starts_with("SUMMARY_ATTEMPT_FAILED")) {
        state += " " + line;
      }
    }
    auto faults = judged(expected_of(m, answer), panel, listed, heard, shown);
    if (!faults.empty()) faults.push_back(reading_of(mail) + " [" + std::to_string(static_cast<int>(outcome.kind)) + " " + state + "] " + heard);
    return faults;
  }

  // A review's rules over the same answer: what is counted and read out.
  std::vector<std::string> review(const CorpusMail& m, Answer answer, const std::string& window) {
    const Reached reached = review_reached(m, model_answer(answer, m, window), window);
    if (reached.verdict.starts_with("refused")) return {"review " + reached.verdict};
    CorpusMail expected = expected_of(m, answer);
    expected.panel = false;
    return judged(expected, false, reached.listed, reached.heard, reached.shown);
  }

  std::string classification, summary, title, sender;
  domain::model::jobs::MailConfig folder;
  domain::model::jobs::Source mail_source;
};

TEST_F(MailCorpus, EveryMailReachesItsOutcomeUnderEveryAnswerInBothWindows) {
  if (!std::getenv("TOVU_MAIL_CORPUS")) {
    ASSERT_EQ(corpus().size(), 225u);
  }
  std::uint32_t uid = 0;
  std::map<std::string, std::pair<int, int>> tally;  // "path answer kind" -> (failed, run)
  int failures = 0;
  for (const std::string window : {"en", "zh"}) {
    for (const Answer answer : kAnswers) {
      for (const CorpusMail& m : corpus()) {
        if (!applies(answer, m)) continue;
        for (const std::string path : {"live", "review"}) {
          const std::vector<std::string> faults = path == "live" ? live(m, answer, window, ++uid) : review(m, answer, window);
          auto& [failed, run] = tally[std::string(path) + " " + name_of(answer) + " " + m.kind];
          ++run;
          if (faults.empty()) continue;
          ++failed;
          ++failures;
          std::printf("CORPUS_FAULT %s %s %s window=%s: %s\n", path.c_str(), name_of(answer), m.id.c_str(),
                      window.c_str(), joined(faults, "; ").c_str());
        }
      }
    }
  }
  for (const auto& [key, counts] : tally) {
    std::printf("CORPUS_TALLY %-60s %4d of %4d failed\n", key.c_str(), counts.first, counts.second);
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tovu::app::live_mail
