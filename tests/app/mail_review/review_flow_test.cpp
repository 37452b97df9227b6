// Planning and working mail reviews on a started core: mail appended to a
// loopback Dovecot at chosen dates (or a scripted IMAP server), the AI
// service a ChatFake, the store a real SQLite file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/core.h"
#include "app/core/player_output.h"
#include "app/core/summary_guard.h"
#include "app/history.h"
#include "app/mail_review/delivery.h"
#include "app/mail_review/runner.h"
#include "app/mail_review/start.h"
#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/mail_review/review_item.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/model/jobs/source.h"
#include "domain/record/record.h"
#include "domain/model/clock.h"
#include "domain/spoken/notices.h"
#include "integrations/mail/history.h"
#include "integrations/services/ai/prompts.h"
#include "integrations/mail/transport.h"
#include "platform/speech/audio_player.h"
#include "platform/speech/null_backend.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/review_delivery.h"
#include "storage/db/usage.h"
#include "storage/db_fixture.h"
#include "support/code_text.h"
#include "support/core_data_dir.h"
#include "support/fakes/chat_fake.h"
#include "support/fakes/dovecot.h"
#include "support/fakes/imap_fake.h"
#include "support/fakes/native_ui.h"
#include "support/fakes/test_ca.h"
#include "support/line_reading_model.h"
#include "support/notice_mails.h"
#include "support/posing_headers.h"
#include "support/review_mail.h"
#include "support/started_core.h"

namespace tovu::testing {
namespace {

using namespace std::chrono_literals;
using app::mail_review::run_and_deliver;
using app::mail_review::start_review;
using domain::mail_review::ReviewPlan;
using domain::mail_review::ReviewRun;
using fakes::ChatFake;

constexpr const char* kPasswordVariable = "TOVU_REVIEW_TEST_PASSWORD";
constexpr const char* kSource = "review-mail";
constexpr const char* kSender = kReviewSender;

class Harness : public StartedCore {
 public:
  static Harness& get() {
    static Harness* harness = new Harness();  // lives to the end
    return *harness;
  }
  const fakes::TestCa ca = fakes::TestCa::create();

 private:
  Harness() {
    dir_ = core_data_dir("tovu-review-flow",
                         {{"TOVU_SUMMARY_API_KEY", "sk-review-0123456789"}, {kPasswordVariable, "secret"}});
    auto player = platform::speech::AudioPlayer::create(std::make_shared<platform::speech::NullBackend>());
    EXPECT_TRUE(player.has_value());
    start(dir_, std::make_shared<app::core::PlayerOutput>(std::move(*player)), std::make_shared<fakes::FakeNativeUi>());
  }
  std::filesystem::path dir_;
};

constexpr const char* kClassify = kClassifyPrompt;
constexpr const char* kClassifyHeaders = "Classify an historical email";
constexpr const char* kLocalize = "Write concise natural speech";

class ReviewFlow : public ::testing::Test {
 protected:
  ReviewFlow() : harness(Harness::get()), core(harness.core()) {
    fakes::clear_proxy_environment();
    integrations::mail::TransportSettings transport;
    transport.ca_pem = harness.ca.ca_pem;
    transport.io_timeout = 1500ms;
    integrations::mail::set_transport_settings(transport);
    sql("DELETE FROM mail_review_members; DELETE FROM mail_language_cache; DELETE FROM mail_ledger; DELETE FROM "
        "mail_reviews; DELETE FROM mail_visibility;");
    review_settings(*core.settings().lock_anyway(), chat.base_url());
  }
  ~ReviewFlow() override { integrations::mail::set_transport_settings({}); }

  void sql(const std::string& text) {
    auto done = core.db().call_blocking([text](storage::db::Connection& c) { return c.execute_batch(text); });
    ASSERT_TRUE(done) << done.error().message;
  }
  std::string value(const std::string& text) {
    auto values = core.db().call_blocking([text](storage::db::Connection& c) -> Result<std::vector<std::string>> {
      return column(c, text);
    });
    if (!values) return "<failed: " + values.error().message + ">";
    return values->empty() ? "<no row>" : values->front();
  }

  // The mail source on `port` with the folder list `mailbox`.
  void save_source(std::uint16_t port, const std::string& mailbox = "INBOX", const std::string& kind = "mail") {
    domain::model::jobs::Source source = review_source(kSource, port, kPasswordVariable, mailbox);
    source.kind = kind;
    ASSERT_TRUE(harness.run(core.db().delete_source(kSource)));
    auto saved = harness.run(core.db().save_source(source, std::nullopt));
    ASSERT_TRUE(saved) << saved.error().message;
  }
  void append(fakes::Dovecot& dovecot, const std::vector<std::pair<int, std::string>>& days) {
    deliver_review_mail(dovecot, days);
  }

  Result<ReviewPlan> plan(const std::string& from = "2024-03-04", const std::string& through = "2024-03-10") {
    return harness.run(start_review(core, kSource, from, through));
  }
  // The range of one day planned and worked in `language` to its end, and
  // the job of its spoken summary; none when the run fails or speaks none.
  struct DayRun {
    ReviewRun run;
    domain::model::jobs::Job summary;
  };
  std::optional<DayRun> work_day(const std::string& day, const std::string& language) {
    core.settings().lock_anyway()->output_language = language;
    auto planned = plan(day, day);
    EXPECT_TRUE(planned) << planned.error().message;
    if (!planned) return std::nullopt;
    const ReviewRun done = work(planned->run.id);
    EXPECT_EQ(done.state, "completed") << done.error.value_or("");
    auto job_id = harness.run(core.db().review_delivery_jobs(done.id));
    EXPECT_TRUE(job_id && *job_id);
    if (!job_id || !*job_id) return std::nullopt;
    auto job = harness.run(core.db().job(**job_id));
    EXPECT_TRUE(job) << job.error().message;
    if (!job) return std::nullopt;
    return DayRun{done, std::move(*job)};
  }

  // Queues the run and works it to its end.
  ReviewRun work(const std::string& id) {
    auto queued = harness.run(core.db().queue_review_run(id));
    EXPECT_TRUE(queued) << queued.error().message;
    harness.run(run_and_deliver(core, id));
    return stored(id);
  }
  // Every classification answered, the first only once the gate opens.
  fakes::Gate hold_first_answer() {
    fakes::Gate gate;
    fakes::Reply held = ChatFake::completion(review_answer());
    held.hold = gate;
    chat.answer_when(kClassify, "", held);
    chat.answer_when(kClassify, "", ChatFake::completion(review_answer()), true);
    return gate;
  }
  // The range planned and worked in Chinese, then the output language made
  // English; the Chinese run's id.
  std::string analysed_in_chinese() {
    chat.answer_when(kClassify, "", ChatFake::completion(review_answer()), true);
    auto chinese = plan();
    EXPECT_TRUE(chinese);
    if (!chinese) return {};
    EXPECT_EQ(work(chinese->run.id).state, "completed");
    core.settings().lock_anyway()->output_language = "en";
    return chinese->run.id;
  }
  // The language pass's answer for a review mail, in English.
  static fakes::Reply english_prose() {
    json::Value prose = json::Value::object();
    prose["summary"] = "They ask for the contract to be confirmed by Friday.";
    prose["reason"] = "A reply is needed.";
    json::Value presentation = json::Value::object();
    presentation["title"] = "Contract";
    presentation["sender"] = kSender;
    presentation["body"] = "";
    prose["presentation"] = std::move(presentation);
    return ChatFake::completion(json::write_compact(prose));
  }
  ReviewRun stored(const std::string& id) { return *harness.run(core.db().load_review(id)); }
  void wait_until_ended(const std::string& id) {
    for (int i = 0; i < 500; ++i) {
      const std::string state = stored(id).state;
      if (state != "queued" && state != "running") return;
      std::this_thread::sleep_for(20ms);
    }
  }
  std::size_t requests_starting(const std::string& start) {
    std::size_t n = 0;
    for (const auto& request : chat.requests()) n += request.system_prompt.starts_with(start) ? 1 : 0;
    return n;
  }
  std::string key_of(const ReviewRun& run, std::uint32_t uid) {
    return domain::mail_review::identity(run.account, run.mailbox, run.uid_validity, uid);
  }

