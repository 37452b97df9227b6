/*
 * Drives the storage steps that claim a queued job, send it back for a summary, give it a playback
 * run, start it and cancel a replay. Each test puts jobs into the fixture's store, calls a step
 * through `step`, which wraps it in a transaction, and then reads the committed row back. Times
 * are small numbers handed in by the test, so readiness and `updated_at` can be compared exactly.
 * Refusals come in two kinds: a plain false for a job that cannot be claimed now, and an error
 * with a message for a job that is missing or has ended.
 */
#include "app/scheduler/delivery/storage_steps.h"

#include <gtest/gtest.h>

#include "storage/db/jobs/store_fixture.h"

namespace tovu::app::scheduler::delivery {
namespace {

namespace db = storage::db;
using testing::jobs::Job;

class StorageStepsTest : public testing::StoreTest {
 protected:
  StorageStepsTest() { put_source(testing::make_source("s1", "webhook")); }
  Job seed(std::string id, std::string status) {
    Job job = testing::make_job(std::move(id), "s1", std::move(status));
    job.text = "spoken text";
    // 1000 is the boundary the tests lean on: a call at 999 is too early and one at 1000 is due.
    // `updated_at` starts at 1, a time no test passes in, so a new stamp is visible.
    job.ready_at = 1000;
    job.updated_at = 1;
    return job;
  }
  // The body's result passes through both lambdas, so `*step(...)` is the step's own answer and
  // `step(...).error()` its failure.
  template <class F>
  auto step(F body) {
    return on_db([&](db::Connection& c) { return db::transaction(c, [&] { return body(c); }); });
  }
};

TEST_F(StorageStepsTest, ClaimTakesOnlyReadyQueuedJobsButAlwaysStamps) {
  Job job = seed("j1", "queued");
  job.error = "old";
  job.wait_reason = "held";
  job.delivery_mode = "caption";
  put_job(job);
  // At 999 the job is one short of its `ready_at`. The claim answers false without an error, so
  // the transaction still commits the new `updated_at`.
  EXPECT_FALSE(*step([&](db::Connection& c) { return claim_in(c, "j1", 999); }));
  EXPECT_EQ(stored("j1").status, "queued");
  EXPECT_EQ(stored("j1").updated_at, 999);
  EXPECT_TRUE(*step([&](db::Connection& c) { return claim_in(c, "j1", 1000); }));
  const Job after = stored("j1");
  EXPECT_EQ(after.status, "synthesizing");
  // A successful claim also drops what an earlier wait or failure left on the job.
  EXPECT_FALSE(after.error || after.wait_reason || after.delivery_mode);

  job = seed("j2", "queued");
  // Queued and long past `ready_at` (5000 against 1000), so `handled` alone is what refuses this
  // claim.
  job.handled = true;
  put_job(job);
  EXPECT_FALSE(*step([&](db::Connection& c) { return claim_in(c, "j2", 5000); }));
  EXPECT_EQ(step([&](db::Connection& c) { return claim_in(c, "gone", 5000); }).error().message, db::kJobMissing);
}

TEST_F(StorageStepsTest, SummaryRequeueKeepsTheAttemptCountUnlessTheLanguageChanged) {
  // The request is for "zh" in both rounds. A job already in "zh" keeps its 3 attempts; one in
  // "en" changes language and starts again from 0. The second round puts `j1` anew, so nothing
  // carries over from the first.
  for (const std::string language : {"zh", "en"}) {
    Job job = seed("j1", "queued");
    job.output_language = language;
    job.summary_retry.attempts = 3;
    job.summary_mode = "ai";
    job.original_text = "original";
    put_job(job);
    ASSERT_TRUE(step([&](db::Connection& c) { return requeue_summary_in(c, "j1", "zh", 7); }));
    const Job after = stored("j1");
    EXPECT_EQ(after.status, "pending_summary");
    EXPECT_EQ(after.text, "");
    EXPECT_EQ(after.original_text, "original");
    EXPECT_FALSE(after.summary_mode.has_value());
    EXPECT_EQ(after.wait_reason, std::string(kSummaryRequeueReason));
    EXPECT_EQ(after.summary_retry.attempts, language == "zh" ? 3u : 0u) << language;
  }
}

TEST_F(StorageStepsTest, PlaybackRunIsReusedWhileTheTextIsUnchanged) {
  put_job(seed("orig", "completed"));
  Job replay = seed("r1", "synthesizing");
  replay.replay_of = "orig";
  put_job(replay);
  ASSERT_TRUE(step([&](db::Connection& c) { return playback_run_in(c, "r1", 50); }));
  const std::string run = stored("r1").playback_run_id;
  ASSERT_FALSE(run.empty());
  // The run belongs to the job being replayed, with the replay as its executor.
  EXPECT_EQ(one("SELECT job_id || '/' || executor_id FROM playback_runs WHERE run_id='" + run + "'"), "orig/r1");
  ASSERT_TRUE(step([&](db::Connection& c) { return playback_run_in(c, "r1", 60); }));
  EXPECT_EQ(stored("r1").playback_run_id, run);
  EXPECT_EQ(one("SELECT COUNT(*) FROM playback_runs"), "1");

  // Starting from the stored job keeps the run id on it, so the text is the one thing that can
  // cause a new run.
  Job changed = stored("r1");
  changed.text = "another text";
  put_job(changed);
  ASSERT_TRUE(step([&](db::Connection& c) { return playback_run_in(c, "r1", 70); }));
  EXPECT_NE(stored("r1").playback_run_id, run);
  EXPECT_EQ(one("SELECT COUNT(*) FROM playback_runs"), "2");

  EXPECT_EQ(step([&](db::Connection& c) { return playback_run_in(c, "orig", 80); }).error().message,
            "播放任务已结束");
}

// A start plans the job's speech, starts its run and claims it in one
// read and one write of the job; a job not ready yet is planned and run,
// not claimed, and an ended one is not started.
TEST_F(StorageStepsTest, AStartPlansRunsAndClaimsInOneStep) {
  put_job(seed("j1", "queued"));
  const auto start = [&](const char* id, std::int64_t now) {
    return step([&](db::Connection& c) {
      return start_in(c, id, "scope", {{"spoken text", "part-key", false}}, 0, std::nullopt, now);
    });
  };
  auto started = start("j1", 1000);
  ASSERT_TRUE(started) << started.error().message;
  EXPECT_TRUE(started->claimed);
  ASSERT_EQ(started->progress.parts.size(), 1u);
  EXPECT_EQ(started->progress.parts[0].key, "part-key");
  const Job after = stored("j1");
  EXPECT_EQ(after.status, "synthesizing");
  EXPECT_EQ(after.speech.key, "scope");
  EXPECT_EQ(after.updated_at, 1000);
  EXPECT_EQ(one("SELECT job_id || '/' || executor_id FROM playback_runs WHERE run_id='" + after.playback_run_id + "'"),
            "j1/j1");

  put_job(seed("j2", "queued"));
  // One short of `ready_at` 1000, so the claim is refused while the plan and the run stay.
  started = start("j2", 999);
  ASSERT_TRUE(started);
  EXPECT_FALSE(started->claimed);
  EXPECT_EQ(stored("j2").status, "queued");
  EXPECT_FALSE(stored("j2").playback_run_id.empty());

  put_job(seed("j3", "completed"));
  EXPECT_EQ(start("j3", 1000).error().message, "播放任务已结束");
}

TEST_F(StorageStepsTest, ReplayCancelDeletesTheReplay) {
  put_job(seed("r1", "queued"));
  ASSERT_TRUE(step([&](db::Connection& c) { return cancel_replay_in(c, "r1", 9); }));
  const Job after = stored("r1");
  EXPECT_EQ(after.status, "cancelled");
  // Deletion is a flag: the row can still be read, with its cancelled status beside it.
  EXPECT_TRUE(after.deleted);
  EXPECT_EQ(after.updated_at, 9);
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
