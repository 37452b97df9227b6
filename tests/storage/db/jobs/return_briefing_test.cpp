// Return briefings built from a held backlog on a real database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/model/clock.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/briefings.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
using tovu::testing::make_event;
using tovu::testing::make_job;
using tovu::testing::make_source;
using tovu::testing::StoreTest;

class ReturnBriefing : public StoreTest {
 public:
  void SetUp() override {
    jobs::Source hooks = make_source("hooks", "webhook");
    hooks.name = "Hooks";
    put_source(hooks);
    jobs::Source quiet = make_source("quiet", "webhook");
    quiet.summary_enabled = false;
    put_source(quiet);
    put_source(make_source("chat", "notification", R"({"bundle_id":"org.chat","sender_only":true})"));
  }

  // A held job waiting for its summary, of `events` event ids (no event rows
  // needed outside a timeline; a queued one would make it a timeline).
  jobs::Job held(const std::string& id, std::size_t events, const std::string& source = "hooks",
                 std::int64_t created_at = 0) {
    jobs::Job job = make_job(id, source, "pending_summary");
    job.source_name = "Hooks";
    job.original_text = "text " + id;
    job.created_at = created_at ? created_at : static_cast<std::int64_t>(rows("SELECT id FROM jobs").size() + 1);
    for (std::size_t i = 0; i < events; ++i) job.event_ids.push_back(id + "-e" + std::to_string(i));
    put_job(job);
    return job;
  }
  void pending(bool with_episode = true) {
    sql("INSERT INTO meta(key,value) VALUES('backlog_pending','true')");
    if (with_episode) sql("INSERT INTO meta(key,value) VALUES('backlog_episode','ep-1')");
  }
  tovu::Result<std::vector<jobs::Job>> build() {
    return on_db([](db::Connection& c) {
      return db::transaction(c, [&] { return db::briefings::build_return_briefing(c); });
    });
  }
  std::vector<std::string> members(const jobs::Job& briefing) {
    return rows("SELECT original_job_id||'@'||ordinal||'/'||episode_id FROM briefing_members WHERE briefing_job_id='" +
                briefing.id + "' ORDER BY ordinal");
  }
  std::string meta() { return one("SELECT ifnull(group_concat(key),'') FROM (SELECT key FROM meta WHERE key LIKE 'backlog%' ORDER BY key)"); }
};

TEST_F(ReturnBriefing, NothingWithoutAPendingBacklog) {
  held("a", 1);
  sql("INSERT INTO meta(key,value) VALUES('backlog_pending','false'),('backlog_episode','ep-1')");
  auto made = build();
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_TRUE(made->empty());
  EXPECT_EQ(meta(), "backlog_episode,backlog_pending");
  EXPECT_EQ(stored("a").status, "pending_summary");
}

TEST_F(ReturnBriefing, AnEmptyBacklogClosesThePeriod) {
  pending();
  auto made = build();
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_TRUE(made->empty());
  EXPECT_EQ(meta(), "");
}

TEST_F(ReturnBriefing, AMissingEpisodeFailsAndChangesNothing) {
  held("a", 1);
  pending(false);
  auto made = build();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "Query returned no rows");
  EXPECT_EQ(meta(), "backlog_pending");
  EXPECT_EQ(stored("a").status, "pending_summary");
  EXPECT_EQ(one("SELECT COUNT(*) FROM jobs"), "1");
}

