// Debounce batches of webhook sources on a real database: the timing, the
// closing rules, repeats, the claim, the settling into one merged job and
// cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "domain/model/clock.h"
#include "storage/db/connection.h"
#include "storage/db/external_batches.h"
#include "tests/storage/db/jobs/store_fixture.h"
#include "support/capture.h"

namespace {

namespace db = tovu::storage::db;
namespace eb = tovu::storage::db::external_batches;
namespace jobs = tovu::domain::model::jobs;
using tovu::Result;
using tovu::testing::json_of;
using tovu::testing::make_event;
using tovu::testing::make_source;
using tovu::testing::StoreTest;

// The delay is held between 1 and 60 seconds, and the maximum wait is six times the delay, up to
// 120 seconds: 10 gives 60,000 ms, while 30 would give 180,000 and is cut to 120,000. A value that
// is not a whole number, or is negative, falls back to 5 instead of being clamped, so -3 gives 5
// but 0 gives 1.
TEST(BatchTiming, DelayAndMaximumWaitFollowTheSource) {
  struct Case {
    const char* config;
    std::int64_t delay;
    std::int64_t max_wait;
  } cases[] = {
      {R"({})", 5, 30'000},
      {R"({"debounce_seconds":0})", 1, 6'000},
      {R"({"debounce_seconds":10})", 10, 60'000},
      {R"({"debounce_seconds":30})", 30, 120'000},
      {R"({"debounce_seconds":61})", 60, 120'000},
      {R"({"debounce_seconds":"10"})", 5, 30'000},
      {R"({"debounce_seconds":-3})", 5, 30'000},
      {R"({"debounce_seconds":2.5})", 5, 30'000},
      {R"([10])", 5, 30'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    const eb::Timing timing = eb::timing(make_source("s", "webhook", c.config));
    EXPECT_EQ(timing.delay_seconds, c.delay);
    EXPECT_EQ(timing.max_wait_ms, c.max_wait);
  }
}

// The policy is a text to compare, not settings to use, so values go in unconverted: the string
// "10" stays a string, though timing treats it as missing. Missing keys become null. A source
// whose text differs from the one stored with a batch counts as changed.
TEST(BatchPolicy, WritesTheValuesAsStored) {
  jobs::Source source = make_source("s", "webhook", R"({"debounce_enabled":true,"debounce_seconds":10})");
  EXPECT_EQ(eb::policy(source), "[true,true,true,10]");
  source.config = json_of(R"({"debounce_seconds":"10"})");
  EXPECT_EQ(eb::policy(source), R"([true,true,null,"10"])");
  // A config that is no object reads like one without the keys, so both debounce values are null.
  source.config = json_of("null");
  source.summary_enabled = false;
  EXPECT_EQ(eb::policy(source), "[true,false,null,null]");
}

// The fixture feeds events of one source into batches at times the test chooses. collect opens or
// joins a batch, claimed_batch takes one through the claim, and settle turns the claim into a
// merged job. The helpers that return values throw on errors, since ASSERT works only in functions
// returning void.
class BatchTest : public StoreTest {
 public:
  jobs::Source source_ = make_source("hook", "webhook", R"({"debounce_enabled":true})");
  // Gives each event a new id, so a repeat is recognised by its content and not by its id.
  int next_event_ = 0;

  // Claiming compares a batch with the source as stored now, so the source must be in the table
  // before the first claim.
  void SetUp() override { put_source(source_); }

  jobs::EventRecord event(std::string title, std::int64_t at, std::string priority = "normal") {
    jobs::EventRecord e = make_event("e" + std::to_string(++next_event_), source_.id, at);
    e.title = std::move(title);
    e.body = "body";
    e.priority = std::move(priority);
    return e;
  }

  // Returns the placeholder of the batch that took the event; comparing its id with an earlier one
  // tells whether the event joined or opened a new batch. The same "fp" goes with each event, so
  // differing titles are what keep members apart here.
  jobs::Job collect(const jobs::EventRecord& e, std::int64_t now,
                    std::optional<std::int64_t> expires = {}, bool filtered = false,
                    std::optional<jobs::Source> source = {}) {
    eb::Collect request{source ? *source : source_, e, std::nullopt, "fp", expires, filtered, now};
    auto placeholder = on_db([&](db::Connection& c) {
      return db::transaction(c, [&] { return eb::collect(c, request); });
    });
    if (!placeholder) throw std::runtime_error(placeholder.error().message);
    return std::move(*placeholder);
  }

  // The column goes into the SQL as it stands. Values come back as text, with an SQL NULL as
  // "NULL".
  std::string batch(const std::string& id, const std::string& column) {
    return one("SELECT " + column + " FROM external_batches WHERE id='" + id + "'");
  }

  // The time matters: members whose expiry has been reached at now are left out.
  eb::Contents contents(const std::string& id, std::int64_t now) {
    auto held = on_db([&](db::Connection& c) { return eb::contents(c, id, now); });
    if (!held) throw std::runtime_error(held.error().message);
    return std::move(*held);
  }

  // A batch of two events, claimed by the summary worker.
  eb::Claimed claimed_batch() {
    // Real clock times are used because claim_batches is given the real clock below; the two
    // events lie just before it, a ahead of b.
    const std::int64_t now = tovu::domain::model::now_ms();
    const jobs::Job placeholder = collect(event("a", now - 2), now - 2);
    collect(event("b", now - 1), now - 1);
    // A fresh batch is not due for another five seconds; setting due_at to 0 makes it claimable
    // without waiting.
    sql("UPDATE external_batches SET due_at=0 WHERE id='" + placeholder.id + "'");
    auto claim = tovu::testing::await(db_.claim_batches(tovu::domain::model::now_ms()));
    // Covers both a failed call and an empty answer, so the dereference below has a value.
    if (!claim || !*claim) throw std::runtime_error("nothing claimed");
    return std::move(**claim);
  }

  // Batch id and claim are taken from the argument unchecked, so a test can hand in the same claim
  // twice and see the second one refused.
  Result<std::optional<jobs::Job>> settle(const eb::Claimed& claimed, bool summarize,
                                          decltype(eb::Settle::outcome) outcome,
                                          bool recovering = false) {
    eb::Settle request{claimed.batch_id, claimed.claim, source_.id, summarize, recovering,
                       std::move(outcome)};
    return tovu::testing::await(db_.settle_batch(std::move(request)));
  }
};

// Each event moves the due time to five seconds after itself, but not past 30 seconds after the
// first. The event at 10,000 gives 15,000; from 25,000 on it stays at 30,000.
TEST_F(BatchTest, DueTimeMovesWithEachEventButNotPastTheMaximumWait) {
  const jobs::Job first = collect(event("same", 0), 0);
  EXPECT_EQ(first.status, "buffered");
  EXPECT_EQ(first.ready_at, 5'000);
  // One event per second never leaves a gap of five seconds, so only the maximum wait can end this
  // batch.
  for (std::int64_t at = 1'000; at <= 29'000; at += 1'000) {
    const jobs::Job joined = collect(event("same", at), at);
    ASSERT_EQ(joined.id, first.id);
    EXPECT_EQ(joined.ready_at, std::min<std::int64_t>(at + 5'000, 30'000)) << at;
  }
  // The opening event and the 29 of the loop.
  EXPECT_EQ(batch(first.id, "request_count"), "30");
  // Past the maximum wait the next event opens a new batch.
  const jobs::Job next = collect(event("same", 30'000), 30'000);
  EXPECT_NE(next.id, first.id);
  EXPECT_EQ(batch(first.id, "state"), "ready");
  EXPECT_EQ(batch(first.id, "due_at"), "30000");
}

// Three arrivals of one content leave a single event row and a single member; only the counters go
// up. The count reaches the reader as a note added when the contents are read.
TEST_F(BatchTest, RepeatsAreCountedNotStored) {
  const jobs::Job first = collect(event("same", 10), 10);
  collect(event("same", 20), 20);
  collect(event("same", 30), 30);
  EXPECT_EQ(one("SELECT COUNT(*) FROM events"), "1");
  EXPECT_EQ(one("SELECT repetitions FROM external_batch_members"), "3");
  EXPECT_EQ(batch(first.id, "request_count"), "3");
  const eb::Contents held = contents(first.id, 40);
  ASSERT_EQ(held.events.size(), 1u);
  // The note says that the same message was received three times. It stands in the merged text and
  // in the body of the returned event.
  EXPECT_EQ(held.merged_text, "same\nbody\n（相同消息共收到3次）");
  EXPECT_EQ(held.events[0].body, "body\n（相同消息共收到3次）");
  EXPECT_EQ(held.events[0].source_kind, "webhook");
}

// Each case opens a batch at 0, prepares it, and sends one more event at 100. Either that event
// joins, or the batch closes and a new one takes the event.
TEST_F(BatchTest, ClosingRules) {
  struct Case {
    const char* name;
    std::function<void(BatchTest&, const jobs::Job&)> prepare;  // on the open batch
    // A plain function pointer, which is why the two shared lambdas below are converted with a
    // leading plus.
    jobs::EventRecord (*next)(BatchTest&);
    std::string closed_state;  // empty: the event joins
  };
  auto distinct = +[](BatchTest& t) { return t.event("distinct", 100); };
  auto repeated = +[](BatchTest& t) { return t.event("t0", 100); };
  // Counting starts at 1 because the batch already holds t0, so members(20) adds t1 to t19. They
  // arrive at 50, which puts the due time well past 100, so the timing does not close the batch.
  auto members = [](int count) {
    return [count](BatchTest& t, const jobs::Job&) {
      for (int i = 1; i < count; ++i) t.collect(t.event("t" + std::to_string(i), 50), 50);
    };
  };
  // The limit of 20 counts different contents, so a repeat still joins a full batch; the limit of
  // 100 counts requests, so there even a repeat closes it. The other rules use a repeat where
  // possible, to show that the rule itself closes the batch.
  const Case cases[] = {
      {"20 members take a repeat", members(20), repeated, ""},
      {"19 members take a 20th content", members(19), distinct, ""},
      {"20 members close for a 21st content", members(20), distinct, "ready"},
      {"100 requests",
       [](BatchTest& t, const jobs::Job& b) {
         // Sets the counter directly instead of sending a hundred events.
         t.sql("UPDATE external_batches SET request_count=100 WHERE id='" + b.id + "'");
       },
       repeated, "ready"},
      {"7001 characters",
       [](BatchTest& t, const jobs::Job&) {
         jobs::EventRecord big = t.event("long", 50);
         big.body = std::string(6'990, 'x');
         t.collect(big, 50);
       },
       distinct, "ready"},
      {"due already",
       [](BatchTest& t, const jobs::Job& b) {
         // Equal to the arrival time: a batch is due at its due time, not just after it.
         t.sql("UPDATE external_batches SET due_at=100 WHERE id='" + b.id + "'");
       },
       repeated, "ready"},
      {"policy changed",
       [](BatchTest& t, const jobs::Job& b) {
         // The copy stored in the batch is changed, not the source. Its policy now ends in 9 where
         // the current one ends in null, and that difference closes the batch.
         jobs::Source changed = t.source_;
         changed.config = json_of(R"({"debounce_enabled":true,"debounce_seconds":9})");
         t.sql("UPDATE external_batches SET source_json='" + changed.to_text() + "' WHERE id='" +
               b.id + "'");
       },
       repeated, "ready"},
      {"member expired",
       [](BatchTest& t, const jobs::Job& b) {
         // An expiry equal to the arrival time already counts as reached. The batch then ends as
         // expired instead of ready, so it is not offered for claiming.
         t.sql("UPDATE external_batch_members SET expires_at=100 WHERE batch_id='" + b.id + "'");
       },
       repeated, "expired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A batch left open by an earlier case would take this case's first event, so the tables are
    // emptied first.
    sql("DELETE FROM external_batches; DELETE FROM events;");
    const jobs::Job open = collect(event("t0", 0), 0);
    c.prepare(*this, open);
    const jobs::Job after = collect(c.next(*this), 100);
    if (c.closed_state.empty()) {
      EXPECT_EQ(after.id, open.id);
    } else {
      EXPECT_NE(after.id, open.id);
      EXPECT_EQ(batch(open.id, "state"), c.closed_state);
      // Closing moves the due time to the moment of closing, for ready and expired batches alike.
      EXPECT_EQ(batch(open.id, "due_at"), "100");
    }
  }
}

// One urgent event raises the whole batch, and a later normal one does not lower it. A filtered
// event gets a closed record of its own even while a batch of its source is open, so it neither
// joins that batch nor ends it.
TEST_F(BatchTest, UrgencyStaysAndFilteredEventsKeepToThemselves) {
  const jobs::Job open = collect(event("a", 0), 0);
  collect(event("b", 10, "urgent"), 10);
  collect(event("c", 20), 20);
  EXPECT_EQ(batch(open.id, "priority"), "urgent");

  const jobs::Job filtered = collect(event("d", 30), 30, std::nullopt, true);
  EXPECT_NE(filtered.id, open.id);
  EXPECT_EQ(filtered.status, "skipped");
  EXPECT_FALSE(filtered.wait_reason);
  EXPECT_EQ(batch(filtered.id, "state"), "filtered");
  EXPECT_EQ(batch(open.id, "state"), "collecting");
}

// The member keeps the smallest expiry seen: 50,000, then 40,000; the repeat without an expiry
// does not clear it, and 45,000 does not raise it.
TEST_F(BatchTest, RepeatsLowerTheMemberExpiry) {
  const jobs::Job open = collect(event("a", 0), 0, 50'000);
  collect(event("a", 10), 10, 40'000);
  collect(event("a", 20), 20);
  collect(event("a", 30), 30, 45'000);
  EXPECT_EQ(one("SELECT expires_at FROM external_batch_members"), "40000");
  auto expiry = on_db([&](db::Connection& c) { return eb::expires_at(c, open.id); });
  ASSERT_TRUE(expiry);
  EXPECT_EQ(*expiry, 40'000);
  // The placeholder is a copy from the first call and does not follow later repeats.
  EXPECT_EQ(open.expires_at, 50'000);
  // Expired members are left out of the contents.
  EXPECT_TRUE(contents(open.id, 40'000).events.empty());
}

// For a webhook_batch job the earlier of its own expiry and that of the members wins: with members
// at 40,000, an own 50,000 drops to 40,000 and an own 30,000 stays. Replays and other kinds are
// left as they are.
TEST_F(BatchTest, MergedJobsTakeTheEarliestMemberExpiry) {
  const jobs::Job open = collect(event("a", 0), 0, 40'000);
  struct Case {
    const char* name;
    std::string kind;
    std::optional<std::string> replay_of;
    std::optional<std::int64_t> own;
    std::optional<std::int64_t> after;
  } cases[] = {
      {"none of its own", "webhook_batch", {}, {}, 40'000},
      {"a later one", "webhook_batch", {}, 50'000, 40'000},
      {"an earlier one", "webhook_batch", {}, 30'000, 30'000},
      {"a replay", "webhook_batch", "x", 50'000, 50'000},
      {"another kind", "event", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The job carries the id of the batch, as apply_expiry is given nothing else to find the
    // members by. It changes the job in place.
    jobs::Job job = tovu::testing::make_job(open.id, source_.id, "pending_summary");
    job.kind = c.kind;
    job.replay_of = c.replay_of;
    job.expires_at = c.own;
    auto applied = on_db([&](db::Connection& conn) { return eb::apply_expiry(conn, job); });
    ASSERT_TRUE(applied);
    EXPECT_EQ(job.expires_at, c.after);
  }
}

// While a batch is still collecting there is no job row for its id, so job() answers with a
// placeholder made from the batch. An id that is neither gives an error.
TEST_F(BatchTest, JobReadsFallBackToThePlaceholder) {
  const jobs::Job open = collect(event("a", 0), 0);
  auto job = tovu::testing::await(db_.job(open.id));
  ASSERT_TRUE(job) << job.error().message;
  EXPECT_EQ(job->kind, "webhook_batch");
  EXPECT_EQ(job->title, "消息暂存中");
  EXPECT_EQ(job->source_name, source_.name);
  EXPECT_EQ(job->priority, "normal");
  auto missing = tovu::testing::await(db_.job("nothing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "任务不存在");
}

// A batch is normally claimed once due, but a changed source policy brings it forward. Whether to
// summarise then follows the source as it is now, not the copy taken when the batch was opened.
TEST_F(BatchTest, ClaimTakesDueBatchesAndPolicyChangesEarly) {
  const std::int64_t now = tovu::domain::model::now_ms();
  const jobs::Job open = collect(event("a", now), now);
  auto nothing = tovu::testing::await(db_.claim_batches(tovu::domain::model::now_ms()));
  ASSERT_TRUE(nothing) << nothing.error().message;
  // Nothing to claim is a success with an empty answer, not an error.
  EXPECT_FALSE(*nothing);

  jobs::Source changed = source_;
  // Changes the second value of the policy text, which is enough for the batch to count as due at
  // once.
  changed.summary_enabled = false;
  put_source(changed);
  auto claimed = tovu::testing::await(db_.claim_batches(tovu::domain::model::now_ms()));
  ASSERT_TRUE(claimed && *claimed);
  EXPECT_EQ((*claimed)->batch_id, open.id);
  EXPECT_FALSE((*claimed)->summarize);
  EXPECT_FALSE((*claimed)->recovering);
  EXPECT_EQ((*claimed)->contents.merged_text, "a\nbody");
  EXPECT_EQ(batch(open.id, "state"), "processing");
  // The claim is written to the row as well; settling with it works only while the row still holds
  // it.
  EXPECT_EQ(batch(open.id, "claim"), (*claimed)->claim);

  // This source is handed to collect but never put in the sources table, so the claim finds no
  // current source and cancels the batch instead of returning it.
  const jobs::Job orphan = collect(event("b", now), now, std::nullopt, false,
                                   make_source("gone", "webhook", R"({"debounce_enabled":true})"));
  sql("UPDATE external_batches SET due_at=0 WHERE id='" + orphan.id + "'");
  auto none = tovu::testing::await(db_.claim_batches(tovu::domain::model::now_ms()));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_EQ(batch(orphan.id, "state"), "cancelled");
}

// A summary is used only if it names all events of the claim, is not blank and is not too long.
// The merged job then takes over the id of the batch, so callers holding the placeholder's id find
// the job under it.
TEST_F(BatchTest, SettleWithACoveringSummaryQueuesTheMergedJob) {
  const eb::Claimed claimed = claimed_batch();
  EXPECT_TRUE(claimed.summarize);
  std::vector<std::string> ids;
  for (const auto& e : claimed.contents.events) ids.push_back(e.id);
  // 1200 characters is the longest text accepted; SettleNotes shows 1201 being turned down.
  auto merged = settle(claimed, true, eb::MergeSummary{std::string(1200, 's'), "en", ids});
  ASSERT_TRUE(merged) << merged.error().message;
  ASSERT_TRUE(*merged);
  const jobs::Job& job = **merged;
  EXPECT_EQ(job.id, claimed.batch_id);
  EXPECT_EQ(job.status, "queued");
  EXPECT_EQ(job.title, source_.name + " · 合并摘要");
  EXPECT_EQ(job.summary_mode, "ai");
  EXPECT_EQ(job.output_language, "en");
  EXPECT_EQ(job.original_text, "a\nbody\n\nb\nbody");
  EXPECT_EQ(job.event_ids, ids);
  EXPECT_FALSE(job.error);
  EXPECT_EQ(stored(job.id).status, "queued");
  EXPECT_EQ(batch(job.id, "state"), "done");
  // Settling clears the claim, which is what makes the second attempt below stale. It answers
  // empty, without an error and without a second job.
  EXPECT_EQ(batch(job.id, "claim"), "NULL");

  // The same claim again is stale.
  auto stale = settle(claimed, true, eb::MergeNotRun{});
  ASSERT_TRUE(stale);
  EXPECT_FALSE(*stale);
  // Cancelling a completed merged job does nothing.
  sql("UPDATE jobs SET data=json_set(data,'$.status','completed') WHERE id='" + job.id + "'");
  auto cancelled = tovu::testing::await(db_.cancel_job(job.id));
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(*cancelled);
}

// Whenever a summary cannot be used, the messages are kept: the merged job waits in
// pending_summary with an empty text, and the note says why. The note is stored as the error and
// also leads the original text.
TEST_F(BatchTest, SettleNotes) {
  const std::string not_covered = "AI整理未覆盖全部有效消息，未播报原文，等待重新整理";
  struct Case {
    const char* name;
    bool summarize;
    bool recovering;
    bool disable_summaries;
    bool disable_source;
    // A function instead of a value, because the event ids exist only after the case has claimed
    // its batch.
    std::function<decltype(eb::Settle::outcome)(const std::vector<std::string>&)> outcome;
    std::string note;
    std::optional<std::string> wait_reason;
  };
  // drop leaves out that many ids from the end; with two events, a drop of 1 makes a summary that
  // covers only the first.
  auto summary = [](std::string text, int drop) {
    return [text, drop](const std::vector<std::string>& ids) -> decltype(eb::Settle::outcome) {
      return eb::MergeSummary{text, "zh", std::vector<std::string>(ids.begin(), ids.end() - drop)};
    };
  };
  auto not_run = [](const std::vector<std::string>&) -> decltype(eb::Settle::outcome) {
    return eb::MergeNotRun{};
  };
  // In the last two cases the summary would be good enough by itself; the source changed between
  // claim and settling, and that alone rejects it. Only the disabled source also gives the job a
  // reason to wait.
  const Case cases[] = {
      {"one event not covered", true, false, false, false, summary("ok", 1), not_covered, {}},
      {"too long", true, false, false, false, summary(std::string(1201, 's'), 0), not_covered, {}},
      {"blank", true, false, false, false, summary(" \n", 0), not_covered, {}},
      {"failed", true, false, false, false,
       [](const std::vector<std::string>&) -> decltype(eb::Settle::outcome) {
         return eb::MergeFailed{"timeout"};
       },
       "AI整理失败，未播报原文，等待重新整理：timeout", {}},
      {"recovering", false, true, false, false, not_run, "上次合并处理中断，消息已保留，等待重新整理",
       {}},
      {"summaries turned off", true, false, true, false, summary("ok", 0),
       "来源设置已更改，未采用 AI 结果，未播报原文，等待重新整理", {}},
      {"source disabled", true, false, false, true, summary("ok", 0),
       "来源设置已更改，未采用 AI 结果，未播报原文，等待重新整理", "来源已停用，消息已保留"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM external_batches; DELETE FROM events; DELETE FROM jobs;");
    // Restores the source changed by the previous case, so that the claim is made under the
    // original settings.
    put_source(source_);
    const eb::Claimed claimed = claimed_batch();
    jobs::Source current = source_;
    current.summary_enabled = !c.disable_summaries;
    current.enabled = !c.disable_source;
    // Stored after the claim and before the settling, which is the gap these cases are about.
    put_source(current);
    std::vector<std::string> ids;
    for (const auto& e : claimed.contents.events) ids.push_back(e.id);
    auto merged = settle(claimed, c.summarize, c.outcome(ids), c.recovering);
    ASSERT_TRUE(merged) << merged.error().message;
    ASSERT_TRUE(*merged);
    EXPECT_EQ((*merged)->status, "pending_summary");
    EXPECT_EQ((*merged)->summary_mode, "pending");
    EXPECT_EQ((*merged)->title, source_.name + " · 等待整理");
    EXPECT_EQ((*merged)->text, "");
    EXPECT_EQ((*merged)->error, c.note);
    EXPECT_EQ((*merged)->original_text, c.note + "\n\na\nbody\n\nb\nbody");
    EXPECT_EQ((*merged)->wait_reason, c.wait_reason);
  }
}

// Settling checks expiry and source again, since both can change while a claim is being worked on.
// In either case it answers empty, ends the batch and creates no job.
TEST_F(BatchTest, SettleDropsExpiredBatchesAndThoseOfGoneSources) {
  eb::Claimed claimed = claimed_batch();
  sql("UPDATE external_batch_members SET expires_at=1 WHERE batch_id='" + claimed.batch_id + "'");
  auto expired = settle(claimed, true, eb::MergeNotRun{});
  ASSERT_TRUE(expired);
  EXPECT_FALSE(*expired);
  EXPECT_EQ(batch(claimed.batch_id, "state"), "expired");

  sql("DELETE FROM external_batches; DELETE FROM events;");
  // The first batch has ended as expired, so the second half needs a newly claimed one.
  claimed = claimed_batch();
  sql("DELETE FROM sources");
  auto gone = settle(claimed, true, eb::MergeNotRun{});
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);
  EXPECT_EQ(batch(claimed.batch_id, "state"), "cancelled");
  EXPECT_EQ(one("SELECT COUNT(*) FROM jobs"), "0");
}

// cancel_job takes the id of a batch or of a job. An id already cancelled answers false, while an
// unknown one is an error, so callers can tell the two apart.
TEST_F(BatchTest, CancelTakesPendingBatchesAndOpenJobs) {
  const std::int64_t now = tovu::domain::model::now_ms();
  const jobs::Job open = collect(event("a", now), now);
  auto cancelled = tovu::testing::await(db_.cancel_job(open.id));
  ASSERT_TRUE(cancelled) << cancelled.error().message;
  EXPECT_TRUE(*cancelled);
  EXPECT_EQ(batch(open.id, "state"), "cancelled");
  auto again = tovu::testing::await(db_.cancel_job(open.id));
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);

  jobs::Job pending = tovu::testing::make_job("j1", source_.id, "pending_summary");
  pending.wait_reason = "waiting";
  // Stands for a summary attempt under way. Cancelling has to clear the attempt and the wait
  // reason along with the status, as checked below.
  pending.summary_retry.attempt_id = "a1";
  pending.summary_retry.started_at = 5;
  put_job(pending);
  auto job_cancelled = tovu::testing::await(db_.cancel_job("j1"));
  ASSERT_TRUE(job_cancelled);
  EXPECT_TRUE(*job_cancelled);
  const jobs::Job after = stored("j1");
  EXPECT_EQ(after.status, "cancelled");
  EXPECT_FALSE(after.wait_reason);
  EXPECT_FALSE(after.summary_retry.attempt_id);
  EXPECT_FALSE(after.summary_retry.started_at);

  auto missing = tovu::testing::await(db_.cancel_job("nothing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Query returned no rows");
}

// Claim order, the recovering flag, the window of 200 open batches, and
// the rows whose source records do not read.
class BatchClaimTest : public BatchTest {
 public:
  // One open batch of its own source, with one member.
  std::string open_batch(const std::string& source_id, std::int64_t now) {
    // Each batch gets its own source, because events of one source would join the same open batch.
    jobs::Source source = make_source(source_id, "webhook", R"({"debounce_enabled":true})");
    put_source(source);
    jobs::EventRecord e = make_event("ev-" + source_id, source_id, now);
    return collect(e, now, std::nullopt, false, source).id;
  }
  // Writes the row directly, so a test can set states and times that would take long to reach
  // through collect.
  void set(const std::string& id, const std::string& assignments) {
    sql("UPDATE external_batches SET " + assignments + " WHERE id='" + id + "'");
  }
  // Errors throw, so an empty result means only that no batch could be claimed.
  std::optional<eb::Claimed> claim(std::int64_t now) {
    auto claimed = tovu::testing::await(db_.claim_batches(now));
    if (!claimed) throw std::runtime_error(claimed.error().message);
    return std::move(*claimed);
  }
};

// Due time decides first, then the first arrival: tie and early share now - 20, and first_at 4
// goes before 5; late follows at now - 10 although its first_at is the lowest. A ready batch is
// claimed even with a due time still ahead, but takes its place by that time.
TEST_F(BatchClaimTest, OneCallClaimsTheFirstDueBatchByDueThenFirstArrival) {
  const std::int64_t now = tovu::domain::model::now_ms();
  const std::string late = open_batch("s1", now);
  const std::string early = open_batch("s2", now);
  const std::string tie = open_batch("s3", now);
  const std::string future_ready = open_batch("s4", now);
  set(late, "due_at=" + std::to_string(now - 10) + ",first_at=1");
  set(early, "due_at=" + std::to_string(now - 20) + ",first_at=5");
  set(tie, "due_at=" + std::to_string(now - 20) + ",first_at=4");
  set(future_ready, "state='ready',due_at=" + std::to_string(now + 60'000));
  std::vector<std::string> order;
  // Four calls for four batches, since a call claims one at most.
  for (int i = 0; i < 4; ++i) {
    auto claimed = claim(now);
    ASSERT_TRUE(claimed) << i;
    order.push_back(claimed->batch_id);
  }
  EXPECT_EQ(order, (std::vector<std::string>{tie, early, late, future_ready}));
  EXPECT_FALSE(claim(now));
}

// One millisecond before its due time a batch stays collecting; at the due time itself it is
// claimed. A recovering batch does not wait for its due time, and it comes back with summarize off
// although its source has summaries on.
TEST_F(BatchClaimTest, TheDueEdgeAndARecoveringBatch) {
  const std::int64_t now = tovu::domain::model::now_ms();
  const std::string id = open_batch("s1", now);
  set(id, "due_at=" + std::to_string(now + 1));
  EXPECT_FALSE(claim(now));
  EXPECT_EQ(batch(id, "state"), "collecting");
  set(id, "due_at=" + std::to_string(now));
  ASSERT_TRUE(claim(now));

  const std::string recovering = open_batch("s2", now);
  set(recovering, "state='recovering',due_at=" + std::to_string(now + 60'000));
  auto claimed = claim(now);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->batch_id, recovering);
  EXPECT_TRUE(claimed->recovering);
  EXPECT_FALSE(claimed->summarize);
}

// The 200 collecting batches are due from now + 1000 to now + 1199, ahead of the ready one at now
// + 5000. They fill the window though none can be claimed, so the ready batch is not seen until
// one of them is done.
TEST_F(BatchClaimTest, OnlyTheFirstTwoHundredOpenBatchesAreLookedAt) {
  const std::int64_t now = tovu::domain::model::now_ms();
  for (int i = 0; i < 200; ++i) {
    const std::string id = open_batch("w" + std::to_string(i), now);
    set(id, "due_at=" + std::to_string(now + 1000 + i));  // still collecting
  }
  const std::string due = open_batch("last", now);
  set(due, "state='ready',due_at=" + std::to_string(now + 5000));
  EXPECT_FALSE(claim(now));
  // Ending one batch leaves 199 ahead, which brings the ready one into the window as number 200.
  sql("UPDATE external_batches SET state='done' WHERE source_id='w0'");
  auto claimed = claim(now);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->batch_id, due);
}

// Three batches show the two ways a source record can be unreadable, beside a healthy one. An
// unreadable current source leaves its batch waiting and lets the call go on to the next; an
// unreadable stored copy does not stop its own batch from being claimed.
TEST_F(BatchClaimTest, AnUnreadableSourceRecordHoldsOnlyItsOwnBatch) {
  const std::int64_t now = tovu::domain::model::now_ms();
  const std::string broken_current = open_batch("s1", now);
  const std::string broken_stored = open_batch("s2", now);
  const std::string healthy = open_batch("s3", now);
  set(broken_current, "state='ready',due_at=1");
  set(broken_stored, "source_json='{not json',due_at=" + std::to_string(now + 60'000) + ",first_at=2");
  set(healthy, "state='ready',due_at=" + std::to_string(now + 60'000) + ",first_at=3");
  // Changed only after the batches are set up. Its batch has the lowest due time, so each claim
  // meets it first and has to pass over it.
  sql("UPDATE sources SET data='[broken' WHERE id='s1'");

  tovu::testing::LogCapture logs;
  // A stored copy that does not read counts as a changed policy: due now.
  auto first = claim(now);
  ASSERT_TRUE(first);
  // It is still collecting and its due time lies ahead, so only the changed policy makes it
  // claimable. It goes before the healthy one by first_at 2 against 3, their due times being
  // equal.
  EXPECT_EQ(first->batch_id, broken_stored);
  auto second = claim(now);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->batch_id, healthy);
  EXPECT_FALSE(claim(now));
  // The batch of the unreadable source waits as it is, logged once.
  EXPECT_EQ(batch(broken_current, "state"), "ready");
  EXPECT_EQ(one("SELECT count(*) FROM external_batch_members WHERE batch_id='" + broken_current + "'"), "1");
  const auto lines = logs.lines();
  const auto marked = [&](const std::string& id, const std::string& category) {
    // The whole line is compared, so a change in the wording or the fields of the log entry shows
    // here.
    return std::count(lines.begin(), lines.end(),
                      "EXTERNAL_BATCH_SOURCE_UNREADABLE batch=\"" + id + "\" category=" + category);
  };
  // Three claims have passed over this batch by now, yet there is one line for it.
  EXPECT_EQ(marked(broken_current, "current_source"), 1);
  EXPECT_EQ(marked(broken_stored, "stored_source"), 1);

  // A failing statement still fails the whole call, and nothing is claimed.
  const std::string waiting = open_batch("s4", now);
  set(waiting, "state='ready'");
  // Without this table the members of a batch cannot be read. Unlike an unreadable source record,
  // that is an error of the whole call, and the batch must still be ready for a later one.
  sql("DROP TABLE external_batch_members");
  auto outage = tovu::testing::await(db_.claim_batches(now));
  EXPECT_FALSE(outage);
  EXPECT_EQ(batch(waiting, "state"), "ready");
}

}  // namespace