  Harness& harness;
  app::core::Core& core;
  ChatFake chat;
};

TEST_F(ReviewFlow, PlanChecksTheRequestBeforeTheServer) {
  save_source(1);  // nothing listens there
  struct Case {
    std::string from, through, text;
  };
  const std::vector<Case> cases = {
      {"2024-01-01", "2025-01-01", std::string(integrations::mail::history::kRangeInvalid)},  // 367 days
      {"2024-03-10", "2024-03-04", std::string(integrations::mail::history::kRangeInvalid)},
      {"2024-02-30", "2024-03-04", std::string(integrations::mail::history::kFromInvalid)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " " + c.through);
    auto refused = plan(c.from, c.through);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, c.text);
  }
  save_source(1, "INBOX", "sms");
  auto sms = plan();
  ASSERT_FALSE(sms);
  EXPECT_EQ(sms.error().message, app::mail_review::kNotAMailSource);
  auto missing = harness.run(start_review(core, "no-such-source", "2024-03-04", "2024-03-10"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, app::mail_review::kSourceMissing);
  // With a password and no unlocked session, history stays locked.
  core.runtime().lock_anyway()->history = app::history::HistoryLock(std::string("$argon2id$hash"));
  auto locked = plan();
  core.runtime().lock_anyway()->history = app::history::HistoryLock();
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().message, app::history::kLockedText);
}

TEST_F(ReviewFlow, AnEmptyRangeGivesARunWithoutMembersThatCompletesAtOnce) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{2, "2024-05-01"}});  // outside the range
  save_source(dovecot.port());
  // 366 days: accepted.
  auto planned = plan("2023-03-06", "2024-03-04");
  ASSERT_TRUE(planned) << planned.error().message;
  EXPECT_EQ(planned->run.total, 0u);
  EXPECT_EQ(planned->run.state, "ready");
  EXPECT_EQ(planned->run.account_label, "alice · 127.0.0.1:" + std::to_string(dovecot.port()));
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger"), "0");

  ReviewRun run = planned->run;
  run.attempt = "a";
  run.state = "running";
  sql("UPDATE mail_reviews SET data=json_set(data,'$.attempt','a')");
  auto fingerprint = harness.run(app::core::summary_fingerprint(core));
  auto ran = harness.run(app::mail_review::run_review(core, run, fingerprint));
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(run.state, "completed");
  EXPECT_EQ(run.completed, 0u);
  EXPECT_EQ(run.failed, 0u);
  EXPECT_FALSE(run.error);
  EXPECT_TRUE(chat.requests().empty());
}

TEST_F(ReviewFlow, AWeekOfMailIsAnalysedInChunksAndPlannedAgainAsReused) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{7, "2024-03-05"}, {5, "2024-03-08"}, {1, "2024-03-11"}});  // the last: after the range
  save_source(dovecot.port());
  fakes::Gate gate = hold_first_answer();

  auto planned = plan();
  ASSERT_TRUE(planned) << planned.error().message;
  EXPECT_EQ(planned->run.total, 12u);
  EXPECT_FALSE(planned->reused);
  EXPECT_FALSE(planned->can_summarize);
  EXPECT_FALSE(planned->analysis_started);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE header_json IS NOT NULL AND message_json IS NULL"), "12");
  // The same plan again answers the same run, not yet reused.
  auto again = plan();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->run.id, planned->run.id);
  EXPECT_FALSE(again->reused);

  ASSERT_TRUE(harness.run(core.db().queue_review_run(planned->run.id)));
  auto task = harness.runtime().spawn(run_and_deliver(core, planned->run.id), "review");
  for (int i = 0; i < 300 && chat.requests().empty(); ++i) std::this_thread::sleep_for(20ms);
  // The first chunk's bodies are loaded before its first mail is analysed.
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE message_json IS NOT NULL"), "5");
  gate.open();
  wait_until_ended(planned->run.id);
  const ReviewRun done = stored(planned->run.id);
  EXPECT_EQ(done.state, "completed");
  EXPECT_EQ(done.completed, 12u);
  EXPECT_EQ(done.failed, 0u);
  EXPECT_EQ(done.model, "m");
  EXPECT_EQ(requests_starting(kClassify), 12u);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE message_json IS NOT NULL AND analysis_state='done' AND "
                  "summary_owner='" + done.id + "'"),
            "12");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_delivery WHERE run_id='" + done.id + "'"), "1");

  // Everything done: reused, and the summary is there at once.
  auto reused = plan();
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->run.id, done.id);
  EXPECT_TRUE(reused->reused);
  EXPECT_TRUE(reused->can_summarize);
  EXPECT_TRUE(reused->analysis_started);
  EXPECT_TRUE(reused->summary_job);
  EXPECT_EQ(requests_starting(kClassify), 12u);

  // Worked again with every member done: no AI call, the same counts.
  ReviewRun again_run = stored(done.id);
  again_run.state = "running";
  auto fingerprint = harness.run(app::core::summary_fingerprint(core));
  auto ran = harness.run(app::mail_review::run_review(core, again_run, fingerprint));
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(again_run.state, "completed");
  EXPECT_EQ(again_run.completed, 12u);
  EXPECT_EQ(chat.requests().size(), 12u);
}

// Checking a range calls no AI and queues nothing to be spoken: after a
// review whose summary was spoken, the same range keeps that summary as it
// was, and a part of it, whose mails all have results, offers its summary
// without queuing it; it is queued once asked for.
TEST_F(ReviewFlow, CheckingARangeQueuesNoSpeech) {
  sql("DELETE FROM jobs");  // those of the tests before
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{2, "2024-03-05"}, {2, "2024-03-08"}});
  save_source(dovecot.port());
  chat.answer_when(kClassify, "", ChatFake::completion(review_answer()), true);
  auto planned = plan();
  ASSERT_TRUE(planned) << planned.error().message;
  EXPECT_EQ(work(planned->run.id).state, "completed");
  const std::string summary = value("SELECT id FROM jobs WHERE json_extract(data,'$.kind')='mail_review'");
  // Spoken.
  sql("UPDATE jobs SET status='completed',data=json_set(data,'$.status','completed') WHERE id='" + summary + "'");
  const std::string queued = "SELECT COUNT(*) FROM jobs WHERE status='queued'";
  const std::string reviews = "SELECT COUNT(*) FROM jobs WHERE json_extract(data,'$.kind')='mail_review'";

  auto again = plan();
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_TRUE(again->reused);
  EXPECT_TRUE(again->can_summarize);
  EXPECT_EQ(again->summary_job, summary);
  EXPECT_EQ(again->summary_status, "completed");

  auto part = plan("2024-03-05", "2024-03-06");
  ASSERT_TRUE(part) << part.error().message;
  EXPECT_EQ(part->run.total, 2u);
  EXPECT_TRUE(part->can_summarize);
  EXPECT_FALSE(part->summary_job);
  EXPECT_EQ(value(queued), "0");
  EXPECT_EQ(value(reviews), "1");
  EXPECT_EQ(requests_starting(kClassify), 4u);

  // Asked for, the part's summary is queued.
  ASSERT_TRUE(harness.run(core.db().deliver_review_summary(stored(part->run.id), "normal")));
  EXPECT_EQ(value(queued), "1");
  EXPECT_EQ(value(reviews), "2");
}

// A range holds the mails whose own date falls on its days, as their dates
// are shown, whenever they reached the server: one written on its last day
// and received days later is in it, one written after it and received
// within it is not.
TEST_F(ReviewFlow, ARangeHoldsTheMailsDatedOnItsDays) {
  fakes::Dovecot dovecot(harness.ca);
  dovecot.deliver(fakes::Dovecot::kUser,
                  {review_message(1, "2024-03-10"), review_message(2, "2024-03-10"), review_message(3, "2024-03-11"),
                   review_message(4, "2024-03-04"), review_message(5, "2024-03-02")},
                  {noon_of("2024-03-12"), noon_of("2024-03-13"), noon_of("2024-03-10"), noon_of("2024-03-04"),
                   noon_of("2024-03-04")});
  save_source(dovecot.port());
  auto planned = plan("2024-03-04", "2024-03-10");
  ASSERT_TRUE(planned) << planned.error().message;
  EXPECT_EQ(planned->run.total, 3u);
  EXPECT_EQ(value("SELECT group_concat(json_extract(header_json,'$.subject'),',') FROM (SELECT header_json FROM "
                  "mail_ledger l JOIN mail_review_members m ON m.key=l.key WHERE m.run_id='" + planned->run.id +
                  "' ORDER BY l.uid)"),
            "Contract 1,Contract 2,Contract 4");
  // The last day alone.
  auto last = plan("2024-03-10", "2024-03-10");
  ASSERT_TRUE(last) << last.error().message;
  EXPECT_EQ(last->run.total, 2u);
}

// Subjects and sender names are read whole and on one line into the
// headers of the review's mails: in several padded base64 words on folded
// lines, as Python's email package writes them, and with line breaks,
// controls and bidi overrides that would pose as another line or another
// sender. A model that reads each request line by line then shows every
// mail as it is, and the review analyses them all.
TEST_F(ReviewFlow, SubjectsAndSendersAreReadWholeOnOneLine) {
  std::vector<MailHeaders> cases = {folded_greek_headers()};
  cases.insert(cases.end(), posing_headers().begin(), posing_headers().end());
  fakes::Dovecot dovecot(harness.ca);
  std::vector<std::string> mails;
  for (const MailHeaders& c : cases) {
    mails.push_back("From: " + c.from + "\r\nSubject: " + c.subject + "\r\nDate: " + review_date("2024-03-05") +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nPlease confirm by Friday.\r\n");
  }
  dovecot.deliver(fakes::Dovecot::kUser, mails, std::vector<std::int64_t>(mails.size(), noon_of("2024-03-05")));
  save_source(dovecot.port());
  chat.answer_from(kClassify, [](const fakes::ChatRequest& request) {
    return line_read_classification(request, "希望周五前确认");
  });
  auto planned = plan();
  ASSERT_TRUE(planned) << planned.error().message;
  auto items = harness.run(core.db().review_member_items(planned->run.id, std::nullopt, std::nullopt));
  ASSERT_TRUE(items) << items.error().message;
  ASSERT_EQ(items->size(), cases.size());
  for (const auto& item : *items) {
    ASSERT_TRUE(item.header && item.uid >= 1 && item.uid <= cases.size());
    EXPECT_EQ(item.header->subject, cases[item.uid - 1].title);
    EXPECT_EQ(item.header->from, cases[item.uid - 1].sender);
  }
  const ReviewRun done = work(planned->run.id);
  EXPECT_EQ(done.state, "completed") << done.error.value_or("");
  EXPECT_EQ(done.completed, cases.size());
  EXPECT_EQ(done.failed, 0u) << value("SELECT group_concat(error,' | ') FROM mail_ledger WHERE error IS NOT NULL");
}

TEST_F(ReviewFlow, AnEnglishRunPresentsChineseAnalysesWithoutAnalysingAgain) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{2, "2024-03-05"}});
  save_source(dovecot.port());
  const std::string chinese = analysed_in_chinese();
  chat.answer_when(kLocalize, "", english_prose(), true);
  auto english = plan();
  ASSERT_TRUE(english) << english.error().message;
  EXPECT_NE(english->run.id, chinese);
  const ReviewRun done = work(english->run.id);
  EXPECT_EQ(done.state, "completed") << done.error.value_or("");
  EXPECT_EQ(done.completed, 2u);
  EXPECT_EQ(requests_starting(kClassify), 2u);
  EXPECT_EQ(requests_starting(kLocalize), 2u);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_language_cache WHERE language='en'"), "2");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE json_extract(analysis_json,'$.output_language')='zh'"), "2");
}

