// Return briefings built from a held backlog on a real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "domain/model/clock.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/briefings.h"
#include "storage/db/connection.h"
#include "storage/db/rows.h"
#include "storage/db/search.h"
#include "storage/db/withheld_codes.h"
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
  // `count` announcements of the sender-only chat, queued, their events in
  // the opposite order of their ids and of their creation: t000 … t119.
  void announcements(int count) {
    for (int i = 0; i < count; ++i) {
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
  announcements(120);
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

// The narrow reading decides the jobs it does not read whole on their
// indexed fields. Along a random walk of store changes (jobs arriving,
// rewritten and deleted, merged as notification batches, spoken, expiring, their mail hidden,
// failing, taken into briefings; the backlog set pending and its episode
// lost) each build answers and writes what the reading of every backlog
// job answers and writes; a build in windows of a few rows, ending at
// every briefing, builds the same. A build that fails gives the same
// error (its writes are the caller's to roll back).
// The build a window at a time, each window in its own transaction: a job
// that joins the backlog while its index is being read is gathered with
// the rest; one that comes once the index is read waits for the next
// return.
TEST_F(ReturnBriefing, ABuildInWindowsGathersTheJobsOfTheIndexItRead) {
  held("a", 1, "hooks", 10);
  held("b", 1, "hooks", 20);
  pending();
  db::briefings::ReturnBriefingBuild build(std::chrono::steady_clock::duration::zero(), 1);
  std::vector<jobs::Job> made;
  const auto step = [&] {
    auto window = on_db([&](db::Connection& c) { return db::transaction(c, [&] { return build.step(c); }); });
    ASSERT_TRUE(window) << window.error().message;
    made.insert(made.end(), window->begin(), window->end());
  };
  for (int i = 0; i < 3; ++i) step();  // the batches merged, then a and b read
  held("c", 1, "hooks", 30);
  for (int i = 0; i < 3 && !made.size(); ++i) step();
  held("d", 1, "hooks", 40);
  for (int i = 0; i < 100 && !build.ended(); ++i) step();
  ASSERT_TRUE(build.ended());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(members(made.front()), (std::vector<std::string>{"a@0/ep-1", "b@1/ep-1", "c@2/ep-1"}));
  EXPECT_EQ(stored("d").status, "pending_summary");
  EXPECT_EQ(meta(), "");
}

// A timeline read and put in order a job per window (each window's part
// of the index in the opposite order of the timeline) is gathered in the
// order of the whole backlog, as a build in one call gathers it.
TEST_F(ReturnBriefing, ATimelineBuiltAJobAWindowKeepsTheOrderOfTheWholeBacklog) {
  announcements(120);
  pending();
  db::briefings::ReturnBriefingBuild build(std::chrono::steady_clock::duration::zero(), 7);
  std::vector<jobs::Job> made;
  int windows = 0;
  for (; windows < 1000 && !build.ended(); ++windows) {
    auto window = on_db([&](db::Connection& c) { return db::transaction(c, [&] { return build.step(c); }); });
    ASSERT_TRUE(window) << window.error().message;
    made.insert(made.end(), window->begin(), window->end());
  }
  ASSERT_TRUE(build.ended());
  EXPECT_GT(windows, 120);  // the order phase took a window per job
  ASSERT_EQ(made.size(), 3u);
  std::vector<std::string> gathered;
  for (const jobs::Job& briefing : made) {
    for (const std::string& member : members(briefing)) gathered.push_back(member.substr(0, 4));
  }
  ASSERT_EQ(gathered.size(), 120u);
  for (int i = 0; i < 120; ++i) {
    const int job = 119 - i;
    EXPECT_EQ(gathered[i], "t" + std::string(job < 10 ? "00" : job < 100 ? "0" : "") + std::to_string(job)) << i;
  }
  EXPECT_EQ(members(made[1]).front(), "t069@0/timeline:ep-1");
  EXPECT_EQ(meta(), "");
}

// A build in windows writes each briefing's index row as worked out in
// the window before, unless what it is made of changed between the two:
// here a code is kept for a member's message after every window until
// its briefing is written (a code kept later indexes the briefing again
// itself), and each briefing's row masks every code kept before.
TEST_F(ReturnBriefing, ABriefingsIndexRowWorkedOutAheadMasksTheCodesKeptMeanwhile) {
  for (const char* id : {"a", "b"}) {
    jobs::EventRecord event = make_event(std::string(id) + "-e0", "hooks", 1);
    event.body = "tickets";
    for (int code = 731901; code <= 731960; ++code) event.body += " " + std::to_string(code);
    put_event(event);
    held(id, 30);
  }
  pending();
  db::briefings::ReturnBriefingBuild build(std::chrono::steady_clock::duration::zero(), 1);
  std::vector<jobs::Job> made;
  int kept = 731900;
  for (int i = 0; i < 200 && !build.ended(); ++i) {
    auto window = on_db([&](db::Connection& c) { return db::transaction(c, [&] { return build.step(c); }); });
    ASSERT_TRUE(window) << window.error().message;
    made.insert(made.end(), window->begin(), window->end());
    const std::vector<std::string> code{std::to_string(++kept)};
    for (const char* event : {"a-e0", "b-e0"}) {
      if (std::any_of(made.begin(), made.end(), [&](const jobs::Job& briefing) {
            return std::find(briefing.event_ids.begin(), briefing.event_ids.end(), event) != briefing.event_ids.end();
          })) {
        continue;
      }
      auto added = on_db([&](db::Connection& c) { return db::withheld_codes::add_for_event(c, event, code); });
      ASSERT_TRUE(added) << added.error().message;
    }
  }
  ASSERT_TRUE(build.ended());
  ASSERT_EQ(made.size(), 2u);
  for (const jobs::Job& briefing : made) {
    const std::string row = one("SELECT content FROM jobs_fts WHERE job_id='" + briefing.id + "'");
    const jobs::Job written = stored(briefing.id);
    auto expected = on_db([&](db::Connection& c) { return db::search::indexed_content(c, written); });
    ASSERT_TRUE(expected) << expected.error().message;
    EXPECT_EQ(row, *expected) << briefing.id;
    EXPECT_EQ(row.find("731901"), std::string::npos) << row;
  }
}

// A build cut short (the service stopped between two windows) leaves the
// briefings it made and the backlog pending; the next build gathers the
// rest, as the first had decided: here a timeline, though what is left of
// the backlog would not call for one.
TEST_F(ReturnBriefing, ABuildCutShortIsFinishedByTheNextAsItBegan) {
  for (int i = 0; i < 60; ++i) {
    const std::string id = "j" + std::string(i < 10 ? "00" : "0") + std::to_string(i);
    jobs::EventRecord event = make_event(id + "-e0", "hooks", 1 + i);
    put_event(event);
    jobs::Job job = held(id, 0, "hooks", 1 + i);
    if (i == 0) job.status = "queued";
    job.event_ids = {event.id};
    put_job(job);
  }
  pending();
  const auto window = [&](db::briefings::ReturnBriefingBuild& build) {
    auto made = on_db([&](db::Connection& c) { return db::transaction(c, [&] { return build.step(c); }); });
    if (!made) throw std::runtime_error(made.error().message);
    return *made;
  };
  std::vector<jobs::Job> made;
  {
    db::briefings::ReturnBriefingBuild cut(std::chrono::steady_clock::duration::zero(), 7);
    for (int i = 0; i < 1000 && made.empty(); ++i) made = window(cut);
    ASSERT_FALSE(cut.ended());
  }
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made.front().summary_mode, "timeline");
  EXPECT_EQ(meta(), "backlog_episode,backlog_pending,backlog_timeline");
  db::briefings::ReturnBriefingBuild next;
  for (int i = 0; i < 1000 && !next.ended(); ++i) {
    auto more = window(next);
    made.insert(made.end(), more.begin(), more.end());
  }
  ASSERT_TRUE(next.ended());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made.back().summary_mode, "timeline");
  EXPECT_EQ(members(made.front()).size(), 50u);
  EXPECT_EQ(members(made.front()).front(), "j000@0/timeline:ep-1");
  EXPECT_EQ(members(made.back()).size(), 10u);
  EXPECT_EQ(members(made.back()).front(), "j050@0/timeline:ep-1");
  EXPECT_EQ(meta(), "");
}

