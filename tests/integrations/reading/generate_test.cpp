// The generation of reading points against a real store and a scripted
// request operation: groups, merge steps, reuse of stored steps, the
// heartbeat and the slot.
#include "integrations/reading/generate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"
#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/model/jobs/event_record.h"
#include "domain/record/record.h"
#include "integrations/reading/validate.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"

namespace tovu::integrations::reading {
namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Fact;
using domain::model::jobs::Job;
using testing::TempDir;

struct Call {
  std::string system;
  json::Value input;
};

// Answers every step by citing each supplied index in one point per fact.
struct Steps {
  std::mutex mutex;
  std::vector<Call> calls;
  std::function<boost::asio::awaitable<void>()> before;
  // What every point says, where set (topic, summary); else a bill's words.
  std::optional<std::pair<std::string, std::string>> says;

  ReadingRequest request(std::shared_ptr<Steps> self) {
    return [self](std::string system, json::Value input)
               -> boost::asio::awaitable<std::expected<json::Value, std::string>> {
      {
        std::lock_guard lock(self->mutex);
        self->calls.push_back({system, input});
      }
      if (self->before) co_await self->before();
      json::Value points = json::Value::array();
      for (const json::Value& item : *input.find("reading_points")->as_array()) {
        json::Value point = json::Value::object();
        point["topic"] = "账单提醒";
        if (self->says) {
          point["topic"] = self->says->first;
          point["summary"] = self->says->second;
          point["evidence"] = json::Value::array({*item.find("index")});
        } else if (const json::Value* index = item.find("index")) {
          point["summary"] = "账单事项说明" + *item.find("existing_fact")->as_string();
          point["evidence"] = json::Value::array({*index});
        } else {
          point["summary"] = *item.find("summary")->as_string();
          point["evidence"] = *item.find("evidence");
        }
        points.push_back(std::move(point));
      }
      json::Value answer = json::Value::object();
      answer["points"] = std::move(points);
      co_return answer;
    };
  }
};

class Generate : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_.emplace(testing::open_database(dir_ / "tovu.sqlite"));
    steps_ = std::make_shared<Steps>();
  }
  void TearDown() override { testing::close_database(*handle_); }

  // The mail event "e1" of source "src", from `source`, titled `title`.
  static EventRecord mail_event(std::string source, std::string title) {
    EventRecord mail;
    mail.id = "e1";
    mail.source_id = "src";
    mail.source = std::move(source);
    mail.source_kind = "mail";
    mail.title = std::move(title);
    mail.priority = "normal";
    mail.sensitivity = "normal";
    mail.created_at = 1;
    return mail;
  }

  // A fact of the job quoting `quote`, added to the end of the mail's body.
  void add_fact(EventRecord& mail, const std::string& quote) {
    Fact fact;
    fact.event_id = "e1";
    fact.quote = quote;
    fact.start = mail.body.size();
    fact.end = fact.start + quote.size();
    fact.text = quote;
    fact.kind = "fact";
    mail.body += quote + "\n";
    job_.content.facts.push_back(fact);
  }

  // The job and its mail stored, `more` done in the same call.
  void store(const EventRecord& mail,
             std::function<Result<void>(storage::db::Connection&)> more = [](storage::db::Connection&) {
               return Result<void>{};
             }) {
    auto written = handle_->call_blocking([job = job_, mail, more](storage::db::Connection& c) -> Result<void> {
      if (auto put = storage::db::write_job(c, job); !put) return put;
      if (auto put = storage::db::execute_bound(
              c, "INSERT OR REPLACE INTO events(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
              {mail.id, mail.source_id, mail.created_at, mail.to_text()});
          !put) {
        return put;
      }
      return more(c);
    });
    ASSERT_TRUE(written) << written.error().message;
  }

  // A mail job whose content state holds `count` facts of `size` bytes each.
  void put(std::size_t count, std::size_t size = 20, std::uint64_t chunk_bytes = 4000) {
    job_ = Job{};
    job_.id = "job";
    job_.source_id = "src";
    job_.kind = "event";
    job_.status = "completed";
    job_.priority = "normal";
    job_.sensitivity = "normal";
    job_.event_ids = {"e1"};
    job_.content.chunk_bytes = chunk_bytes;
    job_.content.reading.key = "rk";
    job_.content.reading.token = "tok";
    job_.content.reading.state = "pending";
    EventRecord mail = mail_event("银行", "账单");
    for (std::size_t i = 0; i < count; ++i) {
      std::string quote = "项目" + std::string(1, static_cast<char>('a' + i % 26));
      for (std::size_t n = 0; n < size / 3; ++n) quote += "款";
      add_fact(mail, quote);
    }
    store(mail);
  }

  // A mail job of one mail (ledger key "k1") whose facts quote `quotes`, its
  // analysis in the ledger where one is given (no ledger row otherwise); no
  // step of an earlier job is reused.
  void put_mail(const std::vector<std::string>& quotes,
                const std::optional<domain::mail_policy::Analysis>& analysis = std::nullopt) {
    put(0);
    EventRecord mail = mail_event("Nordvik <no-reply@nordvik.test>", "您的 Nordvik 验证码");
    mail.mail_identity = "k1";
    for (const std::string& quote : quotes) add_fact(mail, quote);
    store(mail, [analysis](storage::db::Connection& c) -> Result<void> {
      if (auto cleared = storage::db::execute_bound(c, "DELETE FROM reading_steps", {}); !cleared) return cleared;
      if (auto cleared = storage::db::execute_bound(c, "DELETE FROM mail_ledger", {}); !cleared) return cleared;
      if (!analysis) return {};
      return storage::db::execute_bound(
          c,
          "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,analysis_state,analysis_json) "
          "VALUES('k1','account','INBOX',7,1,'done',?1)",
          {domain::record::to_text(*analysis, domain::mail_policy::analysis_table())});
    });
  }

  // A job of one text message whose facts quote `quotes`; no step of an
  // earlier job is reused.
  void put_sms(const std::vector<std::string>& quotes) {
    put(0);
    EventRecord sms = mail_event("95588", "95588 · 服务短信");
    sms.source_kind = "sms";
    for (const std::string& quote : quotes) add_fact(sms, quote);
    store(sms, [](storage::db::Connection& c) {
      return storage::db::execute_bound(c, "DELETE FROM reading_steps", {});
    });
  }

  GenerationContext context(std::string language = "zh") {
    GenerationContext c;
    c.database = &*handle_;
    c.job_id = "job";
    c.key = "rk";
    c.token = "tok";
    c.job = job_;
    c.language = std::move(language);
    c.request = steps_->request(steps_);
    c.heartbeat = std::chrono::milliseconds(20);
    c.slots = &slots_;
    return c;
  }

  PointsResult run(const GenerationContext& c) { return runtime::block_on(generate(c)); }
  std::vector<Call> calls() {
    std::lock_guard lock(steps_->mutex);
    return steps_->calls;
  }

  TempDir dir_;
  std::optional<storage::db::Database> handle_;
  std::shared_ptr<Steps> steps_;
  runtime::Semaphore slots_{1};
  Job job_;
};

