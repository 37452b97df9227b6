// The translation worker on a started core: a mail job's full translation
// through the chat fake, the passes that must not touch a job, the time
// budget, and the policy test the translation repeats while it works.
#include "app/scheduler/translation/worker.h"

#include <gtest/gtest.h>

#include "app/core/summary_guard.h"
#include "app/scheduler/worker_fixture.h"
#include "integrations/content/translation.h"
#include "domain/model/settings/settings.h"
#include "support/capture.h"

namespace tovu::app::scheduler::translation {
namespace {

using namespace std::chrono_literals;
using testing::fakes::ChatFake;
using testing::fakes::Reply;

// Each test gets a fresh object, and with it emptied tables and a new chat fake, though the core
// behind the harness is the same for all of them. A test stores its jobs first, prepares the chat
// answer if it needs one, and then runs a single pass by hand, so nothing here waits for a
// background loop.
class TranslationWorkerTest : public testing::WorkerTest {
 protected:
  // The base constructor has already deleted the sources whose ids begin with "t-", so this one is
  // saved anew for each test, before a job refers to it.
  TranslationWorkerTest() { source("t-mail"); }

  // A queued mail job whose translation waits.
  Job mail_job(const std::string& id = "m") {
    // The event is stored before the job that names it in event_ids. Its id is built from the
    // job's, so two jobs in one test ("m" and "en") have separate events.
    const auto event = event_of("ev-" + id, "t-mail", "mail", "Bank <bank@example.com>", "Statement",
                                "Your statement is ready.");
    Job job;
    job.id = id;
    job.source_id = "t-mail";
    job.kind = "event";
    job.status = "queued";
    job.priority = "normal";
    job.sensitivity = "normal";
    job.event_ids = {event.id};
    job.output_language = "zh";
    job.created_at = 1;
    job.content.input_key = "input-" + id;
    job.content.translation_state = "pending";
    // The last text starts empty; the completion test finds the body filled after the pass.
    job.mail_presentations.push_back({event.id, "账单", "银行", ""});
    put(job);
    return job;
  }
  // Returns when the pass has ended, so a test can read the job back at once without polling.
  void pass_once(Timing timing = {}) { harness.run(pass(harness.shared(), timing)); }
  // The answer is tied to the prompt for Chinese, the output language of mail_job. The text is
  // pasted into the JSON unescaped, so it must hold no quotes or backslashes.
  void translated(const std::string& text) {
    chat.answer_when(integrations::content::translation_prompt("zh"), "", ChatFake::completion(R"({"text":")" + text + R"("})"),
                     true);
  }
};

TEST_F(TranslationWorkerTest, AMailJobsFullTranslationCompletes) {
  mail_job();
  translated("您的账单已出。");
  pass_once();
  const Job job = stored("m");
  EXPECT_EQ(job.content.translation_state, "completed") << job.content.translation_error.value_or("");
  ASSERT_EQ(job.mail_presentations.size(), 1u);
  EXPECT_EQ(job.mail_presentations[0].body, "您的账单已出。");
  // One attempt is counted, and its claim is gone once the work is done.
  EXPECT_EQ(job.content.translation_attempts, 1u);
  EXPECT_EQ(job.content.translation_claim, std::nullopt);
}

TEST_F(TranslationWorkerTest, NoClaimWhileASummaryRunsOrForAnotherLanguage) {
  mail_job("m");
  Job other = mail_job("en");
  // mail_job stored the job with "zh"; the second put overwrites that row. The local copy then
  // serves as the expected value for the whole row at the end.
  other.output_language = "en";
  put(other);
  Job running = pending("busy", "t-mail");
  // An attempt id on a job that awaits its summary marks that summary as running.
  running.summary_retry.attempt_id = "A";
  put(running);
  pass_once();
  // Zero attempts shows that the job was not even claimed, which a check of the state alone would
  // not tell from a claim given back.
  EXPECT_EQ(stored("m").content.translation_attempts, 0u);
  // With the busy job gone the same mail job completes, so it was the running summary that held it
  // back.
  sql("DELETE FROM jobs WHERE id='busy'");
  translated("您的账单已出。");
  pass_once();
  EXPECT_EQ(stored("m").content.translation_state, "completed");
  EXPECT_EQ(stored("en"), other);  // never written
}

TEST_F(TranslationWorkerTest, ASpentBudgetKeepsWhatWasSavedAndWaitsForTheUser) {
  mail_job();
  Reply stalled = ChatFake::completion(R"({"text":"x"})");
  stalled.stall = true;
  chat.answer(stalled);
  Timing timing;
  // Only the budget is shortened, to 300 ms, so that the stalled reply outlasts it quickly; the
  // other timings keep their defaults.
  timing.translation_budget = 300ms;
  testing::LogCapture logs;
  pass_once(timing);
  const Job job = stored("m");
  EXPECT_EQ(job.content.translation_state, "failed");
  EXPECT_EQ(job.content.translation_error, std::optional<std::string>(kBudgetSpent));
  EXPECT_EQ(job.content.translation_claim, std::nullopt);
  const auto lines = logs.lines();
  // The search compares whole lines, so further text in the log line would fail the test too.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TRANSLATION_STEP_FAILED category=invalid_response"), lines.end());
}

TEST_F(TranslationWorkerTest, ThePolicyHoldsOnlyForTheSameCredentialsAndNoPrivateContent) {
  const Job job = mail_job();
  const std::string print = harness.run(core::summary_fingerprint(core));
  EXPECT_TRUE(harness.run(policy_allows(core, job, print)));
  EXPECT_FALSE(harness.run(policy_allows(core, job, "other")));
  // Saves the same source id again with a new kind and configuration. The job and fingerprint
  // passed next are unchanged, so the refusal can come only from the source as it is now stored.
  source("t-mail", "notification", true, R"({"sender_only":true})");
  EXPECT_FALSE(harness.run(policy_allows(core, job, print)));
}

TEST(TranslationKey, EverySettingOfTheKeyChangesIt) {
  domain::model::settings::Settings settings;
  const std::string base = translation_key("in", settings, "fp");
  EXPECT_EQ(base.size(), 64u);
  // The change is made on a copy, so each key below differs from the base in one input only.
  auto changed = settings;
  changed.summary.context_tokens = 3000;
  EXPECT_NE(translation_key("in", changed, "fp"), base);
  EXPECT_NE(translation_key("in", settings, "fp2"), base);
  EXPECT_NE(translation_key("in2", settings, "fp"), base);
  // The piece size does not grow in proportion to the context: 3000 to 4000 tokens adds 416 bytes,
  // 4000 to 8000 adds 3072.
  EXPECT_EQ(piece_bytes(3000), 512u);
  EXPECT_EQ(piece_bytes(4000), 928u);
  EXPECT_EQ(piece_bytes(8000), 4000u);
}

}  // namespace
}  // namespace tovu::app::scheduler::translation
