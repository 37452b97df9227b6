// Briefings kept consistent with their originals through real job edits:
// what an edit of an original or of the briefing does, and validation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "domain/model/clock.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/briefings.h"
#include "storage/db/jobs_store.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
using tovu::testing::await;
using tovu::testing::make_event;
using tovu::testing::make_job;
using tovu::testing::make_source;
using tovu::testing::StoreTest;

// The fixture builds a briefing with make, changes it through edit or raw SQL, and reads the
// outcome back with state as a single string, so one table row can state the whole expected
// result. make comes first in each case, as it sets the id_ that state reads.
class Briefing : public StoreTest {
 public:
  std::string id_;  // the briefing

  // A fresh briefing of "a" (two events) and "b" (one), made by a return;
  // a timeline one of two sender-only announcements.
  void make(bool timeline = false) {
    // The wipe lets a table loop call make again with the same ids. state counts the whole
    // briefing_members table, so the expected counts hold only if no member rows of an earlier
    // case survive.
    sql("DELETE FROM jobs; DELETE FROM events; DELETE FROM meta WHERE key LIKE 'backlog%'");
    const std::string source = timeline ? "chat" : "hooks";
    put_source(timeline ? make_source("chat", "notification", R"({"bundle_id":"org.chat","sender_only":true})")
                        : make_source("hooks", "webhook"));
    const std::vector<std::pair<std::string, int>> originals = {{"a", 2}, {"b", 1}};
    // Raised before each use, so all times differ and follow the order of creation: job a 101,
    // events a0 102 and a1 103, job b 104, event b0 105.
    std::int64_t at = 100;
    for (const auto& [id, events] : originals) {
      jobs::Job job = make_job(id, source, timeline ? "queued" : "pending_summary");
      job.created_at = ++at;
      job.original_text = "text " + id;
      if (timeline) {
        job.text = "announcement";
        job.summary_mode = "notification_sender";
      }
      // The ids come out as a0, a1 and b0; the SQL of the validation cases names events by them.
      for (int i = 0; i < events; ++i) {
        jobs::EventRecord event = make_event(id + std::to_string(i), source, ++at);
        event.source_kind = timeline ? "notification" : "webhook";
        put_event(event);
        job.event_ids.push_back(event.id);
      }
      put_job(job);
    }
    // The briefing is built while a backlog is marked as pending. The build uses the marker up,
    // which is why state ends in "-" right after make.
    sql("INSERT INTO meta(key,value) VALUES('backlog_pending','true'),('backlog_episode','ep')");
    auto made = on_db([](db::Connection& c) {
      return db::transaction(c, [&] { return db::briefings::build_return_briefing(c); });
    });
    // ASSERT leaves only make, not the calling test, so on a failure id_ keeps its former value.
    ASSERT_TRUE(made && made->size() == 1u) << (made ? "" : made.error().message);
    id_ = made->front().id;
  }
  // The change goes through update_job, so the store's own handling of briefings and members runs
  // with it. The callback itself reports success, so an error here comes from the store.
  void edit(const std::string& id, std::function<void(jobs::Job&)> change) {
    auto edited = await(db_.update_job(id, [change](jobs::Job& job) -> tovu::Result<void> {
      change(job);
      return {};
    }));
    ASSERT_TRUE(edited) << edited.error().message;
  }
  // A store error fails the test and reads as false; an answer of false alone is a normal result,
  // which the caller compares.
  bool validate(const std::string& id) {
    auto valid = await(db_.validate_briefing(id));
    EXPECT_TRUE(valid) << valid.error().message;
    return valid && *valid;
  }
  // briefing status|a status|b status|member rows|backlog pending
  std::string state() {
    // The handled flag is shown beside the status because the two change separately: an original
    // can stay a briefing_member and still be handled.
    const auto status = [&](const std::string& id) {
      const jobs::Job job = stored(id);
      return job.status + (job.handled ? "+handled" : "");
    };
    // The inner SELECT gives NULL when the key is absent, and ifnull turns that into "-". A fresh
    // webhook briefing reads "pending_summary|briefing_member|briefing_member|2|-".
    return status(id_) + "|" + status("a") + "|" + status("b") + "|" +
           one("SELECT COUNT(*) FROM briefing_members") + "|" +
           one("SELECT ifnull((SELECT value FROM meta WHERE key='backlog_pending'),'-')");
  }
};