// Mails whose analysis names their code while the AI calls them business
// mails. The one whose label a table knows ("Ihr Bestätigungscode:") is a
// code mail of the review whatever the analysis says, counted and never
// read out. The one whose label no table lists ("Nambari ya kuingia:") is
// an account or business mail that holds a code, as the analysis says:
// heard by its notice, its summary being nothing but the code. No code is
// in the spoken summary, its detail, the items or the stored analyses;
// the codes are kept back with the mails. A later run in the other
// language asks the AI service for the notice's prose alone.
TEST_F(ReviewFlow, ACodeKeywordMakesACodeMailOfTheReviewAndANamedCodeIsWithheld) {
  fakes::Dovecot dovecot(harness.ca);
  const auto raw = [](const std::string& subject, const std::string& body) {
    return "From: Example Login <login@example.com>\r\nSubject: " + subject +
           "\r\nDate: Tue, 5 Mar 2024 10:00:00 +0000\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body +
           "\r\n";
  };
  dovecot.deliver(fakes::Dovecot::kUser,
                  {review_message(1), raw("Nambari ya kuingia: 551219", "Nambari ya kuingia: 551219"),
                   raw("Ihr Bestätigungscode: 551204", "Ihr Bestätigungscode: 551204")},
                  {noon_of("2024-03-05"), noon_of("2024-03-05"), noon_of("2024-03-05")});
  save_source(dovecot.port());
  const auto business = [](const std::string& code, const std::string& quote) {
    json::Value value = *json::parse(review_answer("Your sign-in code is " + code + "."));
    value["output_language"] = "en";
    value["reason"] = "Use " + code + " to sign in.";
    value["evidence"] = quote;
    value["purpose"] = json::Value(json::Object{{"kind", "business"}, {"evidence", quote},
                                               {"substantive_notice", false}});
    value["presentation"]["title"] = quote;
    value["presentation"]["sender"] = "Example Login <login@example.com>";
    return ChatFake::completion(json::write_compact(value));
  };
  json::Value contract = *json::parse(review_answer("They ask for the contract to be confirmed by Friday."));
  contract["output_language"] = "en";
  chat.answer_when(kClassify, "Nambari ya kuingia: 551219", business("551219", "Nambari ya kuingia: 551219"), true);
  chat.answer_when(kClassify, "551204", business("551204", "Ihr Bestätigungscode: 551204"), true);
  chat.answer_when(kClassify, "", ChatFake::completion(json::write_compact(contract)), true);
  core.settings().lock_anyway()->output_language = "en";
  auto english = plan();
  ASSERT_TRUE(english) << english.error().message;
  const ReviewRun done = work(english->run.id);
  ASSERT_EQ(done.state, "completed") << done.error.value_or("");
  EXPECT_EQ(done.completed, 3u);

  auto job_id = harness.run(core.db().review_delivery_jobs(done.id));
  ASSERT_TRUE(job_id && *job_id);
  const auto job = harness.run(core.db().job(**job_id));
  ASSERT_TRUE(job) << job.error().message;
  EXPECT_NE(job->text.find("Promotions and verification codes, not read out: 1."), std::string::npos) << job->text;
  EXPECT_NE(job->text.find("an account or business email from Example Login needs checking"), std::string::npos)
      << job->text;
  EXPECT_NE(job->text.find("confirmed by Friday"), std::string::npos) << job->text;
  EXPECT_EQ(job->text.find("sign-in code"), std::string::npos) << job->text;
  auto items = harness.run(core.db().review_member_items(done.id, std::nullopt, std::nullopt));
  ASSERT_TRUE(items) << items.error().message;
  std::string shown = job->text + job->original_text;
  for (const auto& item : *items) {
    shown += json::write_compact(domain::record::to_value(item, domain::mail_review::review_item_table()));
  }
  shown += value("SELECT group_concat(analysis_json) FROM mail_ledger");
  for (const char* code : {"551219", "551204"}) EXPECT_FALSE(testing::holds_code_text(shown, code)) << code << ": " << shown;
  EXPECT_NE(shown.find("Nambari ya kuingia: ••••••"), std::string::npos) << shown;
  EXPECT_EQ(value("SELECT group_concat(codes,' ') FROM (SELECT codes FROM mail_withheld_codes ORDER BY codes)"),
            R"(["551204"] ["551219"])");

  // In Chinese: the contract and the notice go to the language pass, the
  // code mail keeps its fixed texts.
  json::Value notice = json::Value::object();
  notice["summary"] = "您的登录验证码是551219。";
  notice["reason"] = "需要登录";
  notice["presentation"] = json::Value(json::Object{
      {"title", "Nambari ya kuingia"}, {"sender", "Example Login <login@example.com>"}, {"body", ""}});
  chat.answer_when(kLocalize, "Nambari ya kuingia", ChatFake::completion(json::write_compact(notice)), true);
  chat.answer_when(kLocalize, "", english_prose(), true);
  core.settings().lock_anyway()->output_language = "zh";
  auto chinese = plan();
  ASSERT_TRUE(chinese) << chinese.error().message;
  const ReviewRun again = work(chinese->run.id);
  EXPECT_EQ(again.state, "completed") << again.error.value_or("");
  EXPECT_EQ(requests_starting(kLocalize), 2u);
  EXPECT_EQ(requests_starting(kClassify), 3u);
  EXPECT_FALSE(testing::holds_code_text(value("SELECT group_concat(analysis_json) FROM mail_language_cache"), "551219"));
}

// A security alert that carries a code is read out by its notice, as the
// live mail would be, never with its code: a summary that repeats the code
// in any digits or in words is said without the clause that holds it, one
// that is nothing but that clause as the account mail's notice.
TEST_F(ReviewFlow, ASecurityAlertWithACodeIsReadOutWithoutItsCode) {
  sql("DELETE FROM jobs");  // those of the tests before
  const std::string en_said = "An email signed Example Login says: A new sign-in to your account from Linux.";
  const std::string zh_said = "收到署名 Example Login 的邮件，里面说：您的账户在Linux上有新的登录。";
  const std::string en_account =
      "An account or business email from Example Login needs checking. Check the original email for details.";
  const std::string zh_account = "收到Example Login发来的邮件。收到需要核对的账户或业务邮件，请查看原文。";
  struct Case {
    std::string name, day, language, summary, said;
  };
  const std::vector<Case> cases = {
      {"ASCII digits", "2024-03-04", "en", "A new sign-in to your account from Linux; your code is 551264.", en_said},
      {"Arabic-Indic digits", "2024-03-05", "en", "A new sign-in to your account from Linux; your code is ٥٥١٢٦٤.",
       en_said},
      {"full-width digits", "2024-03-06", "en", "A new sign-in to your account from Linux; your code is ５５１２６４.",
       en_said},
      {"English words", "2024-03-07", "en",
       "A new sign-in to your account from Linux; your code is five five one two six four.", en_said},
      {"Chinese numerals", "2024-03-08", "zh", "您的账户在Linux上有新的登录，验证码为五五一二六四。", zh_said},
      {"nothing but the code", "2024-03-09", "en", "Your code is 551264.", en_account},
      {"nothing but the code, in Chinese", "2024-03-10", "zh", "验证码是五五一二六四。", zh_account},
      {"no code in the summary", "2024-03-11", "en", "A new sign-in to your account from Linux.", en_said},
  };
  fakes::Dovecot dovecot(harness.ca);
  std::vector<std::string> messages;
  std::vector<std::int64_t> received;
  for (const Case& c : cases) {
    messages.push_back("From: Example Login <login@example.com>\r\nSubject: Security alert\r\nDate: " +
                       review_date(c.day) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSecurity alert: new sign-in from "
                       "Linux. If this was you, your code is 551264\r\n");
    received.push_back(noon_of(c.day));
    json::Value answer = *json::parse(review_answer(c.summary));
    answer["reason"] = "A sign-in the user should know of.";
    answer["evidence"] = "Security alert: new sign-in from Linux";
    answer["purpose"] = json::Value(json::Object{
        {"kind", "account"}, {"evidence", "Security alert: new sign-in from Linux"}, {"substantive_notice", true}});
    answer["presentation"]["title"] = "Security alert";
    answer["presentation"]["sender"] = "Example Login <login@example.com>";
    // The mail of each day is told by its Date field.
    chat.answer_when(kClassify, review_date(c.day), ChatFake::completion(json::write_compact(answer)), true);
  }
  dovecot.deliver(fakes::Dovecot::kUser, messages, received);
  save_source(dovecot.port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto day = work_day(c.day, c.language);
    ASSERT_TRUE(day);
    const domain::model::jobs::Job* job = &day->summary;
    // The notice goes on the review's sentence about the mail.
    const std::string item = c.language == "en" ? "In a historical email dated " + c.day + ", a" + c.said.substr(1)
                                                : "在" + c.day + "的历史邮件中，" + c.said;
    EXPECT_NE(job->text.find(item), std::string::npos) << job->text;
    // Its detail shows the summary with the code masked, and its item the
    // mail so too.
    std::string shown = job->text + job->original_text;
    for (const char* code : {"551264", "٥٥١٢٦٤", "５５１２６４", "five", "五五", "the code"}) {
      EXPECT_EQ(shown.find(code), std::string::npos) << code << ": " << shown;
    }
    // A summary that names the code shows it masked there.
    if (c.summary.find("code") != std::string::npos || c.summary.find("验证码") != std::string::npos) {
      EXPECT_NE(job->original_text.find("••••••"), std::string::npos) << job->original_text;
    }
    auto items = harness.run(core.db().review_member_items(day->run.id, std::nullopt, std::nullopt));
    ASSERT_TRUE(items && items->size() == 1u);
    ASSERT_TRUE(items->front().message);
    EXPECT_EQ(items->front().message->body.find("551264"), std::string::npos) << items->front().message->body;
    EXPECT_NE(items->front().message->body.find("your code is ••••••"), std::string::npos)
        << items->front().message->body;
  }
}

