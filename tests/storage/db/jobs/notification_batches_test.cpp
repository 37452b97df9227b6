// Notification batches on a real database: which pending jobs of a
// notification source gather into one, and what the merge does.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "domain/model/clock.h"
#include "storage/db/notification_batches.h"
#include "storage/db/notification_startup.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
using tovu::testing::await;
using tovu::testing::make_event;
using tovu::testing::make_job;
using tovu::testing::make_source;
using tovu::testing::StoreTest;

// One pending job of the chat: `events` notifications from `who`.
struct Notice {
  std::string id;
  std::string who = "Ann";
  int events = 1;
  std::string priority = "normal";
  // Replaces the job's original text with this many x's; the bodies of its events stay as they
  // are.
  std::optional<std::size_t> characters;    // of its original text
  std::optional<std::int64_t> expires_in;   // ms from now
  std::string odd_event;                    // "handled", "foreign" or "missing"
};

// Builds pending notification jobs with their events, runs the merge for the chat source alone,
// and sums up what is left in one string. The second source is there to show that its jobs are not
// touched by the chat's merge.
class Batches : public StoreTest {
 public:
  jobs::Source chat_ = make_source("chat", "notification", R"({"bundle_id":"org.chat"})");
  jobs::Source other_ = make_source("other", "notification", R"({"bundle_id":"org.other"})");
  // Every job and every event takes the next tick, so their times follow the order of the calls:
  // the first job is at 1001, its event at 1002, the next job at 1003.
  std::int64_t clock_ = 1000;

  void SetUp() override {
    chat_.name = "Chat";
    put_source(chat_);
    put_source(other_);
  }

  jobs::Job notice(const Notice& n, const std::string& source_id = "chat") {
    jobs::Job job = make_job(n.id, source_id, "queued");
    job.created_at = ++clock_;
    job.priority = n.priority;
    job.text = "said";
    for (int i = 0; i < n.events; ++i) {
      jobs::EventRecord event = make_event(n.id + "-e" + std::to_string(i), source_id, ++clock_);
      event.source_kind = "notification";
      // Gives a JSON array such as ["notification_sender","Ann"], which makes the sender part of
      // the event's conversation. The name goes in unescaped, so it must not contain quotes or
      // backslashes.
      event.conversation_id = R"(["notification_sender",")" + n.who + R"("])";
      if (i == 0 && n.odd_event == "handled") event.handled = true;
      if (i == 0 && n.odd_event == "foreign") event.source_id = "other";
      // The missing event gets no row, but its id is still added to the job's list below, so the
      // job points at nothing.
      if (!(i == 0 && n.odd_event == "missing")) put_event(event);
      job.event_ids.push_back(event.id);
      job.original_text += (i ? "\n\n" : "") + event.body;
    }
    if (n.characters) job.original_text = std::string(*n.characters, 'x');
    // Expiry is measured against the real clock, unlike the ticks used for created_at: -1 has
    // already passed, while 60,000 leaves a minute for the test to run.
    if (n.expires_in) job.expires_at = tovu::domain::model::now_ms() + *n.expires_in;
    put_job(job);
    return job;
  }

  void consolidate() {
    auto done = on_db([&](db::Connection& c) { return db::notification_batches::consolidate(c, chat_); });
    ASSERT_TRUE(done) << done.error().message;
  }
  // id:event count of every job, by id.
  std::string jobs_left() {
    // The inner query sorts by id so that the text is predictable, as in "a:3,b:1". With no jobs
    // group_concat gives NULL, which ifnull turns into an empty string.
    return one("SELECT ifnull(group_concat(id||':'||json_array_length(data,'$.event_ids'),','),'') FROM "
               "(SELECT * FROM jobs ORDER BY id)");
  }
};

