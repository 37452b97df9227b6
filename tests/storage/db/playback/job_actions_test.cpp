// The job actions of playback control on a real database: every edit and
// its guard, marking jobs handled, and the retry of a job.
#include "storage/db/job_actions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/playback/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace job_actions = tovu::storage::db::job_actions;
using tovu::domain::model::now_ms;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::make_job;
using tovu::testing::outcome;
using tovu::testing::sql_literal;

using Rows = std::vector<std::string>;

// Jobs are stored, changed through a call on the database and read back. For edits and retries the
// whole job is compared with an expected one, so a field changed by mistake shows up too. Both are
// driven by tables of cases that share the id job, each case replacing the row of the one before.
// Edits take their own time, which is checked as a range, whereas a retry is given its time and is
// checked exactly. Further fixtures add events and agent activity for handled jobs, and batches
// with an expiry for retries.
class JobActions : public tovu::testing::StoreTest {};

Job with(Job job, const std::function<void(Job&)>& change) {
  change(job);
  return job;
}

// Carries an error, a run id and speech progress, because the snooze case must clear all three,
// while the cancel case must leave them in place.
Job reminder(const std::string& status) {
  Job job = make_job("job", "reminder", status);
  job.error = "late";
  job.playback_run_id = "run";
  job.speech.parts = {{"Hi", "k", false}};
  job.speech.next = 1;
  return job;
}

const Job kQueued = make_job("job", "event", "queued");
const std::string kLocked = "锁屏或休眠中断，恢复后从头播报";