// A review tells a code mail from a notice as the live mail does: a code
// mail whose safety line carries a notice's heading is one of the review's
// code mails, counted and never read out, however the model names it; a
// notice the model names is read out without its code whatever its
// language, in either window.
TEST_F(ReviewFlow, ACodeMailWithASafetyLineIsCountedAndANoticeReadOutWithoutItsCode) {
  sql("DELETE FROM jobs");  // those of the tests before
  struct Case {
    std::string name, day, language, body, kind, code_quote, notice_quote, summary;
    std::string said;  // the notice read out; empty: a code mail of the review
  };
  const std::string en = "An email signed Example Login says: ";
  const std::string zh = "收到署名 Example Login 的邮件，里面说：";
  const std::string safety = "【示例】验证码 482913，10 分钟内有效。安全提醒：切勿将验证码转发给他人。";
  const std::string english_safety =
      "Your sign-in code is 482913. Security alert: our staff will never ask you for it.";
  const std::string spanish =
      "Alerta de seguridad: nuevo inicio de sesión en Madrid. Si fuiste tú, tu código es 482913";
  const std::string chinese = "您的支付密码今天被重置。如非本人操作，请输入确认码482913";
  const std::vector<Case> cases = {
      {"safety line", "2024-03-04", "en", safety, "verification_code", "验证码 482913", "验证码 482913",
       "Your code is 482913.", ""},
      {"safety line the model calls a notice", "2024-03-05", "en", english_safety, "account",
       "Your sign-in code is 482913", "our staff will never ask you for it",
       "Your sign-in code is 482913; our staff will never ask you for it.", ""},
      {"notice in Spanish", "2024-03-06", "en", spanish, "account", "tu código es 482913",
       "nuevo inicio de sesión en Madrid", "A new sign-in to your account from Madrid; your code is 482913.",
       en + "A new sign-in to your account from Madrid."},
      {"notice in Chinese", "2024-03-07", "en", chinese, "account", "确认码482913", "您的支付密码今天被重置",
       "Your payment password was reset today; if it was not you, enter the confirmation code 482913.",
       en + "Your payment password was reset that day."},
      {"safety line", "2024-03-08", "zh", safety, "verification_code", "验证码 482913", "验证码 482913",
       "验证码482913。", ""},
      {"safety line the model calls a notice", "2024-03-09", "zh", english_safety, "account",
       "Your sign-in code is 482913", "our staff will never ask you for it", "登录验证码482913；工作人员不会向您索取。",
       ""},
      {"notice in Spanish", "2024-03-10", "zh", spanish, "account", "tu código es 482913",
       "nuevo inicio de sesión en Madrid", "您的账号在马德里有新的登录；验证码是482913。", zh + "您的账号在马德里有新的登录。"},
      {"notice in Chinese", "2024-03-11", "zh", chinese, "account", "确认码482913", "您的支付密码今天被重置",
       "您的支付密码今天被重置；如非本人操作，请输入确认码482913。", zh + "您的支付密码当天被重置。"},
  };
  // Each day a contract beside the mail, so that each run has a summary.
  fakes::Dovecot dovecot(harness.ca);
  std::vector<std::string> messages;
  std::vector<std::int64_t> received;
  std::vector<fakes::Reply> answers;
  int n = 0;
  for (const Case& c : cases) {
    messages.push_back(review_message(++n, c.day));
    messages.push_back("From: Example Login <login@example.com>\r\nSubject: Sign-in\r\nDate: " + review_date(c.day) +
                       "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + c.body + "\r\n");
    received.insert(received.end(), 2, noon_of(c.day));
    json::Value contract = *json::parse(review_answer(c.language == "en" ? "They ask to confirm the contract by Friday."
                                                                         : "希望周五前确认合同"));
    chat.answer_when(kClassify, "Contract " + std::to_string(n), ChatFake::completion(json::write_compact(contract)),
                     true);
    json::Value answer = *json::parse(review_answer(c.summary));
    answer["reason"] = "An account mail";
    answer["evidence"] = c.notice_quote;
    answer["purpose"] = json::Value(json::Object{
        {"kind", c.kind}, {"evidence", c.notice_quote}, {"substantive_notice", c.kind != "verification_code"}});
    answer["presentation"]["title"] = "Sign-in";
    answer["presentation"]["sender"] = "Example Login <login@example.com>";
    answer["verification"] = json::Value(json::Object{{"code", "482913"}, {"evidence", c.code_quote}});
    answers.push_back(ChatFake::completion(json::write_compact(answer)));
  }
  // The contracts answered by their subjects first, the other mail of each
  // day by its Date field.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    chat.answer_when(kClassify, review_date(cases[i].day), answers[i], true);
  }
  dovecot.deliver(fakes::Dovecot::kUser, messages, received);
  save_source(dovecot.port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ", " + c.language);
    const auto day = work_day(c.day, c.language);
    ASSERT_TRUE(day);
    const domain::model::jobs::Job* job = &day->summary;
    auto items = harness.run(core.db().review_member_items(day->run.id, std::nullopt, std::nullopt));
    ASSERT_TRUE(items && items->size() == 2u);
    const auto mine = std::find_if(items->begin(), items->end(), [](const domain::mail_review::ReviewItem& item) {
      return item.message && item.message->from == "Example Login <login@example.com>";
    });
    ASSERT_NE(mine, items->end());
    const auto& item = *mine;
    ASSERT_TRUE(item.analysis && item.analysis->purpose);
    std::printf("REVIEW_NOTICE case=\"%s\" window=%s purpose=%s spoken=\"%s\"\n", c.name.c_str(), c.language.c_str(),
                item.analysis->purpose->kind.c_str(), job->text.c_str());
    if (c.said.empty()) {
      EXPECT_EQ(item.analysis->purpose->kind, "verification_code");
      EXPECT_NE(job->text.find(c.language == "en" ? "Promotions and verification codes, not read out: 1."
                                                  : "其中1封为推广或验证码邮件，不播报。"),
                std::string::npos)
          << job->text;
      EXPECT_EQ(job->text.find("Example Login"), std::string::npos) << job->text;
    } else {
      const std::string read_out = c.language == "en"
                                       ? "In a historical email dated " + c.day + ", a" + c.said.substr(1)
                                       : "在" + c.day + "的历史邮件中，" + c.said;
      EXPECT_NE(job->text.find(read_out), std::string::npos) << job->text;
    }
    std::string shown = job->text + job->original_text;
    shown += json::write_compact(domain::record::to_value(item, domain::mail_review::review_item_table()));
    EXPECT_EQ(shown.find("482913"), std::string::npos) << shown;
  }
}

