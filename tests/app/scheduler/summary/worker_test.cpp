// The summary worker's pass on a started core: what it does with each
// candidate, the attempts it starts through the chat fake, the merged job
// of a debouncing webhook source, and the whole road of an ingested item
// to the null output.
#include "app/scheduler/summary/worker.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/core/summary_guard.h"
#include "app/scheduler/delivery/task.h"
#include "app/scheduler/pass_reads.h"
#include "app/scheduler/worker_fixture.h"
#include "domain/model/jobs/incoming.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/database.h"
#include "storage/db/intake.h"
#include "storage/db/summary_pass.h"

namespace tovu::app::scheduler::summary {
namespace {

using namespace std::chrono_literals;
using testing::WorkerTest;

class SummaryWorkerTest : public WorkerTest {
 protected:
  Timing timing_at(std::int64_t now) {
    Timing timing;
    timing.clock = [now] { return now; };
    return timing;
  }
  void pass(const Timing& timing = {}) {
    auto ran = harness.run(run(harness.shared(), timing));
    ASSERT_TRUE(ran) << ran.error().message;
  }
  // Waits until no summary attempt holds a permit.
  void settle() {
    EXPECT_TRUE(eventually([&] { return core.summary_limit().available() == 2; }));
  }
};

TEST_F(SummaryWorkerTest, EachCandidateIsExaminedAsItsKindAndSourceSay) {
  source("t-on");
  source("t-off", "webhook", false);
  auto disabled = source("t-disabled");
  disabled.enabled = false;
  ASSERT_TRUE(harness.run(core.db().save_source(disabled, std::nullopt)));
  chat.answer_when("Target language: Chinese. Extract", "", summary_reply(), true);

  const std::int64_t now = 5'000'000;
  Job later = pending("later", "t-on");
  later.ready_at = now + 1;
  put(later);
  Job edge = pending("edge", "t-on");
  edge.ready_at = now;
  put(edge);
  Job handled = pending("handled", "t-on");
  handled.handled = true;
  put(handled);
  pending("speak", "t-on", "speak");
  pending("off", "t-off");
  pending("disabled", "t-disabled");
  pending("gone", "t-missing");
  Job expiring = pending("expiring", "t-on");
  expiring.expires_at = now;
  put(expiring);

  pass(timing_at(now));
  settle();
  EXPECT_EQ(stored("later").status, "pending_summary");
  EXPECT_EQ(stored("later").summary_retry.attempts, 0u);
  EXPECT_EQ(stored("edge").status, "queued");
  EXPECT_EQ(stored("edge").text, "银行提醒周五前付款。");
  EXPECT_EQ(stored("handled").summary_retry.attempts, 0u);
  EXPECT_EQ(stored("speak").wait_reason, std::optional<std::string>(kNotForTheWorker));
  EXPECT_EQ(stored("off").wait_reason, std::optional<std::string>(kSummariesOff));
  for (const char* untouched : {"disabled", "gone"}) {
    EXPECT_EQ(stored(untouched).status, "pending_summary") << untouched;
    EXPECT_EQ(stored(untouched).wait_reason, std::nullopt) << untouched;
    EXPECT_EQ(stored(untouched).summary_retry.attempts, 0u) << untouched;
  }
  EXPECT_EQ(stored("expiring").status, "expired");
}

TEST_F(SummaryWorkerTest, WithNoPermitFreeThePassStopsAtTheFirstJobThatNeedsOne) {
  source("t-on");
  source("t-off", "webhook", false);
  Job first = pending("a-off", "t-off");
  Job second = pending("b-on", "t-on");
  second.created_at = 2;
  put(second);
  auto one = core.summary_limit().try_acquire();
  auto two = core.summary_limit().try_acquire();
  ASSERT_TRUE(one && two);
  pass();
  EXPECT_EQ(stored("a-off").wait_reason, std::optional<std::string>(kSummariesOff));  // examined before
  EXPECT_EQ(stored("b-on").summary_retry.attempts, 0u);
  EXPECT_EQ(stored("b-on").wait_reason, std::nullopt);
  EXPECT_TRUE(chat.requests().empty());
  (void)first;
}

// The candidates are read a page at a time: a walk goes on over the pages
// after the first one, oldest first, to the one job that gets an attempt.
TEST_F(SummaryWorkerTest, TheWalkGoesOnOverEveryPageOfCandidates) {
  source("t-on");
  source("t-off", "webhook", false);
  chat.answer_when("Target language: Chinese. Extract", "", summary_reply(), true);
  for (int n = 0; n < 150; ++n) {
    Job job = pending("off-" + std::to_string(1000 + n), "t-off");
    job.created_at = 1 + n;
    put(job);
  }
  Job last = pending("on", "t-on");
  last.created_at = 1000;
  put(last);
  pass();
  settle();
  for (int n = 0; n < 150; ++n) {
    EXPECT_EQ(stored("off-" + std::to_string(1000 + n)).wait_reason, std::optional<std::string>(kSummariesOff)) << n;
  }
  EXPECT_EQ(stored("on").status, "queued");
}

// A backlog held because its source has summaries off leaves the walk's
// candidates once held, and comes back, oldest first, when the source
// summarises again.
TEST_F(SummaryWorkerTest, AHeldBacklogComesBackWhenItsSourceSummarisesAgain) {
  auto off = source("t-off", "webhook", false);
  chat.answer_when("Target language: Chinese. Extract", "", summary_reply(), true);
  for (int n = 0; n < 40; ++n) {
    Job job = pending("off-" + std::to_string(1000 + n), "t-off");
    job.created_at = 1 + n;
    put(job);
  }
  pass();
  for (int n = 0; n < 40; ++n) {
    EXPECT_EQ(stored("off-" + std::to_string(1000 + n)).wait_reason, std::optional<std::string>(kSummariesOff)) << n;
  }
  auto page = harness.run(core.db().summary_candidates(std::nullopt, 16));
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_TRUE(page->jobs.empty());

  off.summary_enabled = true;
  ASSERT_TRUE(harness.run(core.db().save_source(off, std::nullopt)));
  pass();
  settle();
  // The first pass takes the oldest ones (two permits); the passes after
  // it the rest.
  EXPECT_EQ(stored("off-1000").status, "queued");
  EXPECT_EQ(stored("off-1001").status, "queued");
  EXPECT_EQ(stored("off-1039").summary_retry.attempts, 0u);
  for (int round = 0; round < 40 && stored("off-1039").status != "queued"; ++round) {
    pass();
    settle();
  }
  for (int n = 0; n < 40; ++n) EXPECT_EQ(stored("off-" + std::to_string(1000 + n)).status, "queued") << n;
}

TEST_F(SummaryWorkerTest, EventJobsWaitForAPendingReturnBriefingUnlessAlreadyRetried) {
  source("t-on");
  ASSERT_TRUE(harness.run(core.db().set_backlog_pending()));
  pending("fresh", "t-on");
  Job retried = pending("retried", "t-on");
  retried.summary_retry.attempts = 1;
  put(retried);
  Job requested = pending("requested", "t-on");
  requested.wait_reason = std::string(kRetryRequested);
  put(requested);
  chat.answer_when("Target language: Chinese. Extract", "", summary_reply(), true);
  {
    // The user is away: the backlog holds.
    auto state = core.runtime().lock_anyway();
    state->presence.state = "away";
  }
  core.settings().lock_anyway()->presence_enabled = true;
  pass();
  settle();
  EXPECT_EQ(stored("fresh").status, "pending_summary");
  EXPECT_EQ(stored("fresh").summary_retry.attempts, 0u);
  EXPECT_EQ(stored("retried").status, "queued");
  EXPECT_EQ(stored("requested").status, "queued");
  core.runtime().lock_anyway()->presence.state = "present";
}

// An AI service that refuses an attempt pauses every new attempt, not only
// the refused job's: the passes start none until the pause is over, when
// the attempts go on, oldest job first.
TEST_F(SummaryWorkerTest, ARefusalPausesNewAttemptsUntilThePauseIsOver) {
  source("t-on");
  const std::int64_t now = 5'000'000;
  for (const char* id : {"first", "second"}) {
    Job job = pending(id, "t-on");
    job.created_at = id[0] == 'f' ? 1 : 2;
    job.ready_at = now;
    put(job);
  }
  // One attempt at a time.
  auto held = core.summary_limit().try_acquire();
  ASSERT_TRUE(held);
  chat.answer(testing::fakes::Reply::json(R"({"error":{"message":"busy"}})", 503));
  pass(timing_at(now));
  EXPECT_TRUE(eventually([&] { return core.summary_limit().available() == 1; }));
  EXPECT_EQ(stored("first").summary_retry.failure_kind, std::optional<std::string>("unavailable"));
  const std::size_t asked = chat.requests().size();
  pass(timing_at(now + 1'000));
  pass(timing_at(now + 29'000));
  EXPECT_EQ(chat.requests().size(), asked);
  EXPECT_EQ(stored("second").summary_retry.attempts, 0u);
  chat.answer_when("Target language: Chinese. Extract", "", summary_reply(), true);
  pass(timing_at(now + 30'000));
  EXPECT_TRUE(eventually([&] { return core.summary_limit().available() == 1; }));
  EXPECT_EQ(stored("first").status, "queued");
  EXPECT_GT(chat.requests().size(), asked);
}

TEST_F(SummaryWorkerTest, AJobWithoutUnhandledEventsRecordsItsFailure) {
  source("t-on");
  pending("empty", "t-on");
  sql("UPDATE events SET data=json_set(data,'$.handled',json('true'))");
  pass();
  const Job job = stored("empty");
  EXPECT_EQ(job.summary_retry.attempts, 1u);
  EXPECT_EQ(job.summary_retry.failure_kind, std::optional<std::string>("invalid_response"));
  EXPECT_EQ(job.error, std::optional<std::string>(kNothingToSummarize));
  EXPECT_EQ(job.wait_reason, std::optional<std::string>("summary_retry_scheduled"));
  EXPECT_EQ(core.summary_limit().available(), 2u);
}

TEST_F(SummaryWorkerTest, DebouncedWebhookItemsBecomeOneMergedJobThatIsSummarised) {
  const auto hook = source("t-hook", "webhook", true, R"({"debounce_enabled":true,"debounce_seconds":1})");
  for (const char* text : {"第一条", "第二条"}) {
    domain::model::jobs::Incoming item;
    item.title = text;
    item.body = std::string(text) + "内容";
    auto taken = harness.run(core.ingest(hook, item, "event", std::nullopt));
    ASSERT_TRUE(taken) << taken.error().message;
  }
  chat.answer_when("Target language: Chinese. Extract", "", summary_reply("一条消息。"), true);
  chat.answer_when("Target language: Chinese. Merge", "", summary_reply("两条消息。"), true);
  sql("UPDATE external_batches SET due_at=0");
  pass();
  settle();
  auto merged = core.db().call_blocking([](storage::db::Connection& c) {
    return storage::db::query_text(c, "SELECT id FROM jobs WHERE json_extract(data,'$.kind')='webhook_batch'");
  });
  ASSERT_TRUE(merged && *merged);
  pass();  // the merged job's attempt
  settle();
  const Job job = stored(**merged);
  EXPECT_EQ(job.event_ids.size(), 2u);
  EXPECT_EQ(job.status, "queued") << job.error.value_or("") << " " << job.wait_reason.value_or("");
  EXPECT_EQ(job.text, "两条消息。");
}

// The passes of the task share what they read, and skip a walk that
// settled; along a random walk of store changes, runtime and language
// changes and clock moves, a plain pass right after
// each shared one finds nothing left to do (it writes nothing), so the
// shared pass did what the plain one would have done.
TEST_F(SummaryWorkerTest, APassWithTheLastPassesAnswersDoesWhatAPlainPassDoes) {
  source("t-off", "webhook", false);
  auto disabled = source("t-dis", "webhook", false);
  disabled.enabled = false;
  ASSERT_TRUE(harness.run(core.db().save_source(disabled, std::nullopt)));
  std::mt19937 random(64);
  PassReads reads;
  std::int64_t now = 5'000'000;
  int replayed = 0;
  for (int step = 0; step < 120; ++step) {
    const std::string n = std::to_string(step);
    const std::string some = "(SELECT id FROM jobs ORDER BY id LIMIT 1 OFFSET " + std::to_string(random() % 8) + ")";
    switch (random() % 12) {
      case 0: pending("j" + n, random() % 2 ? "t-off" : "t-dis"); break;
      case 1: pending("j" + n, "t-off", random() % 2 ? "speak" : "mail_notice"); break;
      case 2: sql("UPDATE jobs SET data=json_set(data,'$.wait_reason','other') WHERE id=" + some + ";"); break;
      case 3: sql("UPDATE jobs SET ready_at=" + std::to_string(now + 2'000) + ", data=json_set(data,'$.ready_at'," +
                  std::to_string(now + 2'000) + ") WHERE id=" + some + ";"); break;
      case 4: sql("UPDATE jobs SET data=json_set(data,'$.expires_at'," + std::to_string(now + 1'500) + ") WHERE id=" +
                  some + ";"); break;
      case 5: sql("DELETE FROM jobs WHERE id=" + some + ";"); break;
      case 6: {
        disabled.enabled = !disabled.enabled;
        ASSERT_TRUE(harness.run(core.db().save_source(disabled, std::nullopt)));
        break;
      }
      case 7: sql(random() % 2 ? "INSERT OR REPLACE INTO meta(key,value) VALUES('backlog_pending','true');"
                               : "DELETE FROM meta WHERE key='backlog_pending';"); break;
      case 8: {
        auto state = core.runtime().lock_anyway();
        state->muted = !state->muted;
        break;
      }
      case 9: {
        auto settings = core.settings().lock_anyway();
        settings->output_language = settings->output_language == "en" ? "zh-CN" : "en";
        break;
      }
      default: break;  // the store as it was
    }
    now += static_cast<std::int64_t>(random() % 1'000);
    const Timing timing = timing_at(now);
    auto shared = harness.run(run(harness.shared(), timing, reads));
    ASSERT_TRUE(shared) << shared.error().message;
    auto after = harness.run(storage::db::store_stamp(core.db()));
    ASSERT_TRUE(after);
    auto plain = harness.run(run(harness.shared(), timing));
    ASSERT_TRUE(plain) << plain.error().message;
    auto checked = harness.run(storage::db::store_stamp(core.db()));
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->changes, after->changes) << "step " << step;
    replayed += reads.reused() > 0;
  }
  EXPECT_GT(replayed, 10);
  EXPECT_GT(reads.skipped(), 10u);
  EXPECT_EQ(core.summary_limit().available(), 2u);
}

// A walk that settled is skipped only until a time one of its decisions
// turns: a job that becomes ready, or one whose expiry comes, is taken up
// by the first pass past that time.
TEST_F(SummaryWorkerTest, ASettledWalkIsWalkedAgainOnceADecisionOfItTurns) {
  source("t-off", "webhook", false);
  struct Case {
    const char* name;
    const char* field;
    const char* after;  // what the job is once the time has come
  };
  const Case cases[] = {
      {"ready", "ready_at", kSummariesOff.data()},
      {"expiry", "expires_at", "expired"},
  };
  for (const Case& c : cases) {
    const std::string id = std::string("turn-") + c.name;
    pending(id, "t-off");
    sql(std::string("UPDATE jobs SET ") + (std::string(c.field) == "ready_at" ? "ready_at=6000000," : "") +
        "data=json_set(data,'$." + c.field + "',6000000) WHERE id='" + id + "';");
    PassReads reads;
    for (const std::int64_t now : {5'000'000, 5'000'100, 5'500'000}) {
      auto ran = harness.run(run(harness.shared(), timing_at(now), reads));
      ASSERT_TRUE(ran) << ran.error().message;
    }
    EXPECT_GT(reads.skipped(), 0u) << c.name;
    auto ran = harness.run(run(harness.shared(), timing_at(6'000'000), reads));
    ASSERT_TRUE(ran) << ran.error().message;
    const Job job = stored(id);
    EXPECT_TRUE(job.wait_reason == std::optional<std::string>(c.after) || job.status == c.after)
        << c.name << ": " << job.status << " " << job.wait_reason.value_or("");
    sql("DELETE FROM jobs WHERE id='" + id + "';");
  }
}

// A backlog gathered into timeline briefings whose members wait for their
// retry while the AI service is paused after a refusal: each pass comes to
// the first briefing, whose preparation finds its members still waiting,
// and stops at the first member. Over an idle stretch the passes do
// nothing at all; a new job, the end of the pause, or members that got
// their summaries are taken up by the next pass.
TEST_F(SummaryWorkerTest, AnIdleWalkOverAGatheredBacklogWaitsForAChangeOrItsTime) {
  source("t-on");
  for (int n = 0; n < 120; ++n) {
    Job job = pending("w-" + std::to_string(1000 + n), "t-on");
    job.summary_retry.attempts = 1;
    job.wait_reason = "summary_retry_scheduled";
    put(job);
  }
  // In the order they came, each briefing beside its first member.
  sql("UPDATE jobs SET created_at=CAST(substr(id,3) AS INTEGER), data=json_set(data,'$.created_at',"
      "CAST(substr(id,3) AS INTEGER)) WHERE id LIKE 'w-%';");
  ASSERT_TRUE(harness.run(core.db().set_backlog_pending()));
  storage::db::briefings::ReturnBriefingBuild build;
  std::vector<Job> briefings;
  while (!build.ended()) {
    auto made = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::transaction(c, [&] { return build.step(c); });
    });
    ASSERT_TRUE(made) << made.error().message;
    briefings.insert(briefings.end(), made->begin(), made->end());
  }
  ASSERT_EQ(briefings.size(), 3u);
  chat.answer_when("Target language: Chinese. Extract", "", summary_reply(), true);

  const std::int64_t now = domain::model::now_ms();
  const std::string fingerprint = harness.run(core::summary_fingerprint(core));
  core.summary_backoff().refused(now, fingerprint, std::nullopt);  // 30 s
  PassReads reads;
  const auto idle = [&](std::int64_t from, int passes) {
    const std::size_t skipped = reads.skipped();
    for (int n = 0; n < passes; ++n) {
      auto ran = harness.run(run(harness.shared(), timing_at(from + n * 1'000), reads));
      EXPECT_TRUE(ran) << ran.error().message;
    }
    return reads.skipped() - skipped;
  };
  // The first pass walks, the second may still walk over its own
  // answers; the rest of the idle stretch is skipped.
  EXPECT_GE(idle(now, 20), 18u);
  EXPECT_TRUE(chat.requests().empty());
  EXPECT_EQ(stored(briefings[0].id).status, "pending_summary");

  // A new job is walked to.
  pending("new", "t-on");
  sql("UPDATE jobs SET created_at=5000, data=json_set(data,'$.created_at',5000) WHERE id='new';");
  EXPECT_EQ(idle(now + 20'000, 1), 0u);
  EXPECT_GE(idle(now + 21'000, 5), 4u);

  // The members of the first briefing got their summaries: the next pass
  // queues it with its timeline.
  for (const std::string& id : [&] {
         std::vector<std::string> ids;
         for (int n = 0; n < 50; ++n) ids.push_back("w-" + std::to_string(1000 + n));
         return ids;
       }()) {
    sql("UPDATE jobs SET status='queued', data=json_set(data,'$.status','queued','$.text','已付款。',"
        "'$.summary_mode','ai','$.output_language','zh','$.summary_event_ids',json_array('ev-" + id +
        "')) WHERE id='" + id + "';");
  }
  EXPECT_EQ(idle(now + 26'000, 1), 0u);
  EXPECT_EQ(stored(briefings[0].id).status, "queued");
  EXPECT_EQ(stored(briefings[0].id).summary_mode, std::optional<std::string>("timeline"));

  // At the pause's end the next pass starts attempts again.
  EXPECT_GE(idle(now + 27'000, 2), 1u);
  EXPECT_TRUE(chat.requests().empty());
  EXPECT_EQ(idle(now + 30'000, 1), 0u);
  settle();
  EXPECT_FALSE(chat.requests().empty());
  core.summary_backoff().answered();
}

TEST_F(SummaryWorkerTest, AnIngestedItemIsSummarisedAndSpokenIntoTheNullOutput) {
  const auto hook = source("t-e2e");
  chat.answer_when("Target language: Chinese. Extract", "", summary_reply(), true);
  Timing timing;
  timing.pause = 20ms;
  runtime::TaskHandle summaries = harness.runtime().spawn(task(harness.shared(), timing), "summary-test");
  runtime::TaskHandle delivery = harness.runtime().spawn(delivery::task(harness.shared()), "delivery-test");
  domain::model::jobs::Incoming item;
  item.title = "账单";
  item.body = "请在周五前付款。";
  auto taken = harness.run(core.ingest(hook, item, "event", std::nullopt));
  ASSERT_TRUE(taken) << taken.error().message;
  const std::string id = taken->job.id;
  EXPECT_TRUE(eventually([&] { return stored(id).status == "completed"; }, 20s))
      << stored(id).status << " " << stored(id).wait_reason.value_or("") << " " << stored(id).error.value_or("");
  summaries.abort();
  delivery.abort();
  EXPECT_EQ(stored(id).summary_mode, std::optional<std::string>("ai"));
  EXPECT_FALSE(chat.requests().empty());
}

}  // namespace
}  // namespace tovu::app::scheduler::summary