// Each edit on a job its guard lets through, and on one it does not: a
// refusal writes nothing; a failed guard changes only updated_at. A job due
// "now" is due at a time taken during the call.
TEST_F(JobActions, EveryEditChecksItsGuardOnTheStoredJob) {
  using Change = std::function<void(Job&, std::int64_t)>;
  // An empty body and not a null function, since the loop takes null for a refusal and would then
  // expect updated_at to stay the same too.
  const Change unchanged = [](Job&, std::int64_t) {};
  const struct {
    const char* name;
    Job before;
    // A function that makes the edit, so that it is made inside the loop after started is read; a
    // time taken while making it then still falls within the range checked.
    std::function<job_actions::JobEdit()> edit;
    std::string answer;
    Change after;  // null: refused, nothing written
  } cases[] = {
      {"skip a finished job", make_job("job", "event", "completed"),
       [] { return job_actions::mark_status("skipped"); }, "ok",
       [](Job& j, std::int64_t) { j.status = "skipped"; }},
      {"stop drops the wait reason", with(kQueued, [](Job& j) { j.wait_reason = "w"; }),
       [] { return job_actions::mark_status("interrupted"); }, "ok",
       [](Job& j, std::int64_t) {
         j.status = "interrupted";
         j.wait_reason.reset();
       }},
      {"cancel a completed reminder", reminder("completed"),
       [] { return job_actions::cancel_reminder(); }, "ok",
       [](Job& j, std::int64_t) { j.status = "cancelled"; }},
      {"cancel a cancelled reminder again", reminder("cancelled"),
       [] { return job_actions::cancel_reminder(); }, "ok", unchanged},
      {"open status on a prepared job", kQueued,
       [] { return job_actions::mark_open_status("skipped"); }, "ok",
       [](Job& j, std::int64_t) { j.status = "skipped"; }},
      {"open status on a final job", make_job("job", "event", "expired"),
       [] { return job_actions::mark_open_status("skipped"); }, "ok", unchanged},
      {"open status on a handled job", with(kQueued, [](Job& j) { j.handled = true; }),
       [] { return job_actions::mark_open_status("interrupted"); }, "ok", unchanged},
      {"open status on a deleted job", with(kQueued, [](Job& j) { j.deleted = true; }),
       [] { return job_actions::mark_open_status("interrupted"); }, "ok", unchanged},
      {"pause the playing job whatever it is", make_job("job", "event", "completed"),
       [] { return job_actions::pause_playing(); }, "ok",
       [](Job& j, std::int64_t) {
         // The job was completed and is paused all the same: this edit does not look at the
         // status, unlike pause_prepared, which leaves a skipped job as it is.
         j.status = "paused";
         j.wait_reason = "手动暂停";
       }},
      {"pause the prepared job", kQueued, [] { return job_actions::pause_prepared(); }, "ok",
       [](Job& j, std::int64_t) {
         j.status = "paused";
         j.wait_reason = "手动暂停";
       }},
      {"pause a prepared job that ended", make_job("job", "event", "skipped"),
       [] { return job_actions::pause_prepared(); }, "ok", unchanged},
      {"resume a paused job",
       with(make_job("job", "event", "paused"), [](Job& j) { j.wait_reason = "手动暂停"; }),
       [] { return job_actions::resume_paused(); }, "ok",
       [](Job& j, std::int64_t now) {
         j.status = "queued";
         j.wait_reason.reset();
         j.ready_at = now;
       }},
      {"resume a handled paused job",
       with(make_job("job", "event", "paused"), [](Job& j) { j.handled = true; }),
       [] { return job_actions::resume_paused(); }, "ok", unchanged},
      {"resume a job that is not paused", kQueued, [] { return job_actions::resume_paused(); },
       "ok", unchanged},
      {"snooze a completed reminder, even into the past", reminder("completed"),
       [] { return job_actions::snooze_reminder(5); }, "ok",
       [](Job& j, std::int64_t) {
         // The time is used as given, without being raised to the present. What the last playback
         // left, its error, speech and run id, is cleared so that the reminder starts afresh.
         j.status = "queued";
         j.ready_at = 5;
         j.error.reset();
         j.speech = {};
         j.playback_run_id.clear();
       }},
      {"snooze a cancelled reminder", reminder("cancelled"),
       [] { return job_actions::snooze_reminder(5); }, "仅可延后未完成的提醒", nullptr},
      {"snooze a handled reminder", with(reminder("queued"), [](Job& j) { j.handled = true; }),
       [] { return job_actions::snooze_reminder(5); }, "仅可延后未完成的提醒", nullptr},
      {"snooze a deleted reminder", with(reminder("queued"), [](Job& j) { j.deleted = true; }),
       [] { return job_actions::snooze_reminder(5); }, "仅可延后未完成的提醒", nullptr},
      {"snooze something else", kQueued, [] { return job_actions::snooze_reminder(5); },
       "仅可延后未完成的提醒", nullptr},
      {"requeue an interrupted playback", make_job("job", "event", "playing"),
       [] { return job_actions::requeue_interrupted(kLocked); }, "ok",
       [](Job& j, std::int64_t now) {
         j.status = "queued";
         j.wait_reason = kLocked;
         j.ready_at = now;
       }},
      {"requeue a deleted playback",
       with(make_job("job", "event", "playing"), [](Job& j) { j.deleted = true; }),
       [] { return job_actions::requeue_interrupted(kLocked); }, "ok",
       [](Job& j, std::int64_t now) {
         j.status = "queued";
         j.wait_reason = kLocked;
         j.ready_at = now;
       }},
      {"requeue a handled playback",
       with(make_job("job", "event", "playing"), [](Job& j) { j.handled = true; }),
       [] { return job_actions::requeue_interrupted(kLocked); }, "ok", unchanged},
      {"recheck a job with text", make_job("job", "event", "paused"),
       [] { return job_actions::requeue_for_recheck(); }, "ok",
       [](Job& j, std::int64_t now) {
         j.status = "queued";
         j.wait_reason = "来源规则已改变，等待重新核验";
         j.ready_at = now;
       }},
      {"recheck a job without text", make_job("job", "event", "queued", ""),
       [] { return job_actions::requeue_for_recheck(); }, "ok",
       [](Job& j, std::int64_t now) {
         // The missing text makes the difference: this job was queued, yet it goes to
         // pending_summary, whereas the paused job with text above is queued.
         j.status = "pending_summary";
         j.wait_reason = "来源规则已改变，等待重新核验";
         j.ready_at = now;
       }},
      {"recheck a finished job", make_job("job", "event", "completed"),
       [] { return job_actions::requeue_for_recheck(); }, "ok", unchanged},
      {"play a finished job in place",
       with(make_job("job", "event", "completed"),
            [](Job& j) {
              j.error = "e";
              j.wait_reason = "w";
              j.expires_at = 99;
            }),
       [] { return job_actions::play(); }, "ok",
       [](Job& j, std::int64_t now) {
         j.status = "queued";
         j.error.reset();
         j.wait_reason.reset();
         // An old expiry is dropped rather than extended, so the job that plays again has no time
         // limit.
         j.expires_at.reset();
         j.ready_at = now;
         // Both times come from one clock reading: the expected job gets the stored ready_at for
         // each, so a second reading one millisecond later would fail.
         j.merge_until = now;
       }},
      {"play a briefing still to be summarised", make_job("job", "briefing", "failed", ""),
       [] { return job_actions::play(); }, "ok",
       [](Job& j, std::int64_t now) {
         j.status = "pending_summary";
         j.ready_at = now;
         j.merge_until = now;
       }},
      {"play a handled job", with(kQueued, [](Job& j) { j.handled = true; }),
       [] { return job_actions::play(); }, "事项已处理，请使用重播", nullptr},
      {"replace the event ids",
       with(kQueued,
            [](Job& j) {
              j.event_ids = {"e1", "e2"};
            }),
       [] { return job_actions::set_event_ids({"e3"}); }, "ok",
       [](Job& j, std::int64_t) { j.event_ids = {"e3"}; }},
      {"clear the event ids", with(kQueued, [](Job& j) { j.event_ids = {"e1"}; }),
       [] { return job_actions::set_event_ids({}); }, "ok",
       [](Job& j, std::int64_t) { j.event_ids.clear(); }},
  };
  for (const auto& c : cases) {
    put(c.before);
    const std::int64_t started = now_ms();
    EXPECT_EQ(outcome(await(db().update_job("job", c.edit()))), c.answer) << c.name;
    const Job after = stored("job");
    if (!c.after) {
      EXPECT_EQ(after, c.before) << c.name;
      continue;
    }
    EXPECT_GE(after.updated_at, started) << c.name;
    // Three due times are allowed: the one the job had, the 5 given to the snooze, or a time taken
    // during the call, which lies between started and the stored updated_at.
    EXPECT_TRUE(after.ready_at == c.before.ready_at || after.ready_at == 5 ||
                (after.ready_at >= started && after.ready_at <= after.updated_at))
        << c.name;
    Job expected = c.before;
    c.after(expected, after.ready_at);
    expected.updated_at = after.updated_at;
    EXPECT_EQ(after, expected) << c.name;
  }
  EXPECT_EQ(outcome(await(db().update_job("missing", job_actions::play()))), "任务不存在");
}