// Mails as they are sent, reviewed in both windows: a code mail the model
// calls a flagged sign-in is one of the review's code mails, counted and
// never read out; a real notice is read out without its code whether the
// model flags it or not, in whole sentences, or by the window's fixed
// notice where its summary says nothing but the code and advice about it.
TEST_F(ReviewFlow, WhatTheMailItselfReportsDecidesWhatIsReadOutOfIt) {
  sql("DELETE FROM jobs");  // those of the tests before
  const std::string sender = std::string(testing::kNoticeSender) + " <security@example.com>";
  struct Run {
    const testing::NoticeMail* mail;
    std::string window, day;
  };
  std::vector<Run> runs;
  // Days of two digits, so that no day's Date field holds another's.
  for (const std::string window : {"en", "zh"}) {
    int day = 10;
    for (const testing::NoticeMail& mail : testing::notice_mails()) {
      runs.push_back({&mail, window, (window == "en" ? "2024-04-" : "2024-05-") + std::to_string(day++)});
    }
  }
  // Each day a contract beside the mail, so that each run has a summary.
  fakes::Dovecot dovecot(harness.ca);
  std::vector<std::string> messages;
  std::vector<std::int64_t> received;
  int n = 100;
  for (const Run& run : runs) {
    messages.push_back(review_message(++n, run.day));
    messages.push_back("From: " + sender + "\r\nSubject: " + run.mail->subject + "\r\nDate: " +
                       review_date(run.day) + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
                       run.mail->body + "\r\n");
    received.insert(received.end(), 2, noon_of(run.day));
    chat.answer_when(kClassify, "Contract " + std::to_string(n),
                     ChatFake::completion(review_answer(run.window == "en" ? "They ask to confirm the contract by Friday."
                                                                           : "希望周五前确认合同")),
                     true);
  }
  for (const Run& run : runs) {
    chat.answer_when(kClassify, review_date(run.day),
                     ChatFake::completion(testing::notice_answer(*run.mail, run.window, sender)), true);
  }
  dovecot.deliver(fakes::Dovecot::kUser, messages, received);
  save_source(dovecot.port());
  for (const Run& run : runs) {
    const testing::NoticeMail& c = *run.mail;
    SCOPED_TRACE(c.name + ", " + run.window + " window");
    const auto day = work_day(run.day, run.window);
    ASSERT_TRUE(day);
    const std::string& text = day->summary.text;
    std::printf("REVIEW_MAIL window=%s case=\"%s\" spoken=\"%s\"\n", run.window.c_str(), c.name.c_str(),
                text.c_str());
    // The mail is days old: what it says of today is read as of that day.
    std::string heard = run.window == "en" ? c.en_heard : c.zh_heard;
    for (const auto& [said, dated] : {std::pair<std::string_view, std::string_view>{"today", "that day"},
                                      std::pair<std::string_view, std::string_view>{"今天", "当天"}}) {
      for (std::size_t at = heard.find(said); at != std::string::npos; at = heard.find(said, at + dated.size())) {
        heard.replace(at, said.size(), dated);
      }
    }
    if (heard.empty()) {
      EXPECT_NE(text.find(run.window == "en" ? "Promotions and verification codes, not read out: 1."
                                             : "其中1封为推广或验证码邮件，不播报。"),
                std::string::npos)
          << text;
      EXPECT_EQ(text.find(testing::kNoticeSender), std::string::npos) << text;
    } else {
      const std::string notice =
          heard == testing::kFixedNotice
              ? domain::spoken::mail_fallback_notice(run.window, sender, domain::spoken::kAccountMailFallback)
              : domain::spoken::mail_notice_in(run.window, sender, heard);
      const std::string read_out = run.window == "en"
                                       ? "In a historical email dated " + run.day + ", a" + notice.substr(1)
                                       : "在" + run.day + "的历史邮件中，" + notice;
      EXPECT_NE(text.find(read_out), std::string::npos) << text;
    }
    auto items = harness.run(core.db().review_member_items(day->run.id, std::nullopt, std::nullopt));
    ASSERT_TRUE(items);
    std::string shown = text + day->summary.original_text;
    for (const auto& item : *items) {
      shown += json::write_compact(domain::record::to_value(item, domain::mail_review::review_item_table()));
    }
    EXPECT_EQ(shown.find(c.code), std::string::npos) << shown;
  }
}

// A Chinese security alert is read out by its notice in a review too,
// whatever label its code carries and whether or not the model proposed
// it, never as a past verification code; its item shows the mail with the
// code masked, as every other text of it.
TEST_F(ReviewFlow, AChineseSecurityAlertIsReadOutWithoutItsCodeWhateverItsLabel) {
  sql("DELETE FROM jobs");  // those of the tests before
  struct Case {
    std::string day, label;
    bool candidate;
  };
  const std::vector<Case> cases = {
      {"2024-03-04", "验证码", false}, {"2024-03-05", "验证码", true},   {"2024-03-06", "动态码", false},
      {"2024-03-07", "安全码", true},  {"2024-03-08", "verification code ", false}, {"2024-03-09", "一次性密码", true},
  };
  fakes::Dovecot dovecot(harness.ca);
  std::vector<std::string> messages;
  std::vector<std::int64_t> received;
  for (const Case& c : cases) {
    const std::string text = "安全提醒：您的账号在北京登录，" + c.label + "551266";
    messages.push_back("From: Example Login <login@example.com>\r\nSubject: " + text + "\r\nDate: " +
                       review_date(c.day) + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + text + "\r\n");
    received.push_back(noon_of(c.day));
    json::Value answer = *json::parse(review_answer("您的账号在北京有新的登录，验证码为551266。"));
    answer["reason"] = "账号有新的登录";
    answer["evidence"] = "您的账号在北京登录";
    answer["purpose"] = json::Value(
        json::Object{{"kind", "account"}, {"evidence", "您的账号在北京登录"}, {"substantive_notice", true}});
    answer["presentation"]["title"] = "安全提醒";
    answer["presentation"]["sender"] = "Example Login <login@example.com>";
    if (c.candidate) {
      answer["verification"] = json::Value(json::Object{{"code", "551266"}, {"evidence", c.label + "551266"}});
    }
    chat.answer_when(kClassify, review_date(c.day), ChatFake::completion(json::write_compact(answer)), true);
  }
  dovecot.deliver(fakes::Dovecot::kUser, messages, received);
  save_source(dovecot.port());
  core.settings().lock_anyway()->output_language = "zh";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label + (c.candidate ? ", candidate" : ", no candidate"));
    auto planned = plan(c.day, c.day);
    ASSERT_TRUE(planned) << planned.error().message;
    const ReviewRun done = work(planned->run.id);
    EXPECT_EQ(done.state, "completed") << done.error.value_or("");
    auto items = harness.run(core.db().review_member_items(done.id, std::nullopt, std::nullopt));
    ASSERT_TRUE(items) << items.error().message;
    ASSERT_EQ(items->size(), 1u);
    const auto& item = items->front();
    ASSERT_TRUE(item.analysis && item.analysis->purpose && item.message);
    auto job_id = harness.run(core.db().review_delivery_jobs(done.id));
    std::string spoken = "(none)", shown;
    if (job_id && *job_id) {
      const auto job = harness.run(core.db().job(**job_id));
      ASSERT_TRUE(job) << job.error().message;
      spoken = job->text;
      shown = job->text + job->original_text;
    }
    shown += json::write_compact(domain::record::to_value(item, domain::mail_review::review_item_table()));
    std::printf("REVIEW_ALERT label=\"%s\" candidate=%d run=%s purpose=%s subject=\"%s\" code_shown=%d spoken=\"%s\"\n",
                c.label.c_str(), c.candidate, done.state.c_str(), item.analysis->purpose->kind.c_str(),
                item.message->subject.c_str(), shown.find("551266") != std::string::npos, spoken.c_str());
    EXPECT_NE(spoken.find("在" + c.day + "的历史邮件中，收到署名 Example Login 的邮件，里面说：您的账号在北京有新的登录。"),
              std::string::npos)
        << spoken;
    EXPECT_EQ(item.analysis->purpose->kind, "account");
    EXPECT_EQ(item.message->subject, "安全提醒：您的账号在北京登录，" + c.label + "••••••");
    EXPECT_EQ(shown.find("551266"), std::string::npos) << shown;
  }
}

// A bad answer of the language pass fails its own mail with its (Chinese)
// text, kept for the page to show in its language, as a refused analysis
// would: the mail keeps its analysis (the run in the other language still
// has it), the rest of the run is presented and summarised, and a retry
// presents it.
TEST_F(ReviewFlow, ABadLanguagePassAnswerFailsOnlyItsMailAndARetryPresentsIt) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{3, "2024-03-05"}});
  save_source(dovecot.port());
  const std::string chinese = analysed_in_chinese();
  chat.answer_when(kLocalize, "", english_prose());
  chat.answer_when(kLocalize, "", ChatFake::completion("not json"));
  chat.answer_when(kLocalize, "", english_prose(), true);
  auto english = plan();
  ASSERT_TRUE(english) << english.error().message;
  const ReviewRun partial = work(english->run.id);
  EXPECT_EQ(partial.state, "partial");
  EXPECT_EQ(partial.error.value_or(""), "");
  EXPECT_EQ(partial.completed, 2u);
  EXPECT_EQ(partial.failed, 1u);
  EXPECT_TRUE(harness.run(core.db().review_delivery_job(partial.id)).value_or(std::nullopt).has_value());
  const auto failed_in = [&](const std::string& run_id) {
    return value("SELECT COALESCE(group_concat(uid || ' ' || error),'') FROM mail_review_localized WHERE run_id='" +
                 run_id + "' AND analysis_state='failed'");
  };
  EXPECT_EQ(failed_in(english->run.id), "2 语言整理格式无效");
  EXPECT_EQ(failed_in(chinese), "");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_localized WHERE run_id='" + chinese + "' AND analysis_state='done'"),
            "3");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_language_cache WHERE language='en' AND error IS NULL"), "2");

  const ReviewRun retried = work(english->run.id);
  EXPECT_EQ(retried.state, "completed") << retried.error.value_or("");
  EXPECT_EQ(retried.completed, 3u);
  EXPECT_EQ(failed_in(english->run.id), "");
  EXPECT_EQ(requests_starting(kLocalize), 4u);
  EXPECT_EQ(requests_starting(kClassify), 3u);
}