// An edit that breaks the membership of one original cancels the briefing, releases the other
// original, removes both member rows and marks the backlog as pending again. An edit that ends the
// briefing keeps the rows: completed leaves the originals held, while skipped, cancelled and
// expired pass on to them.
TEST_F(Briefing, EditsOfOriginalsAndOfTheBriefing) {
  const std::string held = "pending_summary|briefing_member|briefing_member|2|-";
  struct Case {
    const char* name;
    bool timeline;
    // Empty stands for the briefing itself, whose id is not known until make has run.
    std::string job;  // edited
    std::function<void(jobs::Job&)> change;
    std::string state;
  };
  // Handling a, for example, leaves it briefing_member+handled, while b goes back to
  // pending_summary. Timeline originals are never held: they stay queued beside their briefing,
  // and after it is cancelled.
  const std::vector<Case> cases = {
      {"a held original's new text", false, "a", [](jobs::Job& j) { j.text = "new"; }, held},
      {"a held original handled", false, "a", [](jobs::Job& j) { j.handled = true; },
       "cancelled|briefing_member+handled|pending_summary|0|true"},
      {"a held original taken out of the briefing", false, "b", [](jobs::Job& j) { j.status = "queued"; },
       "cancelled|pending_summary|queued|0|true"},
      {"the briefing completed", false, "", [](jobs::Job& j) { j.status = "completed"; },
       "completed|briefing_member|briefing_member|2|-"},
      {"the briefing skipped", false, "", [](jobs::Job& j) { j.status = "skipped"; },
       "skipped|skipped|skipped|2|-"},
      {"the briefing cancelled and handled", false, "",
       [](jobs::Job& j) {
         // Both fields are set in one edit, and the originals take over both.
         j.status = "cancelled";
         j.handled = true;
       },
       "cancelled+handled|cancelled+handled|cancelled+handled|2|-"},
      {"a timeline original queued again", true, "a", [](jobs::Job& j) { j.text = "again"; },
       "pending_summary|queued|queued|2|-"},
      {"a timeline original archived", true, "a", [](jobs::Job& j) { j.archived = true; },
       "cancelled|queued|queued|0|true"},
      {"a timeline briefing expired", true, "", [](jobs::Job& j) { j.status = "expired"; },
       "expired|expired|expired|2|-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.timeline);
    edit(c.job.empty() ? id_ : c.job, c.change);
    EXPECT_EQ(state(), c.state);
  }
}

// validate does more than answer: a webhook briefing that no longer matches its originals is
// dissolved by the call, which gives the same state as a breaking edit.
TEST_F(Briefing, ValidationDissolvesAStaleBriefing) {
  const std::string valid = "pending_summary|briefing_member|briefing_member|2|-";
  const std::string dissolved = "cancelled|pending_summary|pending_summary|0|true";
  struct Case {
    const char* name;
    bool timeline;
    // Run straight on the tables, past update_job, so that validate is the first to notice the
    // change.
    std::string sql;
    bool answer;
    std::string state;
  };
  // Order counts for webhook briefings: b0, a0, a1 instead of a0, a1, b0 dissolves one, while a
  // timeline accepts b0, a1, a0. A member past its expiry becomes expired itself, and only the
  // other one is released.
  const std::vector<Case> cases = {
      {"as made", false, "", true, valid},
      {"an event handled meanwhile", false, "UPDATE events SET data=json_set(data,'$.handled',1) WHERE id='b0'",
       false, dissolved},
      {"an event gone", false, "DELETE FROM events WHERE id='a1'", false, dissolved},
      {"its events in another order", false,
       "UPDATE jobs SET data=json_set(data,'$.event_ids',json('[\"b0\",\"a0\",\"a1\"]')) WHERE "
       "json_extract(data,'$.kind')='briefing'",
       false, dissolved},
      {"the source no longer summarises", false,
       "UPDATE sources SET data=json_set(data,'$.summary_enabled',0) WHERE id='hooks'", false, dissolved},
      {"a member expired", false,
       "UPDATE jobs SET data=json_set(data,'$.expires_at',1) WHERE id='a'", false,
       "cancelled|expired|pending_summary|0|true"},
      {"a timeline as made", true, "", true, "pending_summary|queued|queued|2|-"},
      {"a timeline's events in another order", true,
       "UPDATE jobs SET data=json_set(data,'$.event_ids',json('[\"b0\",\"a1\",\"a0\"]')) WHERE "
       "json_extract(data,'$.kind')='briefing'",
       true, "pending_summary|queued|queued|2|-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.timeline);
    if (!c.sql.empty()) sql(c.sql);
    // This has to run before state, because the dissolving happens inside it.
    EXPECT_EQ(validate(id_), c.answer);
    EXPECT_EQ(state(), c.state);
  }
  // A job that is no briefing is valid as it stands.
  EXPECT_TRUE(validate("a"));
}

TEST_F(Briefing, DissolvingAnEndedBriefingChangesNothing) {
  make();
  // The status is kept in a column and in the JSON data; both are set so that they agree whichever
  // one is read.
  sql("UPDATE jobs SET status='completed',data=json_set(data,'$.status','completed') WHERE id='" + id_ + "'");
  auto done = on_db([&](db::Connection& c) { return db::briefings::dissolve(c, id_, "why"); });
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(state(), "completed|briefing_member|briefing_member|2|-");
}

// Finishing a replay completes the replay job alone; the briefing stays queued and its originals
// stay held.
TEST_F(Briefing, AFinishedReplayLeavesTheMembers) {
  make();
  edit(id_, [](jobs::Job& j) {
    j.status = "queued";
    j.text = "briefing text";
  });
  jobs::Job replay = make_job("replay", "local-ui", "playing");
  replay.kind = "speak";
  replay.replay_of = id_;
  replay.text = "briefing text";
  put_job(replay);
  // The id passed is that of the replay; replay_of is what ties it to the briefing.
  auto finished = on_db([](db::Connection& c) {
    return db::transaction(c, [&] { return db::briefings::finish_briefing_playback(c, "replay", 5); });
  });
  ASSERT_TRUE(finished) << finished.error().message;
  // The call succeeds but answers false, so the error and the answer are checked apart.
  EXPECT_FALSE(*finished);
  EXPECT_EQ(stored("replay").status, "completed");
  EXPECT_EQ(state(), "queued|briefing_member|briefing_member|2|-");
}

}  // namespace