class Handled : public JobActions {
 protected:
  void SetUp() override {
    JobActions::SetUp();
    put_event("e1", "src", 10);
    put_event("e2", "src", 20);
  }
  void put_activity(const std::string& id, int pending, int dismissed) {
    sql("INSERT INTO agent_activity(id,session,occurred_at,pending,closed,dismissed,job_id,data,"
        "fingerprint) VALUES(" +
        sql_literal(id) + ",'s',1," + std::to_string(pending) + ",0," + std::to_string(dismissed) +
        ",'job','{}','f')");
  }
  // json_extract gives 1 or 0 for a JSON boolean and NULL for an absent key, which is shown as
  // none; without COALESCE the NULL would blank the whole joined text.
  Rows events_handled() {
    return rows(
        "SELECT id||' '||COALESCE(json_extract(data,'$.handled'),'none') FROM events ORDER BY id");
  }
  Rows activity() {
    return rows("SELECT id||' '||pending||' '||dismissed FROM agent_activity ORDER BY id");
  }
};

TEST_F(Handled, AFinishedJobKeepsItsStatusAndItsPendingActivityIsDismissed) {
  put(with(make_job("job", "event", "completed"), [](Job& j) {
    j.wait_reason = "done";
    // No event has the id gone; it sits between two that exist, so the e2 check shows that a
    // missing event is passed over and does not end the work.
    j.event_ids = {"e1", "gone", "e2"};
  }));
  put_activity("a1", 1, 0);
  put_activity("a2", 0, 0);
  ASSERT_EQ(outcome(await(db().set_handled("job", true))), "ok");
  const Job job = stored("job");
  EXPECT_TRUE(job.handled);
  EXPECT_EQ(job.status, "completed");
  EXPECT_EQ(job.wait_reason, "done");
  EXPECT_EQ(events_handled(), (Rows{"e1 1", "e2 1"}));
  // a1 was pending and becomes dismissed (1 0 to 0 1). a2 had nothing pending, so it is not marked
  // dismissed.
  EXPECT_EQ(activity(), (Rows{"a1 0 1", "a2 0 0"}));
}