// The language pass's failures follow the rule of the analyses': a refused
// answer fails its own mail wherever it stands; three of them before any
// answer was accepted make the run ask one mail from elsewhere, and only a
// model that refuses that one too stops it; a provider failure stops the
// run once the mail's failure is stored.
TEST_F(ReviewFlow, LanguagePassFailuresFailTheirMailsByTheRuleOfTheAnalyses) {
  constexpr int kMails = 6;
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{kMails, "2024-03-05"}});
  save_source(dovecot.port());
  const fakes::Reply malformed = ChatFake::completion("not json");
  const fakes::Reply cut = ChatFake::completion("", "length");
  const fakes::Reply unauthorised = fakes::Reply::json(R"({"error":"bad key"})", 401);
  struct Case {
    std::string name;
    std::map<int, fakes::Reply> answers;  // by UID; the others presented
    std::string state, error;
    std::uint64_t completed = 0, failed = 0;
    std::string failed_uids;
    std::size_t requests = 0;
  };
  const Case cases[] = {
      {"a malformed answer and a cut one apart", {{2, malformed}, {5, cut}}, "partial", "", 4, 2, "2,5", 6},
      {"three in a row after one accepted", {{2, malformed}, {3, malformed}, {4, cut}}, "partial", "", 3, 3, "2,3,4", 6},
      {"three at the start, then one accepted elsewhere",
       {{1, malformed}, {2, malformed}, {3, cut}},
       "partial",
       "",
       3,
       3,
       "1,2,3",
       6},
      {"every answer refused",
       {{1, malformed}, {2, malformed}, {3, malformed}, {4, malformed}, {5, malformed}, {6, malformed}},
       "interrupted",
       std::string(app::mail_review::kThreeFailures),
       0,
       4,
       "1,2,3,6",
       4},
      {"a provider failure", {{3, unauthorised}}, "interrupted",
       "AI服务认证失败，请检查密钥或权限" + std::string(app::mail_review::kStoppedCalls), 2, 1, "3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM mail_review_members; DELETE FROM mail_language_cache; DELETE FROM mail_ledger; DELETE FROM "
        "mail_reviews; DELETE FROM mail_visibility; DELETE FROM mail_review_scope_delivery;");
    ChatFake model;
    review_settings(*core.settings().lock_anyway(), model.base_url());
    model.answer_when(kClassify, "", ChatFake::completion(review_answer()), true);
    core.settings().lock_anyway()->output_language = "zh";
    auto chinese = plan();
    ASSERT_TRUE(chinese) << chinese.error().message;
    ASSERT_EQ(work(chinese->run.id).state, "completed");
    core.settings().lock_anyway()->output_language = "en";
    for (const auto& [uid, reply] : c.answers) {
      const std::string subject =
          value("SELECT json_extract(header_json,'$.subject') FROM mail_ledger WHERE uid=" + std::to_string(uid));
      model.answer_when(kLocalize, subject + "\\n", reply, true);
    }
    model.answer_when(kLocalize, "", english_prose(), true);
    const std::size_t before = model.requests().size();
    auto english = plan();
    ASSERT_TRUE(english) << english.error().message;
    const ReviewRun run = work(english->run.id);
    EXPECT_EQ(run.state, c.state);
    EXPECT_EQ(run.error.value_or(""), c.error);
    EXPECT_EQ(run.completed, c.completed);
    EXPECT_EQ(run.failed, c.failed);
    EXPECT_EQ(value("SELECT COALESCE(group_concat(uid),'') FROM (SELECT uid FROM mail_review_localized WHERE run_id='" +
                    english->run.id + "' AND analysis_state='failed' ORDER BY uid)"),
              c.failed_uids);
    EXPECT_EQ(model.requests().size() - before, c.requests);
    // The analyses stay as they were made.
    EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE analysis_state='done' AND "
                    "json_extract(analysis_json,'$.output_language')='zh'"),
              std::to_string(kMails));
  }
}

TEST_F(ReviewFlow, InvalidAnswersAreRetriedOnceAndAfterAGoodAnalysisFailOnlyTheirMails) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{5, "2024-03-05"}});
  save_source(dovecot.port());
  chat.answer(ChatFake::completion("not json"));
  chat.answer(ChatFake::completion(review_answer()));  // the first mail's retry succeeds
  for (int i = 0; i < 6; ++i) chat.answer(ChatFake::completion("not json"));
  chat.answer(ChatFake::completion(review_answer()));
  auto planned = plan();
  ASSERT_TRUE(planned);
  const ReviewRun run = work(planned->run.id);
  EXPECT_EQ(run.state, "partial");
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.completed, 2u);
  EXPECT_EQ(run.failed, 3u);
  EXPECT_EQ(chat.requests().size(), 9u);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE analysis_state='pending'"), "0");
}

TEST_F(ReviewFlow, AProviderFailureStopsTheRunAfterStoringIt) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{3, "2024-03-05"}});
  save_source(dovecot.port());
  chat.answer(fakes::Reply::json(R"({"error":"bad key"})", 401));
  auto planned = plan();
  ASSERT_TRUE(planned);
  const ReviewRun run = work(planned->run.id);
  ASSERT_TRUE(run.error);
  EXPECT_TRUE(run.error->ends_with(app::mail_review::kStoppedCalls)) << *run.error;
  EXPECT_EQ(run.failed, 1u);
  EXPECT_EQ(chat.requests().size(), 1u);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE analysis_state='pending'"), "2");
}