TEST_F(ReturnBriefing, OrdinaryReturnGroupsUpToFiftyEvents) {
  held("a", 30);
  jobs::Job b = held("b", 30);
  b.priority = "urgent";
  put_job(b);
  held("c", 20);
  held("whole", 50);
  held("none", 0);
  held("many", 51);
  jobs::Job gone = held("gone", 1);
  gone.expires_at = tovu::domain::model::now_ms();
  put_job(gone);
  // Through a summary attempt, and failed: not one for a timeline either.
  jobs::Job tried = held("tried", 1);
  tried.status = "failed";
  tried.summary_retry.attempts = 1;
  put_job(tried);
  held("quiet", 1, "quiet");
  held("orphan", 1, "deleted-source");
  pending();

  auto made = build();
  ASSERT_TRUE(made) << made.error().message;
  ASSERT_EQ(made->size(), 3u);
  EXPECT_EQ(members((*made)[0]), (std::vector<std::string>{"a@0/ep-1"}));
  EXPECT_EQ(members((*made)[1]), (std::vector<std::string>{"b@0/ep-1", "c@1/ep-1"}));
  EXPECT_EQ(members((*made)[2]), (std::vector<std::string>{"whole@0/ep-1"}));
  const jobs::Job& second = (*made)[1];
  EXPECT_EQ(second.title, "返回简报 · 50 条消息");
  EXPECT_EQ(second.original_text, "Hooks：text b\n\nHooks：text c");
  EXPECT_EQ(second.priority, "urgent");
  EXPECT_EQ((*made)[0].priority, "normal");
  EXPECT_EQ(second.kind, "briefing");
  EXPECT_EQ(second.source_id, "local-ui");
  EXPECT_EQ(second.status, "pending_summary");
  EXPECT_EQ(second.wait_reason, "等待整理积累的消息");
  EXPECT_EQ(second.event_ids.size(), 50u);
  // Its group's time plus its index keeps the briefings in order.
  EXPECT_EQ(second.created_at, second.updated_at + 1);
  EXPECT_EQ((*made)[2].created_at, (*made)[2].updated_at + 2);
  EXPECT_EQ(stored(second.id), second);
  for (const char* id : {"a", "b", "c", "whole"}) {
    EXPECT_EQ(stored(id).status, "briefing_member") << id;
    EXPECT_EQ(stored(id).wait_reason, "已纳入返回简报") << id;
  }
  for (const char* id : {"none", "many"}) {
    EXPECT_EQ(stored(id).status, "failed") << id;
    EXPECT_EQ(stored(id).error, "原消息批次大小无效，无法生成简报；原文已保留") << id;
  }
  EXPECT_EQ(stored("gone").status, "expired");
  EXPECT_EQ(stored("tried").status, "failed");
  for (const char* id : {"quiet", "orphan"}) EXPECT_EQ(stored(id).status, "pending_summary") << id;
  EXPECT_EQ(meta(), "");

  // The briefing's members come back in ordinal order.
  auto listed = on_db([&](db::Connection& c) { return db::briefings::members(c, second.id); });
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[1].id, "c");
}

TEST_F(ReturnBriefing, TimelineReturnTakesFiftyJobsEachInTimelineOrder) {
  // 120 announcements of the sender-only chat, their events in the
  // opposite order of their ids.
  for (int i = 0; i < 120; ++i) {
    const std::string id = "t" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    jobs::EventRecord event = make_event(id + "-e0", "chat", 100'000 - i);
    event.source_kind = "notification";
    put_event(event);
    jobs::Job job = held(id, 0, "chat", 10 + i);
    job.status = "queued";
    job.event_ids = {event.id};
    job.text = "announcement";
    job.summary_mode = "notification_sender";
    put_job(job);
  }
  pending();
  auto made = build();
  ASSERT_TRUE(made) << made.error().message;
  ASSERT_EQ(made->size(), 3u);
  EXPECT_EQ(members((*made)[0]).size(), 50u);
  EXPECT_EQ(members((*made)[1]).size(), 50u);
  EXPECT_EQ(members((*made)[2]).size(), 20u);
  EXPECT_EQ(members((*made)[0]).front(), "t119@0/timeline:ep-1");
  EXPECT_EQ(members((*made)[2]).back(), "t000@19/timeline:ep-1");
  const jobs::Job& first = (*made)[0];
  EXPECT_EQ(first.summary_mode, "timeline");
  EXPECT_EQ(first.created_at, stored("t119").created_at);
  EXPECT_EQ(first.event_ids.front(), "t119-e0");
  EXPECT_EQ(first.title, "返回简报 · 50 条消息");
  // Timeline members keep their status.
  EXPECT_EQ(stored("t050").status, "queued");
  EXPECT_EQ(stored("t050").wait_reason, "已纳入返回简报");
}

}  // namespace
