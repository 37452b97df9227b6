// The start-up recovery of work a stop interrupted, on a real database
// seeded with jobs in every state it settles.
#include "storage/db/interrupted_work.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/playback/store_fixture.h"

namespace {

using tovu::domain::model::now_ms;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::make_job;
using tovu::testing::outcome;

using Rows = std::vector<std::string>;

// Jobs and batches are written in the states a stopped process leaves behind, a recovery call
// runs, and the rows are read back and compared. The first test seeds one job per case and runs
// the recovery twice, since a second run must find its own results settled. The others cover a row
// that cannot be read, rows with wide gaps between their row numbers, and claimed batches. New
// times are checked against clock readings taken around the call.
class InterruptedWork : public tovu::testing::StoreTest {};

Job job(const std::string& id, const std::string& kind, const std::string& status,
        const std::function<void(Job&)>& change = {}) {
  Job j = make_job(id, kind, status);
  if (change) change(j);
  return j;
}

TEST_F(InterruptedWork, SettlesEveryJobAStopLeftMidway) {
  const std::vector<Job> seeded = {
      job("reread", "event", "failed",
          [](Job& j) {
            // An error from before the re-read, which must still be there afterwards: the note on
            // the interrupted re-read goes to mail_reload_error instead.
            j.error = "earlier";
            j.summary_retry.mail_reload_id = "reload";
            j.summary_retry.mail_reload_started_at = 5;
          }),
      job("both", "event", "pending_summary",
          [](Job& j) {
            j.summary_retry.mail_reload_id = "reload";
            j.summary_retry.attempt_id = "attempt";
            j.summary_retry.started_at = 5;
          }),
      job("second-attempt", "event", "pending_summary",
          [](Job& j) {
            // With one attempt counted, the interrupted one is scheduled again; the next job has
            // three counted and ends as failed.
            j.summary_retry.attempts = 1;
            j.summary_retry.attempt_id = "attempt";
            j.summary_retry.started_at = 5;
          }),
      job("last-attempt", "event", "pending_summary",
          [](Job& j) {
            j.summary_retry.attempts = 3;
            j.summary_retry.attempt_id = "attempt";
            j.summary_retry.started_at = 5;
          }),
      job("legacy", "briefing", "pending_summary", [](Job& j) { j.error = "old failure"; }),
      job("legacy-reminder", "reminder", "pending_summary",
          [](Job& j) { j.error = "old failure"; }),
      job("reading", "event", "completed",
          [](Job& j) {
            j.content.reading.state = "pending";
            j.content.reading.token = "claim";
          }),
      job("paused", "event", "paused",
          [](Job& j) {
            j.wait_reason = "手动暂停";
            j.speech.parts = {{"One", "k1", false}};
          }),
      job("synthesizing", "event", "synthesizing"),
      job("queued", "event", "queued"),
  };
  for (const Job& j : seeded) put(j);
  // A step already stored for this job, which must outlive the change of its reading state to
  // failed.
  sql("INSERT INTO reading_steps VALUES('reading','key',0,'{}')");

  // The recovery takes its own time somewhere between these two readings, so a due time can be
  // checked as a range: 30,000 ms after started at the earliest, 30,000 ms after ended at the
  // latest.
  const std::int64_t started = now_ms();
  ASSERT_EQ(outcome(await(db().recover_interrupted_work())), "ok");
  const std::int64_t ended = now_ms();

  Job reread = stored("reread");
  EXPECT_EQ(reread.status, "failed");
  EXPECT_EQ(reread.wait_reason, "summary_needs_attention");
  EXPECT_EQ(reread.error, "earlier");
  EXPECT_EQ(reread.summary_retry.failure_kind, "mail_read");
  EXPECT_EQ(reread.summary_retry.mail_reload_error, "上次原文重读已中断，请重试");
  EXPECT_FALSE(reread.summary_retry.mail_reload_id);
  EXPECT_FALSE(reread.summary_retry.mail_reload_started_at);
  // Settling a re-read leaves the job's updated_at alone, while the paused job below gets a time
  // from this run.
  EXPECT_EQ(reread.updated_at, 1000);

  // A re-read wins over an attempt left running beside it.
  Job both = stored("both");
  EXPECT_EQ(both.status, "failed");
  EXPECT_EQ(both.summary_retry.failure_kind, "mail_read");
  EXPECT_EQ(both.summary_retry.attempt_id, "attempt");

  Job second = stored("second-attempt");
  EXPECT_EQ(second.status, "pending_summary");
  EXPECT_EQ(second.wait_reason, "summary_retry_scheduled");
  EXPECT_EQ(second.error, "Provider request timed out");
  EXPECT_EQ(second.summary_retry.failure_kind, "timeout");
  EXPECT_FALSE(second.summary_retry.attempt_id);
  EXPECT_GE(second.ready_at, started + 30'000);
  EXPECT_LE(second.ready_at, ended + 30'000);

  Job last = stored("last-attempt");
  EXPECT_EQ(last.status, "failed");
  EXPECT_EQ(last.wait_reason, "summary_retry_exhausted");

  Job legacy = stored("legacy");
  EXPECT_EQ(legacy.status, "failed");
  EXPECT_EQ(legacy.wait_reason, "summary_needs_attention");
  EXPECT_EQ(legacy.summary_retry.failure_kind, "legacy_failure");
  EXPECT_EQ(legacy.error, "old failure");
  // Index 5 is the legacy-reminder entry, so the order of the seeded list matters. An old failure
  // is settled for the briefing, but a reminder in the same state stays exactly as it was.
  EXPECT_EQ(stored("legacy-reminder"), seeded[5]);

  Job reading = stored("reading");
  EXPECT_EQ(reading.status, "completed");
  EXPECT_EQ(reading.content.reading.state, "failed");
  EXPECT_FALSE(reading.content.reading.token);
  EXPECT_EQ(reading.content.reading.error, "上次要点整理已中断，成功步骤已保留，可重试要点");
  EXPECT_EQ(value("SELECT COUNT(*) FROM reading_steps"), "1");

  Job paused = stored("paused");
  EXPECT_EQ(paused.status, "interrupted");
  EXPECT_EQ(paused.error, "上次语音片段已中断，已完成片段保留；请继续未完成片段");
  EXPECT_FALSE(paused.wait_reason);
  EXPECT_GE(paused.updated_at, started);
  Job synthesizing = stored("synthesizing");
  EXPECT_EQ(synthesizing.status, "interrupted");
  EXPECT_EQ(synthesizing.error, "应用上次退出时任务尚未完成，请手动重播");

  EXPECT_EQ(stored("queued"), seeded.back());

  // A second start finds nothing left to settle (but the attempt kept
  // beside a failed re-read, which it then takes for a timeout).
  const std::string settled = "SELECT group_concat(data,'|') FROM jobs WHERE id<>'both'";
  // One string holds the data of all the other jobs, so the comparison also covers fields that no
  // check above names.
  const std::string after = value(settled);
  ASSERT_EQ(outcome(await(db().recover_interrupted_work())), "ok");
  EXPECT_EQ(value(settled), after);
}

TEST_F(InterruptedWork, AnUnreadableJobEndsTheCallAndKeepsWhatWasWritten) {
  put(job("paused", "event", "paused"));
  // Written as raw SQL because put takes a whole Job, while this JSON holds only an id and a
  // status and cannot be read back as one.
  sql("INSERT INTO jobs "
      "VALUES('bad','src','playing',1,1,'{\"id\":\"bad\",\"status\":\"playing\"}')");
  put(job("reading", "event", "queued", [](Job& j) { j.content.reading.state = "pending"; }));
  EXPECT_NE(outcome(await(db().recover_interrupted_work())), "ok");
  // This job was stored after the unreadable row and is settled all the same, and the failed call
  // does not undo it.
  EXPECT_EQ(stored("reading").content.reading.state, "failed");
  EXPECT_EQ(stored("paused").status, "paused");
}

// A large history is read a window of rows at a time: jobs far apart in
// row order, and the last row itself, are all settled.
TEST_F(InterruptedWork, JobsFarApartInRowOrderAreAllSettled) {
  put(job("first", "event", "completed", [](Job& j) { j.content.reading.state = "pending"; }));
  put(job("middle", "event", "pending_summary", [](Job& j) {
    j.summary_retry.attempt_id = "attempt";
    j.summary_retry.started_at = 5;
  }));
  put(job("last", "event", "queued", [](Job& j) { j.content.reading.state = "pending"; }));
  // Moving the row numbers gives the spread of a long history with three rows: a window between
  // them can be empty, and taking an empty window for the end would lose the later jobs.
  sql("UPDATE jobs SET rowid=9000 WHERE id='middle'");
  // As the highest row number, this one also tests the upper bound, which the reading must
  // include.
  sql("UPDATE jobs SET rowid=20001 WHERE id='last'");
  ASSERT_EQ(outcome(await(db().recover_interrupted_work())), "ok");
  EXPECT_EQ(stored("first").content.reading.state, "failed");
  EXPECT_FALSE(stored("middle").summary_retry.attempt_id.has_value());
  EXPECT_EQ(stored("last").content.reading.state, "failed");
}

TEST_F(InterruptedWork, BatchesLeftClaimedAreDueAgain) {
  sql("INSERT INTO external_batches "
      "VALUES('claimed','src','processing',1,1,1,'token','{}','normal',1),"
      "('collecting','src','collecting',1,1,1,NULL,'{}','normal',1)");
  const std::int64_t started = now_ms();
  ASSERT_EQ(outcome(await(db().recover_batches())), "ok");
  // Joining NULL to text gives NULL in SQL, so a cleared claim is shown as a dash to keep the rest
  // of the row visible.
  EXPECT_EQ(
      rows("SELECT id||' '||state||' '||COALESCE(claim,'-') FROM external_batches ORDER BY id"),
      (Rows{"claimed recovering -", "collecting collecting -"}));
  EXPECT_GE(std::stoll(value("SELECT due_at FROM external_batches WHERE id='claimed'")), started);
  EXPECT_EQ(value("SELECT due_at FROM external_batches WHERE id='collecting'"), "1");
}

}  // namespace