// Mails whose answers are refused are failed one by one and the rest of
// the range is analysed and summarised, wherever they stand and however
// many they are, in the first run and in every retry (which takes the mails
// not tried yet before the earlier failures). Three refused in a row before
// anything was accepted make the run ask one mail from elsewhere in the
// range first; only a model that refuses that one too, and a provider
// failure, stop the run: each run against a model that refuses everything
// sends 8 requests (four mails asked twice), however many failed before.
TEST_F(ReviewFlow, RefusedAnswersFailTheirMailsWhereverTheyStandAndOnlyAModelRefusingEverythingStops) {
  constexpr int kMails = 40;
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{kMails, "2024-03-05"}});
  save_source(dovecot.port());
  // The model's presentation names an address the mail does not have.
  json::Value refusal = *json::parse(review_answer());
  refusal["presentation"]["sender"] = "Bank Security <security@bank.example>";
  const fakes::Reply refused = ChatFake::completion(json::write_compact(refusal));
  const fakes::Reply filtered = ChatFake::completion("", "content_filter");
  const std::string three_failures(app::mail_review::kThreeFailures);
  const std::string stopped_calls = "AI服务认证失败，请检查密钥或权限" + std::string(app::mail_review::kStoppedCalls);
  // The UIDs from `first` to `last` and the `more` after them, as listed.
  const auto uids = [](int first, int last, std::vector<int> more = {}) {
    std::vector<int> all;
    for (int uid = first; uid <= last; ++uid) all.push_back(uid);
    all.insert(all.end(), more.begin(), more.end());
    std::ranges::sort(all);
    std::string text;
    for (const int uid : all) text += (text.empty() ? "" : ",") + std::to_string(uid);
    return text;
  };

  // How a run ended: its counts (and the mails not tried yet), the failed
  // mails by UID, and the classification requests it sent.
  struct Ended {
    std::string state;
    std::string error;
    std::uint64_t completed = 0, failed = 0, untried = 0;
    std::string failed_uids;
    bool summarised = false;
    std::size_t requests = 0;
  };
  struct Case {
    std::string name;
    std::vector<int> refused;  // UIDs, in every run
    int broken_from = 3;       // the run from which the model refuses every mail (0: the first)
    int provider_failure = 0;  // the UID whose first request gets HTTP 401
    std::vector<int> filtered;  // UIDs whose content the provider refuses
    std::vector<Ended> runs;    // the first run and the retries
  };
  const auto refused_at = [&](std::string name, int first, int count) {
    std::vector<int> refused;
    for (int uid = first; uid < first + count; ++uid) refused.push_back(uid);
    const auto mails = static_cast<std::uint64_t>(count);
    const std::uint64_t analysed = kMails - mails;
    const std::string failed = uids(first, first + count - 1);
    // One request a mail analysed, two a mail refused.
    const std::size_t requests = analysed + 2 * mails;
    // A retry asks the failures, and one mail analysed before as a check.
    const std::size_t retry = 2 * mails + 1;
    return Case{std::move(name), refused, 3, 0, {},
                {{"partial", "", analysed, mails, 0, failed, true, requests},
                 {"partial", "", analysed, mails, 0, failed, true, retry},
                 {"partial", "", analysed, mails, 0, failed, true, retry}}};
  };
  std::vector<Case> cases;
  for (const int count : {3, 10, 30}) {
    cases.push_back(refused_at(std::to_string(count) + " at the start", 1, count));
    cases.push_back(refused_at(std::to_string(count) + " in the middle", kMails / 2 - count / 2 + 1, count));
    cases.push_back(refused_at(std::to_string(count) + " at the end", kMails - count + 1, count));
  }
  const std::vector<Case> more = {
      {"three in a row, then a provider failure; the retry takes the mails not tried first", {18, 19, 20}, 3, 25, {},
       {{"interrupted", stopped_calls, 21, 4, 15, "18,19,20,25", false, 28},
        {"partial", "", 37, 3, 0, "18,19,20", true, 22},
        {"partial", "", 37, 3, 0, "18,19,20", true, 7}}},
      {"three apart", {5, 20, 35}, 3, 0, {},
       {{"partial", "", 37, 3, 0, "5,20,35", true, 43},
        {"partial", "", 37, 3, 0, "5,20,35", true, 7},
        {"partial", "", 37, 3, 0, "5,20,35", true, 7}}},
      {"two at the start, three in a row later", {1, 2, 25, 26, 27}, 3, 0, {},
       {{"partial", "", 35, 5, 0, "1,2,25,26,27", true, 45},
        {"partial", "", 35, 5, 0, "1,2,25,26,27", true, 11},
        {"partial", "", 35, 5, 0, "1,2,25,26,27", true, 11}}},
      {"the provider refuses three mails' content at the start", {}, 3, 0, {1, 2, 3},
       {{"partial", "", 37, 3, 0, "1,2,3", true, 40},
        {"partial", "", 37, 3, 0, "1,2,3", true, 4},
        {"partial", "", 37, 3, 0, "1,2,3", true, 4}}},
      {"a provider failure", {}, 3, 25, {},
       {{"interrupted", stopped_calls, 24, 1, 15, "25", false, 25},
        {"completed", "", 40, 0, 0, "", true, 16}}},
      {"a model refusing every mail", {}, 0, 0, {},
       {{"interrupted", three_failures, 0, 4, 36, "1,2,3,40", false, 8},
        {"interrupted", three_failures, 0, 8, 32, uids(1, 6, {39, 40}), false, 8},
        {"interrupted", three_failures, 0, 12, 28, uids(1, 9, {38, 39, 40}), false, 8}}},
      // Every mail tried: the run is partial, and says why it stopped.
      {"a model refusing every mail after a first run with three refused", {5, 20, 35}, 1, 0, {},
       {{"partial", "", 37, 3, 0, "5,20,35", true, 43},
        {"partial", three_failures, 37, 3, 0, "5,20,35", true, 8},
        {"partial", three_failures, 37, 3, 0, "5,20,35", true, 8}}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM mail_review_members; DELETE FROM mail_language_cache; DELETE FROM mail_ledger; DELETE FROM "
        "mail_reviews; DELETE FROM mail_visibility; DELETE FROM mail_review_scope_delivery;");
    ChatFake model;
    review_settings(*core.settings().lock_anyway(), model.base_url());
    auto planned = plan();
    ASSERT_TRUE(planned) << planned.error().message;
    ASSERT_EQ(planned->run.total, static_cast<std::uint64_t>(kMails));
    // What marks a request for the mail with that UID: its subject and the
    // line break after it, as the request's JSON writes them.
    const auto mail_of = [&](int uid) {
      return value("SELECT json_extract(header_json,'$.subject') FROM mail_ledger WHERE uid=" + std::to_string(uid)) +
             "\\n";
    };
    if (c.provider_failure > 0) {
      model.answer_when(kClassify, mail_of(c.provider_failure), fakes::Reply::json(R"({"error":"bad key"})", 401));
    }
    for (const int uid : c.refused) model.answer_when(kClassify, mail_of(uid), refused, true);
    for (const int uid : c.filtered) model.answer_when(kClassify, mail_of(uid), filtered, true);
    auto broken = std::make_shared<std::atomic<bool>>(false);
    const fakes::Reply accepted = ChatFake::completion(review_answer());
    model.answer_from(kClassify, [broken, refused, accepted](const fakes::ChatRequest&) {
      return broken->load() ? refused : accepted;
    });

    std::size_t sent = 0;
    for (std::size_t at = 0; at < c.runs.size(); ++at) {
      SCOPED_TRACE(at == 0 ? "first run" : "retry " + std::to_string(at));
      broken->store(static_cast<int>(at) >= c.broken_from);
      const ReviewRun run = work(planned->run.id);
      const std::size_t requests = model.requests().size();
      const Ended ended{run.state,
                        run.error.value_or(""),
                        run.completed,
                        run.failed,
                        run.total - run.completed - run.failed,
                        value("SELECT COALESCE(group_concat(uid),'') FROM (SELECT uid FROM mail_ledger WHERE "
                              "analysis_state='failed' ORDER BY uid)"),
                        harness.run(core.db().review_delivery_job(run.id)).value_or(std::nullopt).has_value(),
                        requests - sent};
      sent = requests;
      const Ended& expected = c.runs[at];
      EXPECT_EQ(ended.state, expected.state);
      EXPECT_EQ(ended.error, expected.error);
      EXPECT_EQ(ended.completed, expected.completed);
      EXPECT_EQ(ended.failed, expected.failed);
      EXPECT_EQ(ended.untried, expected.untried);
      EXPECT_EQ(ended.failed_uids, expected.failed_uids);
      EXPECT_EQ(ended.summarised, expected.summarised);
      EXPECT_EQ(ended.requests, expected.requests);
    }
  }
}

// The usage counts every request whose answer was read: a review whose
// model refuses two mails' answers, each asked twice, counts all ten
// requests the provider answered.
TEST_F(ReviewFlow, EveryAnsweredRequestIsCountedInTheUsageRefusedOrNot) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{8, "2024-03-05"}});
  save_source(dovecot.port());
  sql("DELETE FROM usage_metrics");
  json::Value refusal = *json::parse(review_answer());
  refusal["presentation"]["sender"] = "Bank Security <security@bank.example>";
  auto planned = plan();
  ASSERT_TRUE(planned) << planned.error().message;
  for (const int uid : {4, 5}) {
    const std::string subject =
        value("SELECT json_extract(header_json,'$.subject') FROM mail_ledger WHERE uid=" + std::to_string(uid));
    chat.answer_when(kClassify, subject + "\\n", ChatFake::completion(json::write_compact(refusal)), true);
  }
  chat.answer_when(kClassify, "", ChatFake::completion(review_answer()), true);
  const ReviewRun run = work(planned->run.id);
  EXPECT_EQ(run.state, "partial");
  EXPECT_EQ(run.completed, 6u);
  EXPECT_EQ(run.failed, 2u);
  ASSERT_EQ(chat.requests().size(), 10u);
  const std::string counted = "SELECT COALESCE(SUM(requests),0) FROM usage_metrics WHERE provider='m' AND kind='summary'";
  for (int i = 0; i < 100 && value(counted) != "10"; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(value(counted), "10");
}

// The language passes of a review are counted as every other request whose
// answer was read: a review in either window counts as many requests as the
// provider answered, first analyses and presentations of analyses made in
// the other window alike, in the usage view's count.
TEST_F(ReviewFlow, AReviewInEitherWindowCountsEveryRequestTheProviderAnswered) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{3, "2024-03-05"}, {2, "2024-03-06"}});
  save_source(dovecot.port());
  sql("DELETE FROM usage_metrics");
  json::Value english = *json::parse(review_answer("They ask for the contract to be confirmed by Friday."));
  english["output_language"] = "en";
  json::Value prose = json::Value::object();
  prose["summary"] = "对方希望周五前确认合同。";
  prose["reason"] = "需要回复";
  prose["presentation"] = json::Value(json::Object{{"title", "合同"}, {"sender", kSender}, {"body", ""}});
  const std::string in_english(integrations::services::prompts::kEnglishOutput);
  chat.answer_when(kClassify, in_english, ChatFake::completion(json::write_compact(english)), true);
  chat.answer_when(kClassify, "", ChatFake::completion(review_answer()), true);
  chat.answer_when(kLocalize, in_english, english_prose(), true);
  chat.answer_when(kLocalize, "", ChatFake::completion(json::write_compact(prose)), true);
  const auto counted = [&] {
    auto stats = harness.run(core.db().usage_stats(storage::db::usage::local_date(domain::model::now_ms())));
    return stats ? stats->summary_requests : 0;
  };
  struct Review {
    std::string day, language;
    std::size_t classified, localized;
  };
  const Review reviews[] = {
      {"2024-03-05", "zh", 3, 0},
      {"2024-03-05", "en", 0, 3},
      {"2024-03-06", "en", 2, 0},
      {"2024-03-06", "zh", 0, 2},
  };
  for (const Review& r : reviews) {
    SCOPED_TRACE(r.day + " " + r.language);
    const std::size_t asked_before = chat.requests().size();
    const std::size_t classified_before = requests_starting(kClassify);
    const std::size_t localized_before = requests_starting(kLocalize);
    const std::uint64_t counted_before = counted();
    core.settings().lock_anyway()->output_language = r.language;
    auto planned = plan(r.day, r.day);
    ASSERT_TRUE(planned) << planned.error().message;
    const ReviewRun done = work(planned->run.id);
    EXPECT_EQ(done.state, "completed") << done.error.value_or("");
    EXPECT_EQ(requests_starting(kClassify) - classified_before, r.classified);
    EXPECT_EQ(requests_starting(kLocalize) - localized_before, r.localized);
    const std::size_t answered = chat.requests().size() - asked_before;
    for (int i = 0; i < 100 && counted() - counted_before < answered; ++i) std::this_thread::sleep_for(20ms);
    std::printf("REVIEW_USAGE window=%s day=%s provider=%zu counted=%llu\n", r.language.c_str(), r.day.c_str(),
                answered, static_cast<unsigned long long>(counted() - counted_before));
    EXPECT_EQ(counted() - counted_before, answered);
  }
}

