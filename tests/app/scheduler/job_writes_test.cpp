/*
 * Checks how a job's status, wait reason and error are rewritten when its wait changes, when it
 * fails and when its playback is interrupted, and which interruptions lead to a requeue. The store
 * tests share one row, `j1`, which `seed` writes with a known time before a call on it; the call
 * runs in a transaction and the row is then read back. A call may succeed and still leave status
 * and error alone, so the result, the fields and `updated_at` are checked apart. The last test
 * needs no store and passes flags and a session snapshot straight to the deciding function.
 */
#include "app/scheduler/job_writes.h"

#include <gtest/gtest.h>

#include "storage/db/jobs/store_fixture.h"

namespace tovu::app::scheduler {
namespace {

namespace db = storage::db;
using testing::jobs::Job;

class JobWritesTest : public testing::StoreTest {
 protected:
  JobWritesTest() { put_source(testing::make_source("s1", "webhook")); }

  // Writes `j1` anew each time, so one test can go through several starting states. `updated_at`
  // is 100, below the 500 to 700 the calls pass in for `j1`, so an untouched row can be told from
  // a stamped one.
  Job seed(std::string status, std::optional<std::string> wait_reason = std::nullopt,
           std::optional<std::string> error = std::nullopt, bool handled = false) {
    Job job = testing::make_job("j1", "s1", std::move(status));
    job.wait_reason = std::move(wait_reason);
    job.error = std::move(error);
    job.handled = handled;
    job.updated_at = 100;
    put_job(job);
    return job;
  }
  template <class F>
  auto in_transaction(F body) {
    return on_db([&](db::Connection& c) { return db::transaction(c, [&] { return body(c); }); });
  }
};

TEST_F(JobWritesTest, WaitReasonIsWrittenOnlyForWaitingJobsWhenItChanges) {
  struct Case {
    std::string status;
    std::optional<std::string> stored;
    std::optional<std::string> wanted;
    // Both the answer expected from the call and whether the row, its time included, may change.
    bool writes;
  };
  const std::vector<Case> cases = {
      {"queued", "held", "held", false},
      {"queued", std::nullopt, std::nullopt, false},
      {"paused", "held", std::nullopt, true},
      {"pending_summary", std::nullopt, "held", true},
      {"playing", std::nullopt, "held", false},
      {"failed", std::nullopt, "held", false},
  };
  // Two traces: "paused" with "held" and no wanted reason writes, so the reason is cleared and the
  // time goes from 100 to 500. "playing" with "held" wanted answers false and keeps both its empty
  // reason and 100.
  for (const Case& each : cases) {
    seed(each.status, each.stored);
    auto wrote = in_transaction([&](db::Connection& c) { return set_wait_reason_in(c, "j1", each.wanted, 500); });
    ASSERT_TRUE(wrote.has_value());
    EXPECT_EQ(*wrote, each.writes) << each.status;
    const Job after = stored("j1");
    EXPECT_EQ(after.updated_at, each.writes ? 500 : 100) << each.status;
    EXPECT_EQ(after.wait_reason, each.writes ? each.wanted : each.stored) << each.status;
  }
  auto missing = in_transaction([&](db::Connection& c) { return set_wait_reason_in(c, "gone", "x", 500); });
  EXPECT_EQ(missing.error().message, db::kJobMissing);
}

TEST_F(JobWritesTest, FailingEndsAWaitingJobButOnlyStampsAnEndedOne) {
  seed("queued", "held");
  ASSERT_TRUE(in_transaction([&](db::Connection& c) { return fail_job_in(c, "j1", "broke", 500); }));
  Job after = stored("j1");
  EXPECT_EQ(after.status, "failed");
  EXPECT_EQ(after.error, "broke");
  EXPECT_FALSE(after.wait_reason.has_value());

  // An ended job keeps its status, its old error and its wait reason. The call still succeeds, and
  // only the time moves, to 600.
  seed("completed", "kept", "old");
  ASSERT_TRUE(in_transaction([&](db::Connection& c) { return fail_job_in(c, "j1", "broke", 600); }));
  after = stored("j1");
  EXPECT_EQ(after.status, "completed");
  EXPECT_EQ(after.error, "old");
  EXPECT_EQ(after.wait_reason, "kept");
  EXPECT_EQ(after.updated_at, 600);
}

TEST_F(JobWritesTest, InterruptionRequeuesOrFailsButSparesEndedAndHandledJobs) {
  seed("playing", std::nullopt, "earlier");
  // With true the job is requeued: "lost" is not stored, the earlier error is dropped and the
  // fixed wait reason is set.
  ASSERT_TRUE(in_transaction([&](db::Connection& c) { return interrupt_job_in(c, "j1", true, "lost", 500); }));
  Job after = stored("j1");
  EXPECT_EQ(after.status, "queued");
  EXPECT_FALSE(after.error.has_value());
  EXPECT_EQ(after.wait_reason, std::string(kInterruptedWaitReason));

  seed("playing", "held");
  // With false the job fails: "lost" becomes its error and the wait reason goes.
  ASSERT_TRUE(in_transaction([&](db::Connection& c) { return interrupt_job_in(c, "j1", false, "lost", 500); }));
  after = stored("j1");
  EXPECT_EQ(after.status, "failed");
  EXPECT_EQ(after.error, "lost");
  EXPECT_FALSE(after.wait_reason.has_value());

  // One round has a cancelled job that is not handled, the other a playing job that is. Either
  // condition is enough to spare the job, though false would otherwise fail it, and the time is
  // still set to 700.
  for (const bool handled : {false, true}) {
    seed(handled ? "playing" : "cancelled", std::nullopt, std::nullopt, handled);
    ASSERT_TRUE(in_transaction([&](db::Connection& c) { return interrupt_job_in(c, "j1", false, "lost", 700); }));
    after = stored("j1");
    EXPECT_EQ(after.status, handled ? "playing" : "cancelled");
    EXPECT_FALSE(after.error.has_value());
    EXPECT_EQ(after.updated_at, 700);
  }
  auto missing = in_transaction([&](db::Connection& c) { return interrupt_job_in(c, "gone", true, "", 1); });
  EXPECT_EQ(missing.error().message, db::kJobMissing);
}

TEST(InterruptionRequeuesTest, UserAwayOrLockedOrUnknownLockRequeues) {
  const auto snapshot = [](std::string_view text) { return testing::json_of(text); };
  // Each of the three flags is enough by itself, even when the session is known to be unlocked.
  EXPECT_TRUE(interruption_requeues(true, false, false, snapshot(R"({"locked":false})")));
  EXPECT_TRUE(interruption_requeues(false, true, false, snapshot(R"({"locked":false})")));
  EXPECT_TRUE(interruption_requeues(false, false, true, snapshot(R"({"locked":false})")));
  EXPECT_TRUE(interruption_requeues(false, false, false, snapshot(R"({"locked":true})")));
  EXPECT_TRUE(interruption_requeues(false, false, false, snapshot(R"({})")));
  // A string is not a boolean, so the lock counts as unknown, just as when the field is absent,
  // and the job is requeued.
  EXPECT_TRUE(interruption_requeues(false, false, false, snapshot(R"({"locked":"no"})")));
  // The one way to get false: no flag set and `locked` present as a real false.
  EXPECT_FALSE(interruption_requeues(false, false, false, snapshot(R"({"locked":false})")));
}

}  // namespace
}  // namespace tovu::app::scheduler
