// The job store's reads and its one-job edit on a real database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/record/record.h"
#include "domain/reminders/records.h"
#include "storage/db/jobs_store.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
namespace reminders = tovu::domain::reminders;
using tovu::testing::await;
using tovu::testing::make_event;
using tovu::testing::make_job;
using tovu::testing::make_source;
using tovu::testing::StoreTest;

// Pads to two digits, so 3 gives r03 and 24 gives r24; up to 99 the ids sort as text in their
// numeric order.
std::string fmt_id(int i) { return (i < 10 ? "r0" : "r") + std::to_string(i); }

// The source "src" is stored before each test, because the jobs, events and plans below name it
// and some reads take values from it, such as the kind of an event or whether the source is
// enabled.
class JobsStoreTest : public StoreTest {
 public:
  void SetUp() override { put_source(make_source("src", "webhook")); }

  // Writes a plan row directly, past the store's own checks, so a test can set any state. The id
  // and the source id stand both in columns and inside the record text. A next_at of nullopt is a
  // plan with nothing left to come. The ASSERT at the end leaves only this helper, not the test
  // that called it.
  void put_plan(const std::string& id, std::optional<std::int64_t> next_at, bool paused = false,
                bool cancelled = false) {
    reminders::Plan plan;
    plan.id = id;
    plan.source_id = "src";
    plan.input.key = id;
    plan.input.title = "t";
    plan.input.text = "x";
    // The schedule is only there to make the record complete; next_at is whatever the test passes,
    // such as 30, and is not worked out from this date.
    plan.input.schedule.kind = reminders::Schedule::Once{"2030-01-01T00:00:00Z"};
    plan.next_at = next_at;
    plan.paused = paused;
    plan.cancelled = cancelled;
    const std::string data = tovu::domain::record::to_text(plan, reminders::plan_record());
    auto done = on_db([&](db::Connection& c) {
      return db::execute(c, "INSERT INTO reminder_plans(id,source_id,data) VALUES(?1,'src',?2)",
                         {id, data});
    });
    ASSERT_TRUE(done) << done.error().message;
  }

  // Turns a failed result into an exception, which gtest reports as a failure of the running test.
  // An ASSERT cannot be used here, since it returns without a value and this helper has to hand
  // one back.
  template <class T>
  T ok(tovu::Result<T> result) {
    if (!result) throw std::runtime_error(result.error().message);
    return std::move(*result);
  }
};

// Four completed jobs differ in one respect each: an audio job with a run, a subtitle-only job, a
// replay, and a job that names no run. Only the first may show a delivery time.
TEST_F(JobsStoreTest, CompletedJobsGetTheDeliveryTimeOfTheirRun) {
  jobs::Job done = make_job("done", "src", "completed");
  done.playback_run_id = "run-1";
  put_job(done);
  sql("INSERT INTO playback_runs VALUES('run-1','done','done','k',10,777,NULL)");
  jobs::Job subtitle = done;
  subtitle.id = "subtitle";
  subtitle.delivery_mode = "subtitle_only";
  put_job(subtitle);
  sql("INSERT INTO playback_runs VALUES('run-s','subtitle','subtitle','k',10,777,NULL)");
  jobs::Job replay = done;
  replay.id = "replay";
  replay.replay_of = "done";
  put_job(replay);
  sql("INSERT INTO playback_runs VALUES('run-r','done','replay','k',10,888,NULL)");
  jobs::Job unrun = done;
  unrun.id = "unrun";
  // The copy brought the run id of "done" with it; it is cleared so that this job names no run at
  // all.
  unrun.playback_run_id.clear();
  put_job(unrun);

  // The store's read gives 777, the time in the run row, while stored() on the same job still has
  // no delivery time. So the value is filled in while reading and is not written into the job.
  const jobs::Job read = ok(await(db_.job("done")));
  EXPECT_EQ(read.delivered_at, 777);
  EXPECT_EQ(read.delivery_mode, "audio");
  EXPECT_FALSE(stored("done").delivered_at);
  EXPECT_FALSE(ok(await(db_.job("subtitle"))).delivered_at);
  EXPECT_FALSE(ok(await(db_.job("replay"))).delivered_at);
  EXPECT_FALSE(ok(await(db_.job("unrun"))).delivered_at);
}