TEST_F(ReviewFlow, ArchiveListedFirstIsTheFolderReviewed) {
  fakes::Dovecot dovecot(harness.ca);
  dovecot.create_mailbox(fakes::Dovecot::kUser, "Archive");
  append(dovecot, {{3, "2024-03-05"}});  // INBOX
  save_source(dovecot.port(), "Archive,INBOX");
  auto planned = plan();
  ASSERT_TRUE(planned) << planned.error().message;
  EXPECT_EQ(planned->run.mailbox, "Archive");
  EXPECT_EQ(planned->run.total, 0u);
}

TEST_F(ReviewFlow, CancellingBetweenMembersStopsQuietly) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{3, "2024-03-05"}});
  save_source(dovecot.port());
  fakes::Gate gate = hold_first_answer();
  auto planned = plan();
  ASSERT_TRUE(planned);
  const std::string id = planned->run.id;
  ASSERT_TRUE(harness.run(core.db().queue_review_run(id)));
  auto task = harness.runtime().spawn(run_and_deliver(core, id), "review");
  for (int i = 0; i < 200 && chat.requests().empty(); ++i) std::this_thread::sleep_for(20ms);
  ReviewRun cancelled = stored(id);
  cancelled.state = "cancelled";
  ASSERT_TRUE(harness.run(core.db().update_review(cancelled)));
  gate.open();
  for (int i = 0; i < 300 && !task.is_finished(); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(chat.requests().size(), 1u);
  EXPECT_EQ(stored(id).state, "cancelled");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE analysis_state='pending'"), "2");
  task.abort();
}

TEST_F(ReviewFlow, TheTaskWaitsForItsPermitAndLeavesARunCancelledMeanwhile) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{1, "2024-03-05"}});
  save_source(dovecot.port());
  chat.answer_when(kClassify, "", ChatFake::completion(review_answer()), true);
  auto planned = plan();
  ASSERT_TRUE(planned);
  const std::string id = planned->run.id;
  ASSERT_TRUE(harness.run(core.db().queue_review_run(id)));
  {
    auto permit = core.fourth_limit().try_acquire();
    ASSERT_TRUE(permit);
    auto task = harness.runtime().spawn(run_and_deliver(core, id), "review");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(stored(id).state, "queued");
    EXPECT_TRUE(chat.requests().empty());
  }
  for (int i = 0; i < 300 && stored(id).state == "queued"; ++i) std::this_thread::sleep_for(20ms);
  for (int i = 0; i < 300 && stored(id).state == "running"; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(stored(id).state, "completed");

  // A run cancelled while its task waits is left alone.
  sql("UPDATE mail_ledger SET analysis_state='pending',analysis_json=NULL");
  auto second = plan();
  ASSERT_TRUE(second);
  ASSERT_TRUE(harness.run(core.db().queue_review_run(second->run.id)));
  {
    auto permit = core.fourth_limit().try_acquire();
    ASSERT_TRUE(permit);
    auto task = harness.runtime().spawn(run_and_deliver(core, second->run.id), "review");
    ReviewRun cancelled = stored(second->run.id);
    cancelled.state = "cancelled";
    ASSERT_TRUE(harness.run(core.db().update_review(cancelled)));
  }
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(stored(second->run.id).state, "cancelled");
  EXPECT_EQ(chat.requests().size(), 1u);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE analysis_state='pending'"), "1");
  EXPECT_EQ(core.fourth_limit().available(), 1u);
}

TEST_F(ReviewFlow, ASourceDeletedDuringTheReviewCancelsTheRunWithoutASummary) {
  fakes::Dovecot dovecot(harness.ca);
  append(dovecot, {{2, "2024-03-05"}});
  save_source(dovecot.port());
  auto planned = plan();
  ASSERT_TRUE(planned);
  ASSERT_TRUE(harness.run(core.db().delete_source(kSource)));
  const ReviewRun run = work(planned->run.id);
  EXPECT_EQ(run.state, "cancelled");
  EXPECT_EQ(run.error, std::string(app::mail_review::kSourceDeletedNoSummary));
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_review_delivery WHERE run_id='" + run.id + "'"), "0");
  EXPECT_TRUE(chat.requests().empty());
}

// A run over a scripted server whose body reads stall: the bodies fail and
// the mails are analysed from their headers.
TEST_F(ReviewFlow, AStalledBodyReadFallsBackToHeaderAnalyses) {
  fakes::ImapFake imap(harness.ca, {{"UID FETCH", "%STALL%"}});
  save_source(imap.port());
  ReviewRun run;
  run.id = "stalled";
  run.attempt = "a";
  run.source_id = kSource;
  run.source_name = "Review mail";
  run.from = "2024-03-04";
  run.through = "2024-03-10";
  domain::model::jobs::MailConfig config;
  config.host = "127.0.0.1";
  config.port = imap.port();
  config.username = fakes::Dovecot::kUser;
  run.account = domain::mail_review::account(config);
  run.mailbox = "INBOX";
  run.uid_validity = 7;
  run.state = "running";
  run.total = 2;
  const std::string data = domain::record::to_text(run, domain::mail_review::review_run_table());
  auto stored_run = core.db().call_blocking([&](storage::db::Connection& c) -> Result<void> {
    if (auto r = storage::db::execute(c, "INSERT INTO mail_reviews VALUES('stalled',?1,1,?2)", {kSource, data}); !r) {
      return r;
    }
    for (std::uint32_t uid : {1u, 2u}) {
      const domain::mail_policy::MailMessage header{uid, "Contract " + std::to_string(uid), kSender, "", ""};
      const std::string key = domain::mail_review::identity(run.account, run.mailbox, 7, uid);
      const std::string text = domain::record::to_text(header, domain::mail_policy::mail_message_table());
      if (auto r = storage::db::execute(c,
                                        "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,header_json) "
                                        "VALUES(?1,?2,'INBOX',7,?3,?4)",
                                        {key, run.account, std::to_string(uid), text});
          !r) {
        return r;
      }
      if (auto r = storage::db::execute(c, "INSERT INTO mail_review_members VALUES('stalled',?1)", {key}); !r) return r;
    }
    return {};
  });
  ASSERT_TRUE(stored_run) << stored_run.error().message;
  json::Value answer = *json::parse(review_answer());
  answer["evidence"] = "Contract";
  answer["purpose"] = *json::parse(R"({"kind":"promotion","evidence":"Contract","substantive_notice":false})");
  chat.answer_when(kClassifyHeaders, "", ChatFake::completion(json::write_compact(answer)), true);

  auto fingerprint = harness.run(app::core::summary_fingerprint(core));
  auto ran = harness.run(app::mail_review::run_review(core, run, fingerprint));
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(run.state, "completed");
  EXPECT_EQ(run.completed, 2u);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger WHERE body_state='failed' AND body_error IS NOT NULL"), "2");
  EXPECT_EQ(value("SELECT json_extract(analysis_json,'$.basis')||' '||json_extract(analysis_json,"
                  "'$.fallback_reason')||' '||json_extract(analysis_json,'$.purpose.kind')||' '||"
                  "json_extract(analysis_json,'$.purpose.substantive_notice') FROM mail_ledger WHERE uid=1"),
            "headers 正文不可用 uncertain 1");
  EXPECT_EQ(requests_starting(kClassifyHeaders), 2u);

  // A mail another run holds is not analysed; its progress is still saved.
  sql("UPDATE mail_ledger SET analysis_state='working',claimed_run='other',analysis_json=NULL WHERE uid=2");
  sql("UPDATE mail_ledger SET analysis_state='pending',analysis_json=NULL WHERE uid=1");
  run.attempt = "a";
  run.state = "running";
  auto again = harness.run(app::mail_review::run_review(core, run, fingerprint));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(requests_starting(kClassifyHeaders), 3u);
  EXPECT_EQ(value("SELECT claimed_run FROM mail_ledger WHERE uid=2"), "other");
  EXPECT_EQ(run.completed, 1u);
}

TEST(ReviewUnfinished, LeavesOutStoredMessagesAndFinishedMembers) {
  using storage::db::mail_review::MemberState;
  const std::vector<MemberState> entries = {
      {"a", 1, "pending", false}, {"b", 2, "pending", true}, {"c", 3, "done", false},
      {"d", 4, "expired", false}, {"e", 5, "failed", false}, {"f", 6, "working", false},
  };
  EXPECT_EQ(app::mail_review::unfinished(entries), (std::vector<std::uint32_t>{1, 5, 6}));
}

}  // namespace
}  // namespace tovu::testing
