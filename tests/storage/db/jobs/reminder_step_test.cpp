/*
 * Runs the step that turns due reminder plans into queued jobs, and the edits that may come
 * between two steps, on a real database with the time passed in. A plan goes in as a row, the step
 * runs inside a transaction, and the tests read back the job, the occurrence and the plan's new
 * next time. State carries over from step to step: a job still waiting holds back the next one of
 * its plan, and the revision decides whether a user's edit still applies. The last test checks the
 * store's own step against the plain one over a long random sequence.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "domain/record/record.h"
#include "domain/reminders/plan.h"
#include "domain/reminders/records.h"
#include "storage/db/jobs/store_fixture.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/reminders.h"
#include "storage/db/store_stamp.h"

namespace tovu::testing {
namespace {

namespace db = storage::db;
namespace reminders = domain::reminders;

// 2026-01-01T00:00:00Z and a minute schedule starting there.
constexpr std::int64_t kStart = 1'767'225'600'000;

class ReminderStepTest : public StoreTest {
 protected:
  // The base class is fully constructed before this body runs, so the source can be stored here
  // already, ahead of every test body.
  ReminderStepTest() { put_source(make_source("src", "webhook")); }

  // Repeats every minute from kStart. The caller chooses next_at separately, so a plan can be put
  // anywhere on its schedule.
  reminders::Plan plan(const std::string& id, std::int64_t next_at) {
    reminders::Plan p;
    p.id = id;
    p.source_id = "src";
    p.input.key = id;
    p.input.title = "Stretch";
    p.input.text = "Stand up";
    p.input.schedule.kind = reminders::Schedule::Interval{"2026-01-01T00:00:00Z", 1};
    p.next_at = next_at;
    return p;
  }
  // Takes the record as raw text so that a test can store one that cannot be read. The text is
  // placed between single quotes and must not contain any itself.
  void put_plan_row(const std::string& id, const std::string& data) {
    sql("INSERT INTO reminder_plans(id,source_id,data) VALUES('" + id + "','src','" + data + "')");
  }
  void put_plan(const reminders::Plan& p) {
    put_plan_row(p.id, domain::record::to_text(p, reminders::plan_record()));
  }
  // The result is used without a check, so call it only for a plan whose row exists and can be
  // read.
  reminders::Plan stored_plan(const std::string& id) {
    return *domain::record::from_text(one("SELECT data FROM reminder_plans WHERE id='" + id + "'"),
                                      reminders::plan_record());
  }
  // Runs the step in a transaction of its own and gives the number of reminders made. It uses
  // EXPECT because ASSERT cannot leave a function that returns a value; after a failure the answer
  // is 0.
  std::size_t emit(std::int64_t now) {
    auto made = on_db([&](db::Connection& c) {
      return db::transaction(c, [&] { return db::reminders::emit_due_reminders(c, now); });
    });
    EXPECT_TRUE(made.has_value()) << made.error().message;
    return made.value_or(0);
  }
};

TEST_F(ReminderStepTest, DuePlanBecomesAQueuedReminderAndDoesNotPileUp) {
  put_plan(plan("p1", kStart));
  EXPECT_EQ(emit(kStart), 1u);
  EXPECT_EQ(one("SELECT COUNT(*) FROM jobs WHERE status='queued' AND json_extract(data,'$.kind')='reminder'"), "1");
  // Ordinals count from zero: the first occurrence is 0 while emitted becomes 1.
  EXPECT_EQ(one("SELECT ordinal || '/' || scheduled_at FROM reminder_occurrences"), "0/" + std::to_string(kStart));
  auto after = stored_plan("p1");
  EXPECT_EQ(after.emitted, 1u);
  EXPECT_EQ(after.next_at, kStart + 60'000);

  // The first occurrence still waits: the plan moves on without a job.
  EXPECT_EQ(emit(kStart + 60'000), 0u);
  EXPECT_EQ(one("SELECT COUNT(*) FROM jobs"), "1");
  EXPECT_EQ(stored_plan("p1").next_at, kStart + 120'000);
  EXPECT_EQ(stored_plan("p1").emitted, 1u);

  // Once it has been spoken, the next occurrence is made.
  sql("UPDATE jobs SET status='completed'");
  EXPECT_EQ(emit(kStart + 120'000), 1u);
  EXPECT_EQ(one("SELECT MAX(ordinal) FROM reminder_occurrences"), "1");
}

// The occurrence at kStart lies before the end, but the step runs at 60 seconds, 30 after the end,
// so it comes too late to be made. Clearing next_at keeps the plan from being due again.
TEST_F(ReminderStepTest, PlanPastItsEndDateStopsWithoutAJob) {
  auto p = plan("p1", kStart);
  p.input.end.until = "2026-01-01T00:00:30Z";
  put_plan(p);
  EXPECT_EQ(emit(kStart + 60'000), 0u);
  EXPECT_FALSE(stored_plan("p1").next_at.has_value());
  EXPECT_EQ(one("SELECT COUNT(*) FROM jobs"), "0");
}

// Three kinds of bad plan stand beside a good one: text that is not JSON, JSON without the needed
// fields, and a readable plan whose end date is no date. Only the last can be written back, and it
// is paused.
TEST_F(ReminderStepTest, BadPlansNeitherStopTheOthersNorComeBack) {
  put_plan_row("broken", "not json");
  put_plan_row("shape", R"({"id":"shape","next_at":1})");
  auto bad_end = plan("bad-end", kStart);
  bad_end.input.end.until = "someday";
  put_plan(bad_end);
  put_plan(plan("good", kStart));
  EXPECT_EQ(emit(kStart), 1u);
  EXPECT_TRUE(stored_plan("bad-end").paused);
  EXPECT_EQ(stored_plan("good").emitted, 1u);
  EXPECT_EQ(emit(kStart + 60'000), 0u);  // the good one's job still waits; the parked one is not due
  EXPECT_EQ(one("SELECT COUNT(*) FROM jobs"), "1");
}

TEST_F(ReminderStepTest, PlansOfADisabledSourceAreNotDue) {
  put_plan(plan("p1", kStart));
  sql("UPDATE sources SET data=json_set(data,'$.enabled',json('false'))");
  EXPECT_EQ(emit(kStart), 0u);
  EXPECT_EQ(stored_plan("p1").emitted, 0u);
}

// The emission and the deletion of a source change a plan without raising
// its revision, so an editor opened on the plan before still saves; the
// user's own edits raise it, saturating.
TEST_F(ReminderStepTest, OnlyTheUsersEditsRaiseTheRevision) {
  auto p = plan("p1", kStart);
  p.revision = 1;
  put_plan(p);
  EXPECT_EQ(emit(kStart), 1u);
  EXPECT_EQ(stored_plan("p1").revision, 1u);

  // Only the title changes; the schedule stays the same, which is why the next time can be kept.
  reminders::PlanInput edited = p.input;
  edited.title = "Walk";
  // The edit still names revision 1, although the step has moved the plan on since then; it is
  // accepted because that move left the revision alone.
  auto saved = await(db_.update_plan("p1", edited, 1, std::nullopt, kStart + 1, std::nullopt));
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(saved->revision, 2u);
  EXPECT_EQ(saved->next_at, kStart + 60'000);  // same timing: next_at kept
  EXPECT_EQ(stored_plan("p1"), *saved);
  auto paused = await(db_.plan_action("p1", "pause", std::nullopt, kStart + 2));
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->revision, 3u);
  // Pausing a plan that is already paused changes nothing, so the revision stays at 3.
  EXPECT_EQ(await(db_.plan_action("p1", "pause", std::nullopt, kStart + 3))->revision, 3u);

  auto maxed = stored_plan("p1");
  // One more would wrap to 0. The value also has to survive the trip through the record text
  // exactly, which it would not as a floating-point number.
  maxed.revision = UINT64_MAX;
  sql("UPDATE reminder_plans SET data='" + domain::record::to_text(maxed, reminders::plan_record()) + "'");
  auto resumed = await(db_.plan_action("p1", "resume", std::nullopt, kStart + 4));
  ASSERT_TRUE(resumed) << resumed.error().message;
  EXPECT_EQ(resumed->revision, UINT64_MAX);
  EXPECT_EQ(stored_plan("p1").revision, UINT64_MAX);
}

TEST_F(ReminderStepTest, DeletingTheSourceCancelsItsPlansAndKeepsTheirRevisions) {
  put_source(make_source("other", "webhook"));
  auto own = plan("own", kStart);
  own.revision = 4;
  put_plan(own);
  auto foreign = plan("foreign", kStart);
  foreign.source_id = "other";
  foreign.revision = 2;
  // Written out here because put_plan_row always enters 'src' in the source column.
  sql("INSERT INTO reminder_plans(id,source_id,data) VALUES('foreign','other','" +
      domain::record::to_text(foreign, reminders::plan_record()) + "')");
  ASSERT_TRUE(await(db_.delete_source("src")));
  const auto cancelled = stored_plan("own");
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_FALSE(cancelled.next_at.has_value());
  EXPECT_EQ(cancelled.revision, 4u);
  EXPECT_EQ(stored_plan("foreign"), foreign);
  // The edit names the current revision 4, so the refusal comes from the cancellation and not from
  // an outdated revision.
  auto edit = await(db_.update_plan("own", own.input, 4, std::nullopt, kStart, std::nullopt));
  ASSERT_FALSE(edit);
  EXPECT_EQ(edit.error().message, "已取消的计划不能编辑，请新建提醒");
}

// A batch sent again answers its plans as they now stand, in batch order;
// one whose plan row went missing fails with the no-rows message.
TEST_F(ReminderStepTest, AReplayedBatchReadsItsPlansAgain) {
  reminders::Batch batch;
  batch.version = 1;
  batch.batch_id = "b1";
  // The keys are not in alphabetical order, so an answer sorted by key would differ from one in
  // batch order.
  for (const char* key : {"z", "a"}) {
    reminders::PlanInput input = plan(key, kStart).input;
    input.schedule.kind = reminders::Schedule::Interval{"2030-01-01T00:00:00Z", 5};
    batch.plans.push_back(input);
  }
  auto made = await(db_.create_batch("src", batch, "f1", std::nullopt, kStart));
  ASSERT_TRUE(made) << made.error().message;
  ASSERT_EQ(made->size(), 2u);
  EXPECT_EQ((*made)[0].revision, 1u);
  // Changes the second plan between the two calls. The repeated batch must then show it cancelled
  // at revision 2, not as it was first answered.
  ASSERT_TRUE(await(db_.plan_action((*made)[1].id, "cancel", std::nullopt, kStart)));
  auto again = await(db_.create_batch("src", batch, "f1", std::nullopt, kStart));
  ASSERT_TRUE(again) << again.error().message;
  ASSERT_EQ(again->size(), 2u);
  EXPECT_EQ((*again)[0], (*made)[0]);
  EXPECT_EQ((*again)[1].id, (*made)[1].id);
  EXPECT_TRUE((*again)[1].cancelled);
  EXPECT_EQ((*again)[1].revision, 2u);
  sql("DELETE FROM reminder_plans WHERE id='" + (*made)[0].id + "'");
  auto lost = await(db_.create_batch("src", batch, "f1", std::nullopt, kStart));
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().message, "Query returned no rows");
}

// The delivery pass's step skips a store nobody wrote since it last found
// no plan due, until the earliest next time. Along a random walk of plan,
// source and job writes and clock moves, each answer is the plain step's:
// the plain step right after, at the same time, finds nothing to make or
// write.
TEST_F(ReminderStepTest, TheMarkedStepAnswersAsThePlainStepAlongARandomWalk) {
  // The seed is fixed and the numbers are used directly with a remainder, so the walk is the same
  // on each run and a failing step can be repeated.
  std::mt19937 random(64);
  std::int64_t now = kStart;
  const auto stamp = [&] {
    auto read = await(db::store_stamp(db_));
    if (!read) throw std::runtime_error(read.error().message);
    return *read;
  };
  int marked = 0;
  int made = 0;
  std::vector<std::string> plans;  // the walk's plans
  for (int step = 0; step < 300; ++step) {
    // Until there is a plan, "none" matches no row and the updates do nothing. Later the id may
    // belong to a plan already deleted, with the same effect.
    const std::string id = plans.empty() ? std::string("none") : plans[random() % plans.size()];
    switch (random() % 12) {
      case 0:
        plans.push_back("p" + std::to_string(step));
        // Due between 1,000 ms before now and 4,999 ms after it, so some plans are due at once and
        // others only after the clock moves. The cast comes before the subtraction because the
        // random number is unsigned and would wrap below zero.
        put_plan(plan(plans.back(), now + static_cast<std::int64_t>(random() % 6'000) - 1'000));
        break;
      case 1:
        sql("UPDATE reminder_plans SET data=json_set(data,'$.paused',json('" +
            std::string(random() % 2 ? "true" : "false") + "')) WHERE id='" + id + "'");
        break;
      case 2: sql("UPDATE reminder_plans SET data=json_set(data,'$.cancelled',json('true')) WHERE id='" + id + "'"); break;
      case 3: sql("DELETE FROM reminder_plans WHERE id='" + id + "'"); break;
      case 4:
        sql("UPDATE sources SET data=json_set(data,'$.enabled',json('" + std::string(random() % 2 ? "true" : "false") +
            "'))");
        break;
      case 5: sql("UPDATE jobs SET status='completed'"); break;
      case 6:
        // The same id may have been given a bad row before; that one goes first so the insert does
        // not meet it.
        sql("DELETE FROM reminder_plans WHERE id='bad-" + id + "'");
        // The row looks due, as it is active and its time is 1, but it lacks the rest of a plan
        // and cannot be read as one.
        put_plan_row("bad-" + id, R"({"next_at":1,"paused":false,"cancelled":false,"source_id":"src"})");
        break;
      default: break;  // the store as it was
    }
    // The clock moves on by 0 to 19,999 ms and never goes back.
    now += static_cast<std::int64_t>(random() % 20'000);
    const db::StoreStamp before = stamp();
    auto gated = await(db_.emit_due_reminders(now));
    ASSERT_TRUE(gated) << gated.error().message;
    // Taken between the two steps: compared with the stamp before, it tells whether the store's
    // step wrote anything, and compared with the one after, whether the plain step did.
    const db::StoreStamp after = stamp();
    made += *gated > 0;
    marked += *gated == 0 && before == after && db_.counts_cache()->quiet.reminders.lock_anyway()->has_value();
    db_.counts_cache()->quiet.reminders.lock_anyway()->reset();
    EXPECT_EQ(emit(now), 0u) << "step " << step;
    EXPECT_EQ(stamp(), after) << "step " << step;
    // After every 50 steps the bad rows are removed, so parts of the walk run without unreadable
    // plans.
    if (step % 50 == 49) sql("DELETE FROM reminder_plans WHERE id LIKE 'bad-%'");
  }
  // Keeps the walk from passing without having tested much: it must have had both many quiet steps
  // and a fair number that made a reminder.
  EXPECT_GT(marked, 50);
  EXPECT_GT(made, 10);
}

}  // namespace
}  // namespace tovu::testing