TEST_F(Batches, GatheringRules) {
  struct Case {
    const char* name;
    std::vector<Notice> notices;
    std::string left;
  };
  // The limits are inclusive. 10 + 10 events make one job of 20, while 8 + 8 = 16 leaves no room
  // for another 8, so c stays alone. Characters include the two of the blank line between texts:
  // 4999 + 2 + 4999 = 10,000 fits, 5000 + 2 + 4999 = 10,001 does not.
  const std::vector<Case> cases = {
      {"a job alone", {{"a"}}, "a:1"},
      {"one sender", {{"a"}, {"b", "Ann", 2}}, "a:3"},
      {"two senders", {{"a"}, {"b", "Bob"}}, "a:1,b:1"},
      {"the latest fitting batch of the key", {{"a"}, {"b", "Bob"}, {"c"}}, "a:2,b:1"},
      {"another priority", {{"a"}, {"b", "Ann", 1, "high"}}, "a:1,b:1"},
      {"20 events", {{"a", "Ann", 10}, {"b", "Ann", 10}}, "a:20"},
      {"over 20 events", {{"a", "Ann", 8}, {"b", "Ann", 8}, {"c", "Ann", 8}}, "a:16,c:8"},
      {"10,000 characters", {{"a", "Ann", 1, "normal", 4999}, {"b", "Ann", 1, "normal", 4999}}, "a:2"},
      {"10,001 characters", {{"a", "Ann", 1, "normal", 5000}, {"b", "Ann", 1, "normal", 4999}}, "a:1,b:1"},
      {"expired", {{"a", "Ann", 1, "normal", {}, -1}, {"b"}}, "a:1,b:1"},
      {"not yet expired", {{"a", "Ann", 1, "normal", {}, 60'000}, {"b"}}, "a:2"},
      {"a handled event", {{"a"}, {"b", "Ann", 2, "normal", {}, {}, "handled"}}, "a:1,b:2"},
      {"another source's event", {{"a"}, {"b", "Ann", 2, "normal", {}, {}, "foreign"}}, "a:1,b:2"},
      {"a missing event", {{"a"}, {"b", "Ann", 2, "normal", {}, {}, "missing"}}, "a:1,b:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases use the same job ids again, so both tables are emptied first.
    sql("DELETE FROM jobs; DELETE FROM events;");
    std::vector<jobs::Job> before;
    for (const Notice& n : c.notices) before.push_back(notice(n));
    consolidate();
    EXPECT_EQ(jobs_left(), c.left);
    // Without a merge nothing is rewritten.
    if (std::count(c.left.begin(), c.left.end(), ':') == static_cast<long>(c.notices.size())) {
      // The expected text has one colon for each job left, so as many colons as notices means that
      // no merge took place.
      for (const jobs::Job& job : before) EXPECT_EQ(stored(job.id), job) << job.id;
    }
  }
}

// Each pair has its own sender, so a job could only merge with its partner. Something then ties
// the second job of each pair down: a place in a briefing, a playback run, or a row in
// playback_baselines.
TEST_F(Batches, NeverMergedJobs) {
  const auto pair = [&](const std::string& prefix) {
    notice({prefix + "1", prefix});
    notice({prefix + "2", prefix});
  };
  pair("member");
  put_job(make_job("brief", "local", "queued"));
  sql("INSERT INTO briefing_members VALUES('brief','member2','ep',0)");
  pair("played");
  sql("INSERT INTO playback_runs VALUES('r1','played2','x','k',1,5,5)");
  pair("unknown");
  sql("INSERT INTO playback_baselines VALUES('unknown2',1)");
  // A completed job of the same source that shares an event with member1; it neither takes that
  // job in nor changes itself.
  jobs::Job done = make_job("done", "chat", "completed");
  done.event_ids = {"member1-e0"};
  put_job(done);
  // Each pair's second job is out; its first stands alone. Another
  // source's pairs are not this source's business.
  notice({"o1"}, "other");
  notice({"o2"}, "other");
  consolidate();
  EXPECT_EQ(jobs_left(), "brief:0,done:1,member1:1,member2:1,o1:1,o2:1,played1:1,played2:1,unknown1:1,unknown2:1");
  // A source of another kind is no error, even under the id of the chat.
  auto webhook = on_db([&](db::Connection& c) {
    return db::notification_batches::consolidate(c, make_source("chat", "webhook"));
  });
  EXPECT_TRUE(webhook);
}

// Follows everything that hangs on the two jobs through one merge: b is folded into a, the earlier
// one, and whatever pointed at b has to point at a or be ended.
TEST_F(Batches, MergeFoldsJobsIntoTheEarliest) {
  jobs::Job a = notice({"a"});
  jobs::Job b = notice({"b", "Ann", 2});
  // b's first event happened before a's.
  sql("UPDATE events SET data=json_set(data,'$.created_at',1) WHERE id='b-e0'");
  a.expires_at = tovu::domain::model::now_ms() + 60'000;
  put_job(a);
  sql("INSERT INTO receipts VALUES('chat','k','f','b',1)");
  sql("INSERT INTO playback_runs VALUES('run-a','a','a','k',1,NULL,NULL),('run-b','b','b','k',1,NULL,NULL)");
  sql("INSERT INTO speech_audio VALUES('a','part',x'00')");
  // It replays b, whose row is gone after the merge, so it ends up cancelled instead of moving to
  // a.
  jobs::Job replay = make_job("replay", "local", "queued");
  replay.replay_of = "b";
  put_job(replay);
  // Taken before the merge as the lower bound of ready_at, which the merge sets from the clock.
  const std::int64_t before = tovu::domain::model::now_ms();
  consolidate();

  EXPECT_EQ(jobs_left(), "a:3,replay:0");
  const jobs::Job base = stored("a");
  // Events of both jobs are put in one order by time: b-e0 at 1, a-e0 at 1002, b-e1 at 1005. The
  // original text is joined again in that same order, not appended job by job.
  EXPECT_EQ(base.event_ids, (std::vector<std::string>{"b-e0", "a-e0", "b-e1"}));
  EXPECT_EQ(base.original_text, "body b-e0\n\nbody a-e0\n\nbody b-e1");
  // The old text covered only part of the events, so the merged job has no text and goes back to
  // wait for a summary.
  EXPECT_EQ(base.status, "pending_summary");
  EXPECT_EQ(base.text, "");
  EXPECT_EQ(base.title, "Ann");
  EXPECT_EQ(base.source_name, "Chat");
  EXPECT_EQ(base.created_at, a.created_at);
  EXPECT_EQ(base.expires_at, std::nullopt);  // b had none
  EXPECT_GE(base.ready_at, before);
  EXPECT_EQ(base.merge_until, base.ready_at);
  EXPECT_EQ(one("SELECT job_id FROM receipts"), "a");
  // Both runs now belong to a, as job and as executor, and both are finished, including the one a
  // had before the merge.
  EXPECT_EQ(one("SELECT group_concat(run_id||'='||job_id||'/'||executor_id||'/'||(finished_at IS NOT NULL),',') FROM "
                "(SELECT * FROM playback_runs ORDER BY run_id)"),
            "run-a=a/a/1,run-b=a/a/1");
  EXPECT_EQ(one("SELECT COUNT(*) FROM speech_audio"), "0");
  EXPECT_EQ(stored("replay").status, "cancelled");
}

class Consolidation : public Batches {};

// The calls build on each other: a failed one that must leave no trace, then one source, then no
// source id at all.
TEST_F(Consolidation, WithAndWithoutASourceId) {
  notice({"a"});
  notice({"b"});
  notice({"o1"}, "other");
  notice({"o2"}, "other");
  const auto call = [&](std::optional<std::string> id) {
    auto done = await(db::notification_policy::consolidate_notifications(db_, std::move(id)));
    return done ? std::string("ok") : done.error().message;
  };
  EXPECT_EQ(call("missing"), "Query returned no rows");
  EXPECT_EQ(jobs_left(), "a:1,b:1,o1:1,o2:1");
  // The failed call must not leave the mark that the successful call sets below.
  EXPECT_EQ(one("SELECT COUNT(*) FROM meta WHERE key='backlog_pending'"), "0");

  EXPECT_EQ(call("chat"), "ok");
  EXPECT_EQ(jobs_left(), "a:2,o1:1,o2:1");
  EXPECT_EQ(one("SELECT value FROM meta WHERE key='backlog_pending'"), "true");

  // Without an id the other source is gathered too, while the chat's job, merged already, keeps
  // its two events.
  EXPECT_EQ(call(std::nullopt), "ok");
  EXPECT_EQ(jobs_left(), "a:2,o1:2");
}

}  // namespace