TEST_F(Handled, AnOpenJobStopsAndUnhandlingLeavesItStopped) {
  put(with(make_job("job", "event", "queued"), [](Job& j) { j.event_ids = {"e1"}; }));
  put_activity("a1", 1, 0);
  ASSERT_EQ(outcome(await(db().set_handled("job", true))), "ok");
  EXPECT_EQ(stored("job").status, "interrupted");
  EXPECT_EQ(stored("job").wait_reason, "已处理，停止自动播报；音频未完整播放");
  // Makes the dismissed activity pending again by hand, so the check at the end can tell that
  // unhandling leaves activity rows untouched: a1 stays 1 1.
  sql("UPDATE agent_activity SET pending=1");
  ASSERT_EQ(outcome(await(db().set_handled("job", false))), "ok");
  const Job job = stored("job");
  EXPECT_FALSE(job.handled);
  EXPECT_EQ(job.status, "interrupted");
  EXPECT_EQ(job.wait_reason, "已处理，停止自动播报；音频未完整播放");
  EXPECT_EQ(events_handled(), (Rows{"e1 0", "e2 0"}));
  EXPECT_EQ(activity(), Rows{"a1 1 1"});
}

TEST_F(Handled, AnUnreadableEventChangesNothing) {
  sql("INSERT INTO events VALUES('bad','src',30,'{\"id\":\"bad\"}')");
  const Job before = with(make_job("job", "event", "queued"), [](Job& j) {
    // The readable event comes first, so marking it may already be done when bad fails; the checks
    // that follow require that to be undone, along with the change to the job.
    j.event_ids = {"e1", "bad"};
  });
  put(before);
  EXPECT_NE(outcome(await(db().set_handled("job", true))), "ok");
  EXPECT_EQ(stored("job"), before);
  EXPECT_EQ(events_handled(), (Rows{"bad none", "e1 0", "e2 0"}));
  EXPECT_EQ(outcome(await(db().set_handled("missing", true))), "任务不存在");
}

class Retry : public JobActions {
 protected:
  // The batch takes its id from the caller, since a retry finds the batch by the job's own id, and
  // a member without an expiry is stored as NULL.
  void put_batch(const std::string& id, std::optional<std::int64_t> member_expiry) {
    sql("INSERT INTO external_batches VALUES(" + sql_literal(id) +
        ",'src','done',1,1,1,NULL,'{}','normal',1)");
    sql("INSERT INTO external_batch_members VALUES(" + sql_literal(id) + ",'e1','h1',1," +
        (member_expiry ? std::to_string(*member_expiry) : "NULL") + ")");
  }
};

constexpr std::int64_t kNow = 1'000'000;

// The fields a successful retry clears are filled here, so one that was forgotten shows. The run
// id and the speech parts are filled as well, and must come through unchanged.
Job failed_job(const std::string& kind = "event", const std::string& text = "Text") {
  Job job = make_job("job", kind, "failed", text);
  job.error = "Provider request timed out";
  job.wait_reason = "summary_retry_exhausted";
  job.archived = true;
  job.summary_retry.attempts = 3;
  job.summary_retry.failure_kind = "timeout";
  job.playback_run_id = "run";
  job.speech.parts = {{"Hi", "k", false}};
  return job;
}

