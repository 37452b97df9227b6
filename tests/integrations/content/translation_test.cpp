// The full translation of mail bodies against the chat fake and a real
// store: units, the step cache, gap notices, link checks and the wait for
// summary attempts.
#include "integrations/content/translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/runtime/runtime.h"
#include "domain/content/chunks.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/job_rows.h"
#include "storage/db_fixture.h"
#include "support/fakes/chat_fake.h"

namespace tovu::integrations::content {
namespace {

using domain::model::jobs::EventRecord;
using domain::model::jobs::Job;
using testing::fakes::ChatFake;

// Runs translate() on one mail against a scripted chat service and a real database, then checks
// the stored job and the requests sent. put() stores the job and keeps a copy in job_, from which
// context() builds the call, so put() must come first; run() blocks until the coroutine ends.
// Bodies come from lines(), where a plain line takes 381 bytes with its newline: one fits into the
// 512-byte chunks put() sets and two do not, so lines(3) makes three units.
std::string lines(std::size_t count, std::string_view extra = {}) {
  std::string body = "发件人：银行\n";
  for (std::size_t i = 0; i < count; ++i) {
    body += std::string(380, static_cast<char>('a' + i % 26));
    if (i == 1) body += std::string(extra);
    body += "\n";
  }
  return body;
}

Job job_of(std::string id, std::string status) {
  Job job;
  job.id = std::move(id);
  job.source_id = "src";
  job.kind = "event";
  job.status = std::move(status);
  job.priority = "normal";
  job.sensitivity = "normal";
  return job;
}

class Translation : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::fakes::clear_proxy_environment();
    handle_.emplace(testing::open_database(dir_ / "tovu.sqlite"));
  }
  void TearDown() override { testing::close_database(*handle_); }

  // Writes the whole job again under the same id, so a second call sets it back to running with
  // its first presentation. The translation key stays the same, which lets a rerun find steps
  // saved earlier.
  void put(std::string claim = "claim") {
    Job job = job_of("job", "completed");
    job.content.input_key = "in";
    job.content.translation_key = "tk";
    job.content.translation_claim = claim;
    job.content.translation_state = "running";
    job.content.chunk_bytes = 512;
    job.mail_presentations = {{"e1", "标题", "发件人", "old"}};
    job_ = job;
    auto written = handle_->call_blocking([job](storage::db::Connection& c) { return storage::db::write_job(c, job); });
    ASSERT_TRUE(written) << written.error().message;
  }

  Job stored() {
    auto job = handle_->call_blocking([](storage::db::Connection& c) { return storage::db::job_from(c, "job"); });
    if (!job) throw std::runtime_error(job.error().message);
    return *job;
  }

  // The callbacks capture the fixture and the database is passed by pointer, so the context must
  // not outlive the test; run() keeps to that by waiting for the end.
  TranslationContext context(std::string body, std::string language = "zh") {
    TranslationContext c;
    c.database = &*handle_;
    c.job = job_;
    EventRecord mail;
    mail.id = "e1";
    mail.source_kind = "mail";
    mail.source = "银行";
    mail.title = "标题";
    mail.body = std::move(body);
    c.events = {mail};
    c.language = std::move(language);
    c.claim = *job_.content.translation_claim;
    c.checked_target = [this]() -> boost::asio::awaitable<std::expected<services::SummaryTargets, services::SummaryFailure>> {
      services::SummaryTargets targets;
      targets.settings.base_url = chat_.base_url();
      targets.settings.model = "m";
      targets.api_key = "key";
      co_return targets;
    };
    // Calls whatever policy_ holds at that moment, so a test can let the answer change during a
    // run.
    c.policy_allows = [this]() -> boost::asio::awaitable<bool> { co_return policy_(); };
    c.chat = services::ChatServices{nullptr, &admission_};
    c.retry_wait = std::chrono::milliseconds(5);
    return c;
  }

  std::expected<void, services::SummaryFailure> run(TranslationContext c) {
    return runtime::block_on(translate(std::move(c)));
  }

  // The number in a text counts replies, not units. The two differ once units are skipped or come
  // from the cache.
  void answer_units(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) chat_.answer(ChatFake::completion(R"({"text":"[)" + std::to_string(i) + R"(]"})"));
  }

  testing::TempDir dir_;
  std::optional<storage::db::Database> handle_;
  ChatFake chat_;
  services::Admission admission_;
  std::function<bool()> policy_ = [] { return true; };
  Job job_;
};

TEST_F(Translation, TranslatesEveryUnitInOrderAndCompletes) {
  put();
  answer_units(3);
  const std::string body = lines(3);
  ASSERT_TRUE(run(context(body)));
  const Job job = stored();
  EXPECT_EQ(job.mail_presentations.at(0).body, "[0][1][2]");
  EXPECT_EQ(job.mail_presentations.at(0).title, "标题");
  EXPECT_EQ(job.content.translation_state, "completed");
  EXPECT_EQ(job.content.translation_done, 3u);
  EXPECT_EQ(job.content.translation_total, 3u);
  EXPECT_TRUE(job.content.translation_scope_complete);
  const auto requests = chat_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].system_prompt, translation_prompt("zh"));
  EXPECT_TRUE(requests[0].system_prompt.starts_with(" Translate ALL presentation prose"));
  EXPECT_NE(requests[0].system_prompt.find(" 目标语言：中文。完整翻译每个段落，不做摘要。 Translate ONLY"),
            std::string::npos);
  const json::Value input = *json::parse(requests[0].user_content);
  // Units are taken from the text after the sender line, so that line is cut off here too.
  const std::string proper = body.substr(body.find('\n') + 1);
  EXPECT_EQ(*input.find("core")->as_string(), proper.substr(0, 381));
  // The core is one line of 380 letters and a newline; the context adds the next 180 bytes, 561 in
  // all. Nothing comes before the first unit that could be added.
  EXPECT_EQ(*input.find("context")->as_string(), proper.substr(0, 381 + 180));
}

