// prepare_reading_points over the control socket: the reading task against
// the chat fake, and what ends a run without its points. A summary attempt
// registered on another job holds the run's AI request for as long as a
// test needs.
#include <chrono>
#include <string>
#include <thread>

#include "app/mail_review/read_timings.h"
#include "domain/model/jobs/content_state.h"
#include "storage/secrets/secrets.h"
#include "tests/control/mail_source/mail_source_fixture.h"
#include "tests/support/fakes/chat_fake.h"

namespace tovu::testing {
namespace {

using namespace std::chrono_literals;
using domain::model::jobs::Job;
using domain::model::jobs::Reading;

constexpr const char* kQuote = "本月账单金额为三百元，请在月底前缴清";
constexpr const char* kPoint =
    R"({"points":[{"topic":"账单提醒","summary":"本月账单需在月底前缴清","evidence":[0]}]})";

class ReadingPointsRow : public MailSourceTest {
 public:
  ReadingPointsRow() {
    fakes::clear_proxy_environment();
    EXPECT_TRUE(storage::secrets::set_secret("summary", "sk-reading-0123456789"));
    auto settings = core.settings().lock_anyway();
    settings->output_language = "zh";
    settings->summary.base_url = chat.base_url();
    settings->summary.model = "m";
    settings->summary.context_tokens = 16384;
    settings->summary.fallback_enabled = false;
    settings->summary.credential_origin.reset();
  }
  ~ReadingPointsRow() override { app::mail_review::set_read_timings({}); }

  // A mail job whose content holds one fact quoted from its body.
  std::string job_with_fact(const std::string& name) {
    auto source = put_source(config("reading-" + name, "INBOX", dovecot_port()));
    auto made = mail_job(source, "INBOX", 11, static_cast<std::uint32_t>(++mails_), "Reading " + name,
                         std::string(kQuote) + "\n");
    Job job = stored_job(made.job_id);
    domain::model::jobs::Fact fact;
    fact.event_id = made.event_id;
    fact.quote = kQuote;
    fact.start = 0;
    fact.end = fact.quote.size();
    fact.text = kQuote;
    fact.kind = "fact";
    job.content.facts = {fact};
    write(job);
    return made.job_id;
  }
  // A summary attempt registered on a job of its own, while it lives.
  struct HeldAttempt {
    ReadingPointsRow* test;
    std::string job_id;
    ~HeldAttempt() {
      Job job = test->stored_job(job_id);
      job.summary_retry.attempt_id.reset();
      test->write(job);
    }
  };
  HeldAttempt hold_summary_attempt() {
    auto source = put_source(config("reading-holder", "INBOX", dovecot_port()));
    auto made = mail_job(source, "INBOX", 11, static_cast<std::uint32_t>(++mails_), "Holder");
    Job job = stored_job(made.job_id);
    job.status = "pending_summary";
    job.summary_retry.attempt_id = "held-attempt";
    write(job);
    return HeldAttempt{this, made.job_id};
  }
  std::string prepare(const std::string& job_id, bool retry = false) {
    return text_of(call("prepare_reading_points", json::Value(json::Object{{"id", job_id}, {"retry", retry}})));
  }
  // The reading once it is no longer pending (or after 10 s).
  Reading settled(const std::string& job_id) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    Reading reading = stored_job(job_id).content.reading;
    while (reading.state == "pending" && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
      reading = stored_job(job_id).content.reading;
    }
    return reading;
  }
  bool tasks_back_to(std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (core.tasks().size() > count && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    return core.tasks().size() <= count;
  }

  fakes::ChatFake chat;
  inline static int mails_ = 100;
};

TEST_F(ReadingPointsRow, StartsTheTaskAndTheReadingEndsReadyWithItsPoints) {
  const std::string id = job_with_fact("ready");
  chat.answer(fakes::ChatFake::completion(kPoint));
  EXPECT_EQ(prepare(id), "ok null");
  const Reading reading = settled(id);
  EXPECT_EQ(reading.state, "ready") << reading.error.value_or("");
  ASSERT_EQ(reading.points.size(), 1u);
  EXPECT_EQ(reading.points[0].topic, "账单提醒");
  EXPECT_FALSE(reading.token.has_value());
  ASSERT_EQ(chat.requests().size(), 1u);

  // Ready and unchanged: kept, also with retry, and no request is sent.
  EXPECT_EQ(prepare(id, true), "ok null");
  EXPECT_EQ(stored_job(id).content.reading, reading);
  EXPECT_EQ(chat.requests().size(), 1u);
}

TEST_F(ReadingPointsRow, AKeyChangedDuringTheRunEndsItFailed) {
  const std::string id = job_with_fact("rekeyed");
  chat.answer(fakes::ChatFake::completion(kPoint));
  {
    auto held = hold_summary_attempt();
    EXPECT_EQ(prepare(id), "ok null");
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(chat.requests().empty()) << "no request while a summary attempt is registered";
    ASSERT_TRUE(storage::secrets::set_secret("summary", "sk-reading-changed-0123"));
  }
  const Reading reading = settled(id);
  EXPECT_EQ(reading.state, "failed");
  EXPECT_EQ(reading.error, std::optional<std::string>("来源或设置已改变，旧要点结果已停止"));
  EXPECT_TRUE(chat.requests().empty());
}

TEST_F(ReadingPointsRow, TheBudgetPassingEndsTheRunFailed) {
  const std::string id = job_with_fact("budget");
  app::mail_review::set_read_timings({.reading_budget = 300ms});
  auto held = hold_summary_attempt();
  EXPECT_EQ(prepare(id), "ok null");
  const Reading reading = settled(id);
  EXPECT_EQ(reading.state, "failed");
  EXPECT_EQ(reading.error, std::optional<std::string>("要点整理达到本轮时间预算，成功步骤已缓存"));
}

TEST_F(ReadingPointsRow, ADeletedJobGetsNothingAndTheChangeIsAnnounced) {
  const std::string id = job_with_fact("deleted");
  chat.answer(fakes::ChatFake::completion(kPoint));
  const std::size_t idle = core.tasks().size();
  std::uint64_t seen = 0;
  {
    auto held = hold_summary_attempt();
    EXPECT_EQ(prepare(id), "ok null");
    Job job = stored_job(id);
    job.deleted = true;
    write(job);
    seen = core.session_wake().version();
  }
  ASSERT_TRUE(tasks_back_to(idle));
  const Reading reading = stored_job(id).content.reading;
  EXPECT_EQ(reading.state, "pending");
  EXPECT_TRUE(reading.points.empty());
  EXPECT_GT(core.session_wake().version(), seen);
}

}  // namespace
}  // namespace tovu::testing