// The edit is handed to update_job as a function. When it refuses, its message comes back as the
// error and the stored job must equal the one put in, field for field.
TEST_F(JobsStoreTest, PlaybackStartEditAcceptsOnlyPausedOrSynthesizingJobs) {
  // "paused" appears twice, with and without handled, to show that a fitting status is not enough
  // by itself.
  struct Case {
    std::string status;
    bool handled;
    bool starts;
  } cases[] = {
      {"paused", false, true},      {"synthesizing", false, true}, {"paused", true, false},
      {"playing", false, false},    {"queued", false, false},      {"completed", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status + (c.handled ? " handled" : ""));
    jobs::Job job = make_job("j", "src", c.status);
    job.handled = c.handled;
    // Both values are set so that the edit leaves a trace: the wait reason has to disappear, and 5
    // lies far below any current clock time, so a larger updated_at proves that the edit stamped
    // the job.
    job.wait_reason = "held";
    job.updated_at = 5;
    // Each round puts the same id "j" again, so the row of the round before is replaced and the
    // cases do not affect one another.
    put_job(job);
    auto started = await(db_.update_job("j", db::jobs_store::start_playback));
    const jobs::Job after = stored("j");
    if (c.starts) {
      ASSERT_TRUE(started) << started.error().message;
      EXPECT_EQ(after.status, "playing");
      EXPECT_FALSE(after.wait_reason);
      EXPECT_GT(after.updated_at, 5);
      // The status is also a column of its own that queries filter on, so it has to follow the
      // edited job.
      EXPECT_EQ(one("SELECT status FROM jobs WHERE id='j'"), "playing");
    } else {
      ASSERT_FALSE(started);
      EXPECT_EQ(started.error().message, "播放任务已改变");
      EXPECT_EQ(after, job);
    }
  }
  auto missing = await(db_.update_job("nothing", db::jobs_store::start_playback));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "任务不存在");
}

// Both queued and pending_summary jobs are read, in order of created_at: 10 before 20. The member,
// at 5, is the oldest and would come first if briefing members were not left out.
TEST_F(JobsStoreTest, PendingSummaryJobsOldestFirstWithoutBriefingMembers) {
  jobs::Job later = make_job("later", "src", "queued");
  later.created_at = 20;
  jobs::Job older = make_job("older", "src", "pending_summary");
  older.created_at = 10;
  jobs::Job member = make_job("member", "src", "pending_summary");
  member.created_at = 5;
  jobs::Job briefing = make_job("briefing", "src", "completed");
  jobs::Job finished = make_job("finished", "src", "completed");
  for (const auto& j : {later, older, member, briefing, finished}) put_job(j);
  sql("INSERT INTO briefing_members VALUES('briefing','member','e',0)");
  std::vector<std::string> ids;
  for (const jobs::Job& j : ok(await(db_.pending_summary_jobs()))) ids.push_back(j.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"older", "later"}));
}

// What the delivery pass reads of the pending jobs: the queued ones and the
// replays waiting for a summary, oldest first, briefing members left out;
// a job waiting for its summary that replays nothing is not read.
TEST_F(JobsStoreTest, DeliveryCandidatesAreTheQueuedJobsAndTheReplays) {
  jobs::Job queued = make_job("queued", "src", "queued");
  queued.created_at = 30;
  // At 10 it is older than both expected jobs, so it would stand first in the list if it were
  // read.
  jobs::Job waiting = make_job("waiting", "src", "pending_summary");
  waiting.created_at = 10;
  jobs::Job replay = make_job("replay", "local-ui", "pending_summary");
  replay.created_at = 20;
  replay.replay_of = "waiting";
  jobs::Job member = make_job("member", "src", "queued");
  member.created_at = 5;
  // A replay that is already completed: replaying something does not make a job a candidate
  // without a pending status.
  jobs::Job played = make_job("played", "local-ui", "completed");
  played.replay_of = "waiting";
  jobs::Job briefing = make_job("briefing", "src", "completed");
  for (const auto& j : {queued, waiting, replay, member, played, briefing}) put_job(j);
  sql("INSERT INTO briefing_members VALUES('briefing','member','e',0)");
  std::vector<std::string> ids;
  for (const jobs::Job& j : ok(await(db_.delivery_candidates()))) ids.push_back(j.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"replay", "queued"}));
}

// The job lists e1, e2, e3, but e2 has no row and is passed over without an error. The rest come
// by event time, e3 at 100 before e1 at 300, not in the order of the job's list. The emptied kind
// of e1 comes back as "webhook", the kind of its source.
TEST_F(JobsStoreTest, VisibleEventsSkipMissingRowsAndFollowTheirTimes) {
  jobs::EventRecord first = make_event("e1", "src", 300);
  first.source_kind.clear();  // an older record
  put_event(first);
  put_event(make_event("e3", "src", 100));
  jobs::Job job = make_job("j", "src", "queued");
  job.event_ids = {"e1", "e2", "e3"};
  std::vector<std::string> ids;
  std::vector<std::string> kinds;
  for (const auto& e : ok(await(db_.visible_event(job)))) {
    ids.push_back(e.id);
    kinds.push_back(e.source_kind);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"e3", "e1"}));
  EXPECT_EQ(kinds, (std::vector<std::string>{"webhook", "webhook"}));
}