TEST_F(Retry, RefusesInItsOrderAndRequeuesWhatCanBeRetried) {
  const struct {
    const char* name;
    Job before;
    std::string answer;
    const char* status;  // after a requeue; null: nothing written
  } cases[] = {
      {"expiry comes first",
       with(failed_job(),
            [](Job& j) {
              j.handled = true;
              // Equal to the time of the retry, so expiry is inclusive: at kNow the job already
              // counts as expired. The job is handled as well, and the answer shows which check
              // runs first.
              j.expires_at = kNow;
            }),
       "此播报已过期，不能重试", nullptr},
      {"handled", with(failed_job(), [](Job& j) { j.handled = true; }),
       "已处理或结束的记录不能重试，请使用重播", nullptr},
      {"finished", with(failed_job(), [](Job& j) { j.status = "completed"; }),
       "已处理或结束的记录不能重试，请使用重播", nullptr},
      {"deleted", with(failed_job(), [](Job& j) { j.deleted = true; }),
       "已处理或结束的记录不能重试，请使用重播", nullptr},
      {"re-reading", with(failed_job(), [](Job& j) { j.summary_retry.mail_reload_id = "r"; }),
       "正在重新读取原文，请稍候", nullptr},
      {"attempt 89,999 ms old",
       with(failed_job(),
            [](Job& j) {
              j.summary_retry.attempt_id = "a";
              // 1,000,000 less 89,999 is 910,001: one millisecond short of the age at which an
              // attempt no longer blocks a retry. The next case starts at 910,000 and is let
              // through.
              j.summary_retry.started_at = kNow - 89'999;
            }),
       "AI 正在整理，请等待本次请求结束", nullptr},
      {"attempt 90,000 ms old, pending",
       with(failed_job(),
            [](Job& j) {
              j.status = "pending_summary";
              // With the error gone, the stale attempt is what makes this pending job retriable; a
              // pending job with neither an error nor an attempt is left alone further down.
              j.error.reset();
              j.summary_retry.attempt_id = "a";
              j.summary_retry.started_at = kNow - 90'000;
            }),
       "ok", "queued"},
      {"attempt 90,000 ms old, failed",
       with(failed_job(),
            [](Job& j) {
              j.summary_retry.attempt_id = "a";
              j.summary_retry.started_at = kNow - 90'000;
            }),
       "ok", "queued"},
      {"interrupted without parts",
       with(failed_job(),
            [](Job& j) {
              j.status = "interrupted";
              // No parts means no speech to carry on with, so an interrupted job is refused; the
              // same job with its parts is queued again.
              j.speech = {};
            }),
       "当前状态不能重试", nullptr},
      {"interrupted with parts", with(failed_job(), [](Job& j) { j.status = "interrupted"; }), "ok",
       "queued"},
      {"queued", with(failed_job(), [](Job& j) { j.status = "queued"; }), "当前状态不能重试",
       nullptr},
      {"paused", with(failed_job(), [](Job& j) { j.status = "paused"; }), "当前状态不能重试",
       nullptr},
      {"pending with nothing to retry",
       with(failed_job(),
            [](Job& j) {
              // Answered with ok yet nothing is written, not even updated_at, since a pending job
              // without an error or an attempt is already waiting.
              j.status = "pending_summary";
              j.error.reset();
            }),
       "ok", nullptr},
      {"pending with an error", with(failed_job(), [](Job& j) { j.status = "pending_summary"; }),
       "ok", "queued"},
      {"failed event without text", failed_job("event", ""), "ok", "pending_summary"},
      {"failed briefing without text", failed_job("briefing", ""), "ok", "pending_summary"},
      {"failed reminder without text", failed_job("reminder", ""), "ok", "queued"},
  };
  for (const auto& c : cases) {
    put(c.before);
    EXPECT_EQ(outcome(await(db().request_retry("job", kNow))), c.answer) << c.name;
    const Job after = stored("job");
    if (!c.status) {
      EXPECT_EQ(after, c.before) << c.name;
      continue;
    }
    Job expected = c.before;
    // A failed event with text is queued, while one without text, like such a briefing, goes to
    // pending_summary. A reminder without text is queued all the same.
    expected.status = c.status;
    expected.archived = false;
    // Resetting the record as a whole also forgets the three attempts made, so the retry starts
    // with a fresh count.
    expected.summary_retry = {};
    expected.error.reset();
    expected.wait_reason = "summary_retry_requested";
    expected.ready_at = kNow;
    expected.updated_at = kNow;
    EXPECT_EQ(after, expected) << c.name;
  }
  EXPECT_EQ(outcome(await(db().request_retry("missing", kNow))), "任务不存在");
}

TEST_F(Retry, ABatchJobTakesItsBatchsEarlierExpiry) {
  // The job has no expiry of its own, so the refusal can come only from the batch member, whose
  // expiry equals the time of the retry.
  put_batch("job", kNow);
  put(failed_job("webhook_batch"));
  EXPECT_EQ(outcome(await(db().request_retry("job", kNow))), "此播报已过期，不能重试");
  EXPECT_FALSE(stored("job").expires_at);

  // A replay of a batch job keeps its own expiry.
  Job replay = failed_job("webhook_batch");
  // The batch member is still expired at this point; replay_of alone makes the difference between
  // this ok and the refusal above.
  replay.replay_of = "original";
  put(replay);
  EXPECT_EQ(outcome(await(db().request_retry("job", kNow))), "ok");

  sql("UPDATE external_batch_members SET expires_at=" + std::to_string(kNow + 5));
  // The member runs out at 1,000,005 and the job at 1,000,010. Neither has passed, so the retry
  // goes through, and the earlier of the two is stored on the job.
  put(with(failed_job("webhook_batch"), [](Job& j) { j.expires_at = kNow + 10; }));
  EXPECT_EQ(outcome(await(db().request_retry("job", kNow))), "ok");
  EXPECT_EQ(stored("job").expires_at, kNow + 5);
}

}  // namespace