TEST_F(ReturnBriefing, TheNarrowReadingBuildsWhatTheReadingOfEveryJobBuilds) {
  jobs::Source talk = make_source("talk", "notification", R"({"bundle_id":"org.talk"})");
  talk.name = "Talk";
  talk.summary_enabled = false;
  put_source(talk);
  std::mt19937 random(643);
  const auto pick = [&](std::initializer_list<const char*> options) {
    return std::string(*(options.begin() + random() % options.size()));
  };
  const std::int64_t start = tovu::domain::model::now_ms();
  // The answer and the stored jobs, members, runs and meta keys of one
  // build, undone after: briefing ids by position, the build's own times
  // (from `before` on) as -1.
  using Outcome = std::tuple<std::string, std::vector<std::string>, std::vector<std::string>>;
  using Build = std::function<tovu::Result<std::vector<jobs::Job>>(db::Connection&)>;
  const auto build_as = [&](const Build& build) {
    auto outcome = on_db([&](db::Connection& c) -> tovu::Result<Outcome> {
      if (auto begun = c.execute_batch("BEGIN"); !begun) return tovu::fail(std::move(begun.error()));
      const std::int64_t before = tovu::domain::model::now_ms();
      auto made = build(c);
      const std::int64_t after = tovu::domain::model::now_ms() + 100;
      std::map<std::string, std::string> names;
      if (made) {
        for (const jobs::Job& briefing : *made) names.emplace(briefing.id, "B" + std::to_string(names.size()));
      }
      const auto name = [&](const std::string& id) { return names.contains(id) ? names.at(id) : id; };
      const auto when = [&](std::int64_t& at) {
        if (at >= before && at <= after) at = -1;
      };
      const auto text = [&](jobs::Job job) {
        job.id = name(job.id);
        when(job.created_at);
        when(job.updated_at);
        when(job.ready_at);
        when(job.merge_until);
        return job.to_text();
      };
      std::string answer;
      if (!made) {
        answer = "error: " + made.error().message;
      } else {
        for (const jobs::Job& briefing : *made) answer += text(briefing) + "\n";
      }
      std::vector<std::string> stored;
      auto statement = db::Statement::prepare(c, "SELECT data FROM jobs");
      auto data = statement ? db::text_rows(*statement) : tovu::Result<std::vector<std::string>>(tovu::fail("prepare"));
      if (data) {
        for (const std::string& row : *data) {
          auto job = jobs::Job::from_text(row);
          stored.push_back(job ? text(*job) : row);
        }
      }
      std::sort(stored.begin(), stored.end());
      std::vector<std::string> links;
      auto linked = db::Statement::prepare(
          c,
          "SELECT briefing_job_id||' '||original_job_id||' '||episode_id||' '||ordinal FROM briefing_members UNION ALL "
          "SELECT 'run '||run_id||' '||job_id||' '||executor_id||' '||ifnull(completed_at,'-')||' '||CASE WHEN "
          "finished_at IS NULL THEN '-' WHEN finished_at>=" + std::to_string(before) + " THEN 'now' ELSE finished_at "
          "END FROM playback_runs UNION ALL SELECT key||'='||value FROM meta WHERE key LIKE 'backlog%'");
      auto link_rows = linked ? db::text_rows(*linked) : tovu::Result<std::vector<std::string>>(tovu::fail("prepare"));
      (void)c.execute_batch("ROLLBACK");
      if (!data) return tovu::fail(std::move(data.error()));
      if (!link_rows) return tovu::fail(std::move(link_rows.error()));
      for (const std::string& row : *link_rows) {
        std::string named = row;
        for (const auto& [id, briefing] : names) {
          for (std::size_t at = named.find(id); at != std::string::npos; at = named.find(id)) {
            named.replace(at, id.size(), briefing);
          }
        }
        links.push_back(std::move(named));
      }
      std::sort(links.begin(), links.end());
      return Outcome{std::move(answer), std::move(stored), std::move(links)};
    });
    if (!outcome) throw std::runtime_error(outcome.error().message);
    return *outcome;
  };

  int ordinary = 0, timelines = 0, errors = 0, expired = 0;
  std::map<std::string, jobs::Job> corrupted;
  for (int step = 0; step < 240; ++step) {
    const std::string id = "j" + std::to_string(random() % 24);
    const std::string tag = id + "-s" + std::to_string(step);
    bool lost = false;
    switch (random() % 14) {
      case 0:
      case 1:
      case 2:
      case 11:
      case 12:
      case 3: {  // a job arrives, or is written anew
        // In calm stretches nothing calls for a timeline: no job is queued,
        // through a summary attempt or from the sender-only chat.
        const bool calm = step / 30 % 3 == 0;
        std::string source = pick({"hooks", "hooks", "hooks", "quiet", "chat", "talk", "talk", "gone"});
        if (calm && source == "chat") source = "hooks";
        jobs::Job job = make_job(id, source, pick({"pending_summary", "pending_summary", "pending_summary", "queued",
                                                   "failed", "completed", "interrupted"}));
        if (calm && job.status == "queued") job.status = "pending_summary";
        job.kind = random() % 10 ? "event" : "reminder";
        job.source_name = "Name " + source;
        job.created_at = 1 + static_cast<std::int64_t>(random() % 500);
        job.ready_at = job.updated_at = job.created_at;
        job.priority = random() % 5 ? "normal" : "urgent";
        job.text = random() % 2 ? "said" : "";
        job.handled = random() % 10 == 0;
        job.archived = random() % 12 == 0;
        job.deleted = random() % 12 == 0;
        if (random() % 6 == 0) job.expires_at = start - 10'000 - static_cast<std::int64_t>(random() % 1'000);
        if (random() % 6 == 0) job.expires_at = start + 3'600'000;
        if (!calm && random() % 6 == 0) job.summary_retry.attempts = 1;
        if (random() % 8 == 0) job.summary_retry.failure_kind = "timeout";
        if (random() % 10 == 0) job.speech.next = 1;
        if (source == "chat") job.summary_mode = "notification_sender";
        const int events = random() % 12 == 0 ? 51 : random() % 10 == 0 ? 0 : 1 + static_cast<int>(random() % 3);
        const std::string who = pick({"Ann", "Bob"});
        for (int e = 0; e < events; ++e) {
          jobs::EventRecord event = make_event(tag + "-e" + std::to_string(e), source == "gone" ? "hooks" : source,
                                               1 + static_cast<std::int64_t>(random() % 500));
          if (source == "chat" || source == "talk") {
            event.source_kind = "notification";
            event.conversation_id = R"(["notification_sender",")" + who + R"("])";
          }
          put_event(event);
          job.event_ids.push_back(event.id);
          job.original_text += (e ? "\n\n" : "") + event.body;
        }
        sql("DELETE FROM jobs WHERE id='" + id + "'");  // out of any briefing
        put_job(job);
        break;
      }
      case 4:  // spoken, or being spoken
        sql("INSERT OR REPLACE INTO playback_runs(run_id,job_id,executor_id,text_key,requested_at,completed_at) "
            "SELECT 'r-" + tag + "',id,id,'k',1," + pick({"NULL", "2"}) + " FROM jobs WHERE id='" + id + "'");
        break;
      case 5:  // expiring
        sql("UPDATE jobs SET data=json_set(data,'$.expires_at'," + std::to_string(start - 5'000) + ") WHERE id='" + id +
            "'");
        break;
      case 6: sql("DELETE FROM jobs WHERE id='" + id + "'"); break;
      case 7:  // its mail summary inputs
        sql("INSERT OR IGNORE INTO mail_summary_inputs(job_id,event_id,message_json,refreshed_at) SELECT j.id,e.id,"
            "'{}',1 FROM jobs j JOIN events e ON e.id=json_extract(j.data,'$.event_ids[0]') WHERE j.id='" + id + "'");
        break;
      case 8:  // a row that does not read as a job, of one that would take part
        if (auto whole = on_db([&](db::Connection& c) { return db::job_from(c, id); });
            whole && whole->source_id == "hooks" && whole->summary_retry.attempts == 0 &&
            !whole->summary_retry.failure_kind) {
          corrupted.emplace(id, *whole);
          sql("UPDATE jobs SET data=json_remove(data,'$.title') WHERE id='" + id + "'");
        }
        break;
      case 9:  // the episode lost, or the backlog no longer pending
        lost = true;
        sql(random() % 2 ? "DELETE FROM meta WHERE key='backlog_episode'"
                         : "UPDATE meta SET value='false' WHERE key='backlog_pending'");
        break;
      case 13:  // its first event is a mail classified since, hidden or mixed
        sql("INSERT OR REPLACE INTO mail_visibility(key,kind) VALUES('mail-" + id + "','" +
            pick({"promotion", "mixed"}) + "')");
        sql("UPDATE events SET data=json_set(data,'$.mail_identity','mail-" + id + "') WHERE id=(SELECT "
            "json_extract(data,'$.event_ids[0]') FROM jobs WHERE id='" + id + "')");
        break;
      case 10: {  // the return is built for real
        auto made = on_db([](db::Connection& c) {
          return db::transaction(c, [&] { return db::briefings::build_return_briefing(c); });
        });
        (void)made;
        break;
      }
      default: break;  // the store as it was
    }
    if (!lost && random() % 4) {  // otherwise as the last build left it
      sql("INSERT OR REPLACE INTO meta(key,value) VALUES('backlog_pending','true')");
      sql("INSERT OR IGNORE INTO meta(key,value) VALUES('backlog_episode','ep-" + std::to_string(step) + "')");
    }
    const int expired_before = std::stoi(one("SELECT COUNT(*) FROM jobs WHERE status='expired'"));
    const Outcome every = build_as([](db::Connection& c) {
      return db::briefings::build_return_briefing(c, db::briefings::BacklogRead::every);
    });
    const auto same = [&](const Outcome& built) {
      if (std::get<0>(every).starts_with("error: ")) return std::get<0>(built) == std::get<0>(every);
      return built == every;
    };
    EXPECT_TRUE(same(build_as([](db::Connection& c) { return db::briefings::build_return_briefing(c); })))
        << "step " << step;
    EXPECT_TRUE(same(build_as([](db::Connection& c) -> tovu::Result<std::vector<jobs::Job>> {
      db::briefings::ReturnBriefingBuild build(std::chrono::steady_clock::duration::zero(), 3);
      std::vector<jobs::Job> made;
      while (!build.ended()) {
        auto window = build.step(c);
        if (!window) return tovu::fail(std::move(window.error()));
        made.insert(made.end(), window->begin(), window->end());
      }
      return made;
    }))) << "step " << step;
    const std::string& answer = std::get<0>(every);
    errors += answer.starts_with("error: ");
    timelines += answer.find("\"summary_mode\":\"timeline\"") != std::string::npos;
    ordinary += answer.starts_with("{") && answer.find("\"summary_mode\":\"timeline\"") == std::string::npos;
    expired += static_cast<int>(std::count_if(std::get<1>(every).begin(), std::get<1>(every).end(), [](const std::string& job) {
                 return job.find("\"status\":\"expired\"") != std::string::npos;
               })) > expired_before;
    for (const auto& [broken, whole] : corrupted) put_job(whole);
    corrupted.clear();
  }
  EXPECT_GT(ordinary, 10);
  EXPECT_GT(timelines, 10);
  EXPECT_GT(errors, 5);
  EXPECT_GT(expired, 5);
}

}  // namespace