// One offset serves two lists, the waiting reminders and the plans, each with its own total. The
// 25 reminders count, but not the handled or the skipped one; the paused plan counts, but not the
// cancelled one or the one without a next time.
TEST_F(JobsStoreTest, ReminderPagesShareOneOffset) {
  for (int i = 0; i < 25; ++i) {
    jobs::Job reminder = make_job(fmt_id(i), "src", "queued");
    reminder.kind = "reminder";
    // Ready times run against the ids: r00 is ready at 1000 and r24 at 976, so an order by id
    // would not pass for an order by time.
    reminder.ready_at = 1'000 - i;
    put_job(reminder);
  }
  jobs::Job handled = make_job("handled", "src", "queued");
  handled.kind = "reminder";
  handled.handled = true;
  put_job(handled);
  jobs::Job skipped = make_job("skipped", "src", "skipped");
  skipped.kind = "reminder";
  put_job(skipped);
  put_plan("p1", 30);
  put_plan("p2", 10, true);
  put_plan("p3", 20);
  put_plan("cancelled", 5, false, true);
  put_plan("finished", std::nullopt);

  const auto first = ok(await(db_.reminder_page(20, 0, true)));
  EXPECT_EQ(first.items.size(), 20u);
  EXPECT_EQ(first.items.front().id, fmt_id(24));  // earliest ready_at first
  EXPECT_EQ(first.total, 25);
  EXPECT_EQ(first.plan_total, 3);
  ASSERT_EQ(first.plans.size(), 3u);
  // Plans come by next_at: p2 at 10, p3 at 20, p1 at 30.
  EXPECT_EQ(first.plans[0].id, "p2");
  EXPECT_EQ(first.plans[2].id, "p1");
  EXPECT_EQ(first.next, 20u);

  // The offset of 20 is past the three plans, so none are listed, and 20 + 20 is past the 25
  // reminders, so no next page is offered.
  const auto second = ok(await(db_.reminder_page(20, 20, true)));
  EXPECT_EQ(second.items.size(), 5u);
  EXPECT_TRUE(second.plans.empty());
  EXPECT_FALSE(second.next);

  const auto no_plans = ok(await(db_.reminder_page(2, 22, false)));
  EXPECT_EQ(no_plans.plan_total, 0);
  EXPECT_TRUE(no_plans.plans.empty());
  // 22 + 2 = 24 is still below 25, so one reminder is left for another page.
  EXPECT_EQ(no_plans.next, 24u);

  // An offset near the top of the range does not wrap around.
  const auto far = ok(await(db_.reminder_page(20, 4'294'967'290u, true)));
  EXPECT_TRUE(far.items.empty());
  // The next offset would be 4,294,967,310. Cut to 32 bits that is 14, which is below the total of
  // 25 and would offer a page again.
  EXPECT_FALSE(far.next);
}

TEST_F(JobsStoreTest, WakeUpStatements) {
  // Reads both times in one visit to the database and passes on the first error. An empty optional
  // means there is nothing to wake up for.
  auto times = [&]() {
    return on_db([](db::Connection& c) -> tovu::Result<std::pair<std::optional<std::int64_t>,
                                                                 std::optional<std::int64_t>>> {
      auto ready = db::jobs_store::next_ready_at(c);
      if (!ready) return tovu::fail(ready.error());
      auto reminder = db::jobs_store::next_reminder_at(c);
      if (!reminder) return tovu::fail(reminder.error());
      return std::pair(*ready, *reminder);
    });
  };
  auto empty = ok(times());
  EXPECT_FALSE(empty.first);
  EXPECT_FALSE(empty.second);

  // The deleted job at 100 and the one still waiting for its summary at 50 are both earlier than
  // the queued one at 500, yet only the queued one may set the time. The plans work alike: the
  // paused one at 10 gives way to the active one at 40.
  jobs::Job queued = make_job("q", "src", "queued");
  queued.ready_at = 500;
  jobs::Job early_deleted = make_job("d", "src", "queued");
  early_deleted.ready_at = 100;
  early_deleted.deleted = true;
  jobs::Job early_pending = make_job("p", "src", "pending_summary");
  early_pending.ready_at = 50;
  for (const auto& j : {queued, early_deleted, early_pending}) put_job(j);
  put_plan("paused", 10, true);
  put_plan("active", 40);
  auto woken = ok(times());
  EXPECT_EQ(woken.first, 500);
  EXPECT_EQ(woken.second, 40);

  // A plan whose source is disabled is never due, so it wakes nothing.
  sql("UPDATE sources SET data=json_set(data,'$.enabled',json('false')) WHERE id='src'");
  EXPECT_FALSE(ok(times()).second);
}

// The two jobs left out fail one condition each: "done" has the right source but is completed,
// "other" is queued but belongs to another source.
TEST_F(JobsStoreTest, ActiveJobsOfASource) {
  put_job(make_job("open", "src", "queued"));
  put_job(make_job("done", "src", "completed"));
  put_job(make_job("other", "elsewhere", "queued"));
  auto active = on_db([](db::Connection& c) { return db::jobs_store::active_jobs_of_source(c, "src"); });
  ASSERT_TRUE(active);
  ASSERT_EQ(active->size(), 1u);
  EXPECT_EQ(active->front().id, "open");
}

}  // namespace
