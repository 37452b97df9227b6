#include <gtest/gtest.h>

#include "domain/record/record.h"
#include "domain/reminders/plan.h"
#include "domain/reminders/records.h"
#include "storage/db/jobs/store_fixture.h"
#include "storage/db/reminders.h"

namespace tovu::testing {
namespace {

namespace db = storage::db;
namespace reminders = domain::reminders;

// 2026-01-01T00:00:00Z and a minute schedule starting there.
constexpr std::int64_t kStart = 1'767'225'600'000;

class ReminderStepTest : public StoreTest {
 protected:
  ReminderStepTest() { put_source(make_source("src", "webhook")); }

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
  void put_plan_row(const std::string& id, const std::string& data) {
    sql("INSERT INTO reminder_plans(id,source_id,data) VALUES('" + id + "','src','" + data + "')");
  }
  void put_plan(const reminders::Plan& p) {
    put_plan_row(p.id, domain::record::to_text(p, reminders::plan_record()));
  }
  reminders::Plan stored_plan(const std::string& id) {
    return *domain::record::from_text(one("SELECT data FROM reminder_plans WHERE id='" + id + "'"),
                                      reminders::plan_record());
  }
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

TEST_F(ReminderStepTest, PlanPastItsEndDateStopsWithoutAJob) {
  auto p = plan("p1", kStart);
  p.input.end.until = "2026-01-01T00:00:30Z";
  put_plan(p);
  EXPECT_EQ(emit(kStart + 60'000), 0u);
  EXPECT_FALSE(stored_plan("p1").next_at.has_value());
  EXPECT_EQ(one("SELECT COUNT(*) FROM jobs"), "0");
}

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

}  // namespace
}  // namespace tovu::testing
