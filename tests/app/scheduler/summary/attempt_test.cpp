// One summary attempt as its own task: what it leaves in the job for each
// outcome, the time limit, and the credential and policy checks around
// the attempt and around each request.
#include "app/scheduler/summary/attempt.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/core/summary_guard.h"
#include "base/json/write.h"
#include "app/scheduler/worker_fixture.h"
#include "storage/db/database.h"
#include "support/capture.h"

namespace tovu::app::scheduler::summary {
namespace {

using namespace std::chrono_literals;
using testing::fakes::ChatFake;
using testing::fakes::Reply;
using testing::WorkerTest;

// Runs attempt_task against scripted chat replies and checks the job it leaves in the store. A
// test claims a pending job through begin, then runs the task to its end with run_task, or spawns
// it with the reply held behind a gate and changes the settings or the source while the request is
// open. The task needs a job that is already claimed and a permit from the core's summary limit,
// which is moved into it.
class AttemptTest : public WorkerTest {
 protected:
  AttemptTest() { source("t-on"); }

  // Starts an attempt of a pending job whose earlier attempts were
  // `before`, as the pass would.
  AttemptStart begin(const std::string& id, std::uint32_t before = 0) {
    Job job = pending(id, "t-on");
    job.summary_retry.attempts = before;
    // pending has already stored the job, so this second write is what brings the earlier attempts
    // into the store. It has to come before the claim: with `before` = 2 the claim opens the third
    // attempt.
    put(job);
    auto claim = harness.run(core.db().begin_summary_attempt(id, job.event_ids, domain::model::now_ms()));
    // ASSERT_TRUE returns without a value and so does not compile in a function that returns an
    // AttemptStart; spawn_task uses EXPECT_TRUE for the same reason.
    EXPECT_TRUE(claim && *claim);
    auto inputs = harness.run(core.db().collect_mail_inputs(stored(id)));
    EXPECT_TRUE(inputs);
    return AttemptStart{**claim, "t-on", "event", inputs->events};
  }
  void run_task(AttemptStart start, Timing timing = {}) {
    auto permit = core.summary_limit().try_acquire();
    ASSERT_TRUE(permit);
    harness.run(attempt_task(harness.shared(), std::move(*permit), std::move(start), timing));
    // Two is the full count, so this shows that the task gave its permit back whatever the
    // outcome. It holds only while the test keeps no other permit.
    EXPECT_EQ(core.summary_limit().available(), 2u);
  }
  // Runs the task on the runtime while the test acts on the open request.
  runtime::TaskHandle spawn_task(AttemptStart start, Timing timing = {}) {
    auto permit = core.summary_limit().try_acquire();
    EXPECT_TRUE(permit);
    return harness.runtime().spawn(attempt_task(harness.shared(), std::move(*permit), std::move(start), timing),
                                   "attempt-test");
  }
  // Queues a good reply that stays held until the test opens the gate. Call it before the task is
  // spawned, so that the request finds it.
  void answer_after(testing::fakes::Gate& gate, std::string text = "银行提醒付款。") {
    Reply reply = summary_reply(text);
    reply.hold = gate;
    chat.answer(reply);
  }
  bool request_arrived() {
    // Once the request is recorded, the task is past its checks before the request and waits for
    // the held reply; a change made from here on falls inside the attempt.
    return eventually([&] { return !chat.requests().empty(); });
  }
};

// The kind of failure and the attempt's number decide together: a 429 on the first attempt
// schedules a retry, the same 429 on the third ends the job, and a 401 ends it on the first.
TEST_F(AttemptTest, AFailureIsRetriedOrEndsTheJobByItsKindAndAttempt) {
  struct Case {
    unsigned http_status;
    std::uint32_t before;
    const char* kind;
    const char* status;
    const char* wait_reason;
  } cases[] = {
      {429, 0, "rate_limited", "pending_summary", "summary_retry_scheduled"},
      {429, 2, "rate_limited", "failed", "summary_retry_exhausted"},
      {401, 0, "authentication", "failed", "summary_needs_attention"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "j" + std::to_string(++n);
    chat.answer(Reply::json(R"({"error":{"message":"no"}})", c.http_status));
    testing::LogCapture logs;
    AttemptStart start = begin(id, c.before);
    // Copied out because start is moved into run_task, while the log lines are matched by this id
    // afterwards.
    const std::string attempt_id = start.claim.attempt_id;
    run_task(std::move(start));
    const Job job = stored(id);
    EXPECT_EQ(job.status, c.status) << id;
    EXPECT_EQ(job.wait_reason, std::optional<std::string>(c.wait_reason)) << id;
    EXPECT_EQ(job.summary_retry.failure_kind, std::optional<std::string>(c.kind)) << id;
    bool logged = false;
    for (const auto& line : logs.lines()) {
      // Only the text up to elapsed_ms= is compared, as the time differs from run to run.
      logged = logged || line.starts_with("SUMMARY_ATTEMPT_FAILED attempt=" + attempt_id + " category=" + c.kind +
                                          " elapsed_ms=");
    }
    EXPECT_TRUE(logged) << id;
  }
}

TEST_F(AttemptTest, AStoredSummaryQueuesTheJobAndLogsTheAttempt) {
  chat.answer(summary_reply());
  testing::LogCapture logs;
  AttemptStart start = begin("ok");
  const std::string attempt_id = start.claim.attempt_id;
  run_task(std::move(start));
  const Job job = stored("ok");
  EXPECT_EQ(job.status, "queued");
  EXPECT_EQ(job.text, "银行提醒周五前付款。");
  const auto lines = logs.lines();
  // Guards the front() below, which also requires that nothing is logged between the start of the
  // capture and the attempt's own first line.
  ASSERT_FALSE(lines.empty());
  // "账单" and "请在周五前付款。" are 2 + 8 characters.
  EXPECT_EQ(lines.front(), "SUMMARY_ATTEMPT_STARTED attempt=" + attempt_id + " number=1 event_count=1 input_characters=10");
  bool succeeded = false;
  for (const auto& line : lines) succeeded = succeeded || line.starts_with("SUMMARY_ATTEMPT_SUCCEEDED attempt=" + attempt_id);
  EXPECT_TRUE(succeeded);
}

TEST_F(AttemptTest, AnAttemptPastItsTimeLimitIsRecordedAsATimeout) {
  Reply stalled = summary_reply();
  stalled.stall = true;
  chat.answer(stalled);
  // One stalled reply for each of the two runs below.
  chat.answer(stalled);
  Timing timing;
  timing.attempt_limit = 300ms;
  run_task(begin("first"), timing);
  EXPECT_EQ(stored("first").status, "pending_summary");
  EXPECT_EQ(stored("first").summary_retry.failure_kind, std::optional<std::string>("timeout"));
  EXPECT_EQ(stored("first").error, std::optional<std::string>("Provider request timed out"));
  // The same timeout as before, but with two earlier attempts this is the third, so the job fails
  // instead of waiting for a retry.
  run_task(begin("third", 2), timing);
  EXPECT_EQ(stored("third").status, "failed");
  EXPECT_EQ(stored("third").wait_reason, std::optional<std::string>("summary_retry_exhausted"));
}

TEST_F(AttemptTest, ASettingsChangeDuringTheAttemptIsAConfigurationFailure) {
  testing::fakes::Gate gate;
  answer_after(gate);
  runtime::TaskHandle running = spawn_task(begin("changed"));
  ASSERT_TRUE(request_arrived());
  // The held reply is a good one, so the failure can only come from this change. It is the first
  // attempt, so the job ends because of the failure's kind, not because its attempts ran out.
  core.settings().lock_anyway()->summary.style = "detailed";
  gate.open();
  running.join_blocking();
  // Put back only after the join; earlier, the task could find the settings as they were and store
  // the summary.
  core.settings().lock_anyway()->summary.style = "standard";
  const Job job = stored("changed");
  EXPECT_EQ(job.status, "failed");
  EXPECT_EQ(job.error, std::optional<std::string>(kSettingsChanged));
  EXPECT_EQ(job.wait_reason, std::optional<std::string>("summary_needs_attention"));
}

TEST_F(AttemptTest, ARefusedSummaryIsRecordedAsAChangedSource) {
  testing::fakes::Gate gate;
  answer_after(gate);
  runtime::TaskHandle running = spawn_task(begin("refused"));
  ASSERT_TRUE(request_arrived());
  // Saves the same source with summaries off. The settings stay as they were, so the attempt ends
  // with kStoreRefused and not with kSettingsChanged.
  source("t-on", "webhook", false);
  gate.open();
  running.join_blocking();
  const Job job = stored("refused");
  EXPECT_EQ(job.status, "failed");
  EXPECT_EQ(job.error, std::optional<std::string>(kStoreRefused));
}

TEST_F(AttemptTest, AJobTakenBackOrLeftWithoutMessagesIsNotSummarised) {
  AttemptStart stale = begin("stale");
  // The status is held both in its own column and inside the JSON data, so both are set.
  sql("UPDATE jobs SET status='cancelled',data=json_set(data,'$.status','cancelled') WHERE id='stale'");
  // Read after the cancellation, so the comparison below covers the whole job: the task may not
  // add an error, a wait reason or anything else to it.
  const Job before = stored("stale");
  run_task(std::move(stale));
  EXPECT_EQ(stored("stale"), before);

  AttemptStart empty = begin("empty");
  // begin has already collected this event into the start, so kNoMessages shows that the task
  // looks at the stored messages again.
  sql("DELETE FROM events WHERE id='ev-empty'");
  run_task(std::move(empty));
  EXPECT_EQ(stored("empty").error, std::optional<std::string>(kNoMessages));
  EXPECT_EQ(stored("empty").summary_retry.failure_kind, std::optional<std::string>("invalid_response"));
  EXPECT_EQ(stored("empty").status, "pending_summary");
  // Covers both jobs: neither got as far as a request.
  EXPECT_TRUE(chat.requests().empty());
}

TEST_F(AttemptTest, EachRequestChecksThePolicyAndTheCredentialsAroundItself) {
  Job job = pending("r", "t-on");
  const std::string fingerprint = harness.run(core::summary_fingerprint(core));
  const auto step = [&](std::string print) {
    return harness.run(request_step(core, "r", std::move(print), "system", *json::parse(R"({"core":"x"})"), {}));
  };
  // A fingerprint that does not match is refused before the request, with another message than one
  // that moves during it.
  auto stale = step("not-the-fingerprint");
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message, core::kSummaryCredentialsChanged);

  // The fingerprint moves while the request is out: the answer is dropped.
  testing::fakes::Gate gate;
  Reply held = ChatFake::completion(R"({"ok":true})");
  held.hold = gate;
  chat.answer(held);
  std::optional<integrations::content::SummaryReply> around;
  // step blocks until the reply comes, so it runs on its own thread while the test changes the
  // style. `around` may be read only after the join.
  std::thread requester([&] { around = step(fingerprint); });
  ASSERT_TRUE(request_arrived());
  core.settings().lock_anyway()->summary.style = "concise";
  gate.open();
  requester.join();
  // Makes the first fingerprint valid again; otherwise the last step would be refused for its
  // credentials before showing the sender_only policy.
  core.settings().lock_anyway()->summary.style = "standard";
  ASSERT_TRUE(around && !*around);
  EXPECT_EQ(around->error().message, kStepCredentialsChanged);

  source("t-on", "notification", true, R"({"sender_only":true})");
  auto private_job = step(fingerprint);
  ASSERT_FALSE(private_job);
  EXPECT_EQ(private_job.error().message, kSenderOnly);
  (void)job;
}

// A summary that names a code of its mail withholds the code, not the
// mail: it is spoken without the code's clause, the code kept for every
// view to mask. Only a summary of nothing but the code and advice about it
// is settled unspoken, as holding a code.
TEST_F(AttemptTest, ASummaryThatNamesItsMailsCodeIsSpokenWithoutIt) {
  struct Case {
    std::string id, summary, status, text;
  };
  // How much is cut depends on the sentence: "Use code 551271 to track it" loses only the digits,
  // while "; its code is 551271" goes as a whole. The last case has nothing else to say, so its
  // text is empty.
  const Case cases[] = {
      {"withheld", "Your order has shipped. Use code 551271 to track it in the app.", "queued",
       "Your order has shipped. Use code to track it in the app."},
      {"withheld with its clause", "Your order has shipped; its code is 551271.", "queued",
       "Your order has shipped."},
      {"nothing else", "Use code 551271 to sign in.", "skipped", ""},
  };
  core.settings().lock_anyway()->output_language = "en";
  std::string said;
  // One answer serves every case: it reads `said` by reference at the time of the request, so each
  // case sets it before its run.
  chat.answer_from("", [&said](const testing::fakes::ChatRequest&) {
    json::Value reply = json::Value::object();
    reply["summary"] = said;
    reply["facts"] = json::Value::array();
    reply["title"] = "Your order";
    reply["sender"] = "Shop <shop@example.test>";
    return ChatFake::completion(json::write_compact(reply));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const auto event = event_of("mail-" + c.id, "t-on", "mail", "Shop", "Your order",
                                "发件人：Shop <shop@example.test>\nYour order has shipped. Use code 551271 in the app.");
    Job job = pending(c.id, "t-on");
    // Replaces the event that pending gave the job with the mail that holds the code. begin would
    // claim the job with its own event, so its steps are repeated here.
    job.event_ids = {event.id};
    put(job);
    said = c.summary;
    auto claim = harness.run(core.db().begin_summary_attempt(c.id, job.event_ids, domain::model::now_ms()));
    ASSERT_TRUE(claim && *claim);
    auto inputs = harness.run(core.db().collect_mail_inputs(stored(c.id)));
    ASSERT_TRUE(inputs);
    run_task(AttemptStart{**claim, "t-on", "event", inputs->events});
    const Job done = stored(c.id);
    EXPECT_EQ(done.status, c.status);
    EXPECT_EQ(done.text, c.text);
    // Checked for the skipped job as well: the code is kept even when nothing is spoken.
    auto kept = harness.run(core.db().withheld_codes_of(done));
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, std::vector<std::string>{"551271"});
  }
}

}  // namespace
}  // namespace tovu::app::scheduler::summary