TEST_F(Generate, NoFactsMakeNoRequest) {
  put(0);
  auto points = run(context());
  ASSERT_TRUE(points) << points.error();
  EXPECT_TRUE(points->empty());
  EXPECT_TRUE(calls().empty());
}

TEST_F(Generate, OneGroupIsOneStepAndIsReused) {
  put(3);
  auto points = run(context("en"));
  ASSERT_FALSE(points);  // the scripted answer is Chinese
  EXPECT_EQ(points.error(), "要点未使用目标语言归纳，证据已保留");
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].system, step_prompt("en"));
  EXPECT_TRUE(calls()[0].system.starts_with("Target language: English. Compose"));
  EXPECT_TRUE(step_prompt("fr").starts_with("Target language: Chinese. Compose"));
  EXPECT_TRUE(json::write_compact(calls()[0].input)
                  .starts_with(R"({"reading_points":[{"existing_fact":"项目a款款款款款款","index":0,"kind":"fact",)"));

  auto chinese = run(context("zh"));
  ASSERT_TRUE(chinese) << chinese.error();
  EXPECT_EQ(chinese->size(), 3u);
  EXPECT_EQ(chinese->at(1).evidence, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(calls().size(), 2u);
  // The stored step serves the next run without a request.
  auto again = run(context("zh"));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *chinese);
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(Generate, TwoGroupsAreMergedInStep32) {
  // chunk_bytes 100: a budget of 1,024 bytes; each fact costs 2 x 307 + 128.
  put(2, 300, 100);
  auto points = run(context());
  ASSERT_TRUE(points) << points.error();
  const auto all = calls();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].input.find("reading_points")->as_array()->size(), 2u);
  EXPECT_EQ(points->size(), 2u);
  const auto stored = testing::column_of(dir_ / "tovu.sqlite", "SELECT step FROM reading_steps ORDER BY step");
  EXPECT_EQ(stored, (std::vector<std::string>{"0", "1", "32"}));
}