TEST_F(Translation, AChangedLinkFailsTheUnitAndARerunReusesTheDoneOnes) {
  put();
  const std::string body = lines(3, " https://bank.example/pay");
  chat_.answer(ChatFake::completion(R"({"text":"[0]"})"));
  // Swaps /pay for /other, which is refused without asking again. The first unit's text is kept,
  // and the job goes to retry rather than failed.
  chat_.answer(ChatFake::completion(R"({"text":"[1] https://bank.example/other"})"));
  auto failed = run(context(body));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, kTranslationLinks);
  Job job = stored();
  EXPECT_EQ(job.content.translation_state, "retry");
  EXPECT_EQ(job.content.translation_error, std::string(kTranslationLinks));
  EXPECT_EQ(job.mail_presentations.at(0).body, "[0]");

  // A new claim under the same translation key. The stored presentation is reset as well and no
  // reply [0] is queued, so [0] in the final body has to come from the saved step.
  put("claim-2");
  chat_.answer(ChatFake::completion(R"({"text":"[1] https://bank.example/pay"})"));
  chat_.answer(ChatFake::completion(R"({"text":"[2]"})"));
  ASSERT_TRUE(run(context(body)));
  // Two requests from each run; the first unit is not sent again.
  EXPECT_EQ(chat_.requests().size(), 4u);
  job = stored();
  EXPECT_EQ(job.mail_presentations.at(0).body, "[0][1] https://bank.example/pay[2]");
  EXPECT_EQ(job.content.translation_state, "completed");
}

TEST_F(Translation, KeepsTheHeadAndTailOfALongMailWithAGapNotice) {
  put();
  // 130 lines make 130 units, two more than are translated. The first 64 and the last 64 are kept,
  // so units 64 and 65, counted from zero, are left out.
  const std::string body = lines(130);
  answer_units(128);
  ASSERT_TRUE(run(context(body, "en")));
  const Job job = stored();
  EXPECT_EQ(job.content.translation_total, 128u);
  EXPECT_EQ(job.content.translation_state, "partial");
  const std::string& translated = job.mail_presentations.at(0).body;
  const std::string notice = "\n[Middle body range was not translated within the resource budget; see original.]\n";
  // Reply [64] belongs to unit 66, the first one after the gap. The notice is in the target
  // language and stands where the skipped text was.
  EXPECT_NE(translated.find("[63]" + notice + "[64]"), std::string::npos);
  EXPECT_NE(chat_.requests().at(0).system_prompt.find(" Target language: English. Translate all paragraphs faithfully. "),
            std::string::npos);
}

TEST_F(Translation, WaitsForSummaryAttemptsAndStopsWhenThePolicyRefuses) {
  put();
  // An unfinished summary attempt of another job holds the translation back, and it keeps asking
  // the policy while it waits.
  Job other = job_of("other", "pending_summary");
  other.summary_retry.attempt_id = "a";
  ASSERT_TRUE(handle_->call_blocking([other](storage::db::Connection& c) { return storage::db::write_job(c, other); }));
  int asked = 0;
  // Allows the first two checks and refuses the third, which ends the run before a request is
  // sent.
  policy_ = [&asked] { return ++asked < 3; };
  auto failed = run(context(lines(1)));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, kTranslationPolicyChanged);
  EXPECT_EQ(failed.error().kind, domain::summary_retry::SummaryFailureKind::configuration);
  EXPECT_EQ(stored().content.translation_state, "failed");
  EXPECT_TRUE(chat_.requests().empty());
}

TEST_F(Translation, NoMailMeansNothingToDo) {
  put();
  auto c = context("");
  // Only mail is translated, so an sms alone gives a total of zero and a completed job.
  c.events[0].source_kind = "sms";
  ASSERT_TRUE(run(std::move(c)));
  EXPECT_EQ(stored().content.translation_state, "completed");
  EXPECT_EQ(stored().content.translation_total, 0u);
  // A stored step that is not an object with a text fails without a request.
  put();
  const std::string body = lines(1);
  // Has to match the split in translate(): no sender line, and the 512 that put() sets. The step
  // name holds the event id and the unit's byte range, so another split could name a step the run
  // never looks up.
  const auto chunks = domain::content::chunks(body.substr(body.find('\n') + 1), 512);
  json::Value bad = json::Value::object();
  bad["text"] = 5;
  auto saved = runtime::block_on(handle_->save_step(
      "job", "tk", "translation:e1:0:" + std::to_string(chunks[0].end), std::nullopt, bad));
  // Without the stored step the run would need a request, and the test would take another path.
  ASSERT_TRUE(saved && *saved);
  auto failed = run(context(body));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, kTranslationMalformed);
  EXPECT_TRUE(chat_.requests().empty());
}

}  // namespace
}  // namespace tovu::integrations::content
