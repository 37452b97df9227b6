// Filing a job's record, the sender-only rewrite of a due notification job
// and settling a played job, on a database of their own.
#include <gtest/gtest.h>

#include <functional>

#include "domain/model/jobs/source.h"
#include "domain/model/clock.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/policy_apply.h"
#include "storage/db/record_action.h"
#include "store_fixture.h"
#include "support/source_record.h"

namespace tovu::storage::db {
namespace {

using domain::model::jobs::Job;
using testing::event_record;
using testing::pending_job;
using testing::quoted;

class RecordActions : public testing::StoreTest {
 protected:
  // Runs the action in a transaction on the database thread and folds the Result into one string,
  // so success ("ok") and a refusal can be compared in the same way.
  std::string act(const std::string& id, const std::string& action) {
    auto done = on_thread([&](Connection& c) {
      return transaction(c, [&] { return jobs_store::record_action_in(c, id, action); });
    });
    return done ? "ok" : done.error().message;
  }
  void job(const std::string& id, const std::function<void(Job&)>& shape) {
    Job made = pending_job(id);
    shape(made);
    put(made);
  }
};

// Status and the handled flag decide together: a playing record is refused while unhandled and
// accepted once handled, as the fourth case shows.
TEST_F(RecordActions, OnlyStoppedRecordsAreFiled) {
  struct Case {
    const char* status;
    bool handled;
    const char* answer;
  };
  const Case cases[] = {
      {"playing", false, "请先停止播报，再归档或删除记录"}, {"queued", false, "请先停止播报，再归档或删除记录"},
      {"paused", false, "请先停止播报，再归档或删除记录"},  {"playing", true, "ok"},
      {"failed", false, "ok"},                           {"interrupted", false, "ok"},
      {"completed", false, "ok"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "j" + std::to_string(++n);
    job(id, [&](Job& j) {
      j.status = c.status;
      j.handled = c.handled;
    });
    EXPECT_EQ(act(id, "archive"), c.answer) << c.status;
    // A refusal must leave archived unset; the expected flag is derived from the answer, so the
    // table needs no column for it.
    EXPECT_EQ(stored(id).archived, std::string_view(c.answer) == "ok") << c.status;
  }
}

TEST_F(RecordActions, RestoreKeepsHandledAndDeleteDismissesTheAgentActivity) {
  job("j", [](Job& j) { j.status = "completed"; });
  EXPECT_EQ(act("j", "archive"), "ok");
  EXPECT_EQ(act("j", "restore"), "ok");
  EXPECT_FALSE(stored("j").archived);
  EXPECT_FALSE(stored("j").handled);
  // Action names are matched by case, so the capital letter makes this an unknown one.
  EXPECT_EQ(act("j", "Archive"), "未知记录操作");
  // a1 starts pending and undismissed, a2 closed and dismissed. The count of 2 below therefore
  // holds only if delete settles a1 and keeps a2 settled.
  sql("INSERT INTO agent_activity(id,session,occurred_at,pending,closed,dismissed,job_id,data,fingerprint) "
      "VALUES('a1','s',1,1,0,0,'j','{}','f'),('a2','s',2,0,1,1,'j','{}','g')");
  EXPECT_EQ(act("j", "delete"), "ok");
  EXPECT_TRUE(stored("j").deleted);
  EXPECT_TRUE(stored("j").handled);
  EXPECT_EQ(value("SELECT COUNT(*) FROM agent_activity WHERE job_id='j' AND pending=0 AND dismissed=1"), "2");
  // Deleting is final: neither restore nor a second delete gets through, and the answer differs
  // from the one for an unknown id.
  for (const char* action : {"restore", "archive", "delete"}) EXPECT_EQ(act("j", action), "记录已删除");
  EXPECT_EQ(act("missing", "archive"), "任务不存在");
}

// SetUp builds a job to which the rewrite applies: queued, with a stored event and an enabled
// source that has sender_only set. It also gets one audio row, so a test can see whether speech
// stored for the old text is dropped.
class SenderOnlyRewrite : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    source(true, true);
    put_event(event_record("e1", 1));
    Job due = pending_job("j");
    due.status = "queued";
    due.text = "full body text";
    due.event_ids = {"e1"};
    put(due);
    sql("INSERT OR REPLACE INTO speech_audio(job_id,part_key,audio) VALUES('j','p',x'00')");
  }
  // INSERT OR REPLACE lets a test call this again after SetUp to change the flags of the same
  // source.
  void source(bool enabled, bool sender_only) {
    auto s = testing::source_record("src", "notification", "Chat");
    s.enabled = enabled;
    s.config["sender_only"] = sender_only;
    sql("INSERT OR REPLACE INTO sources(id,data) VALUES('src'," + quoted(s.to_text()) + ")");
  }
  Result<bool> apply() {
    return on_thread([](Connection& c) { return notification_policy::apply_to_job_in(c, "j", "en"); });
  }
};

TEST_F(SenderOnlyRewrite, ADueJobBecomesTheSenderAnnouncement) {
  ASSERT_EQ(apply(), true);
  auto job = stored("j");
  EXPECT_NE(job.text, "full body text");
  EXPECT_EQ(job.output_language, "en");
  EXPECT_EQ(job.summary_mode, "notification_sender");
  EXPECT_EQ(job.summary_event_ids, std::vector<std::string>{"e1"});
  EXPECT_EQ(job.content.translation_state, "not_needed");
  EXPECT_EQ(job.status, "queued");
  // The text has been replaced, so the audio row stored for the old one must go.
  EXPECT_EQ(value("SELECT COUNT(*) FROM speech_audio WHERE job_id='j'"), "0");
}

TEST_F(SenderOnlyRewrite, OtherJobsAreLeftAlone) {
  const std::function<void()> changes[] = {
      [&] { source(false, true); },
      [&] { source(true, false); },
      [&] { sql("DELETE FROM sources"); },
      [&] {
        Job job = stored("j");
        job.ready_at = 32503680000000;  // not due
        put(job);
      },
      [&] {
        Job job = stored("j");
        job.status = "completed";
        put(job);
      },
      [&] {
        Job job = stored("j");
        job.event_ids = {"gone"};
        put(job);
      },
  };
  int n = 0;
  for (const auto& change : changes) {
    if (n > 0) {
      TearDown();
      SetUp();
    }
    change();
    // Not applying is an answer of false, not an error, and then the text and its audio row must
    // both stay.
    EXPECT_EQ(apply(), false) << n;
    EXPECT_EQ(stored("j").text, "full body text") << n;
    EXPECT_EQ(value("SELECT COUNT(*) FROM speech_audio WHERE job_id='j'"), "1") << n++;
  }
}

// Settling is tried twice on one job: the first call moves it from playing to completed, sets
// delivered_at and leaves no wait reason, and the second must answer false instead of completing
// it again.
TEST_F(RecordActions, APlayedJobIsCompletedOnce) {
  job("j", [](Job& j) { j.status = "playing"; });
  auto settle = [&] {
    return on_thread([](Connection& c) {
      return transaction(c, [&] { return briefings::finish_briefing_playback(c, "j", domain::model::now_ms()); });
    });
  };
  ASSERT_EQ(settle(), true);
  auto job = stored("j");
  EXPECT_EQ(job.status, "completed");
  EXPECT_TRUE(job.delivered_at);
  EXPECT_FALSE(job.wait_reason);
  EXPECT_EQ(settle(), false);  // ended already
}

}  // namespace
}  // namespace tovu::storage::db