TEST_F(Generate, RefusesWhatDoesNotFit) {
  put(1, 1000, 100);  // one fact over the budget
  EXPECT_EQ(run(context()).error(), kFactTooLarge);
  put(33, 300, 100);  // 33 groups
  EXPECT_EQ(run(context()).error(), kTooManyGroups);
  put(1);
  job_.content.facts[0].event_id = "gone";
  EXPECT_EQ(run(context()).error(), kSourcesHidden);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Generate, StopsWhenTheRunNoLongerHoldsTheJob) {
  put(1);
  steps_->before = [this]() -> boost::asio::awaitable<void> {
    auto moved = job_;
    moved.content.reading.token = "other";
    auto work = [moved](storage::db::Connection& c) { return storage::db::write_job(c, moved); };
    EXPECT_TRUE(co_await handle_->call(std::move(work)));
    co_await runtime::sleep_for(std::chrono::hours(1));
  };
  EXPECT_EQ(run(context()).error(), kAnswerSuperseded);

  // Waiting for the slot: the heartbeat stops the wait, and a closed slot
  // answers that the service is unavailable.
  auto held = slots_.try_acquire();
  ASSERT_TRUE(held);
  EXPECT_EQ(run(context()).error(), kRunSuperseded);
  runtime::Semaphore closed(1);
  closed.close();
  auto c = context();
  c.slots = &closed;
  EXPECT_EQ(run(c).error(), kServiceUnavailable);
}

// The points of a mail are checked as what is said of it is: where its own
// summary is not said (no analysis, or one that makes it no notice), a
// point may not tell an event that the quotes it cites do not, whatever a
// lying answer writes in its topic and summary.
TEST_F(Generate, APointTellsNoEventTheMailDoesNotWhereItsSummaryIsNotSaid) {
  const std::vector<std::string> code_mail = {"请输入下方验证码完成登录。", "验证码请勿泄露给他人。"};
  steps_->says = {{"异常登录提醒", "检测到您的账户异常登录，请确认是否为本人操作。"}};
  put_mail(code_mail);
  EXPECT_EQ(run(context()).error(), kEventNotInMail);

  // A notice's analysis, its summary said: its points may tell the event.
  domain::mail_policy::Analysis notice;
  notice.output_language = "zh";
  notice.category = "important";
  notice.summary = "您的账户有一次异常登录。";
  notice.reason = "账户安全通知";
  notice.evidence = "请输入下方验证码完成登录。";
  notice.purpose = domain::mail_policy::Purpose{"account", "请输入下方验证码完成登录。", true};
  notice.basis = "body";
  put_mail(code_mail, notice);
  auto points = run(context());
  ASSERT_TRUE(points) << points.error();
  EXPECT_EQ(points->size(), 2u);

  // A code mail's analysis: its summary is not said.
  domain::mail_policy::Analysis code = notice;
  code.purpose = domain::mail_policy::Purpose{"verification_code", "验证码", false};
  put_mail(code_mail, code);
  EXPECT_EQ(run(context()).error(), kEventNotInMail);

  // The quote tells the event itself.
  put_mail({"我们检测到您的账户异常登录，请确认是否为本人操作。"});
  points = run(context());
  ASSERT_TRUE(points) << points.error();
  EXPECT_EQ(points->front().topic, "异常登录提醒");

  // What the points of a bill say is not read for events.
  steps_->says.reset();
  put_mail(code_mail);
  EXPECT_TRUE(run(context()));

  // A text message's notice says the service's summary unchecked: its
  // points may tell no event its quotes do not, and may tell one they do.
  steps_->says = {{"异常登录提醒", "检测到您的账户异常登录，请确认是否为本人操作。"}};
  put_sms({"您的账单已出，请按时还款。", "如有疑问请致电客服。"});
  EXPECT_EQ(run(context()).error(), kEventNotInMail);
  put_sms({"我们检测到您的账户异常登录，请确认是否为本人操作。"});
  points = run(context());
  ASSERT_TRUE(points) << points.error();
  EXPECT_EQ(points->front().topic, "异常登录提醒");
}

}  // namespace
}  // namespace tovu::integrations::reading
