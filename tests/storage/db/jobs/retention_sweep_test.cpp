// The hourly sweep of old history on one fixture: what goes and what stays
// at the cutoff, and the old events' reading of the job_events side table
// checked against the plain statement over every job's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "storage/db/connection.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/retention.h"
#include "storage/db/store_stamp.h"
#include "storage/db/usage.h"
#include "tests/storage/db/jobs/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace jobs = tovu::domain::model::jobs;
using tovu::testing::make_event;
using tovu::testing::make_job;
using tovu::testing::make_source;

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kNow = 400 * kDay;
constexpr std::int64_t kCutoff = kNow - 7 * kDay;
constexpr std::int64_t kYearAgo = kNow - 365 * kDay;

class RetentionSweepTest : public tovu::testing::StoreTest {
 public:
  void SetUp() override { put_source(make_source("s", "webhook")); }

  jobs::Job job(const std::string& id, const std::string& status, std::int64_t created,
                std::vector<std::string> events = {}) {
    jobs::Job j = make_job(id, "s", status);
    j.created_at = created;
    j.event_ids = std::move(events);
    return j;
  }
  void event(const std::string& id, std::int64_t created) { put_event(make_event(id, "s", created)); }
  bool has_job(const std::string& id) { return one("SELECT count(*) FROM jobs WHERE id='" + id + "'") == "1"; }
  bool has_event(const std::string& id) {
    return one("SELECT count(*) FROM events WHERE id='" + id + "'") == "1";
  }
  void sweep(std::int64_t cutoff, std::int64_t now) {
    auto swept = tovu::testing::await(db_.sweep_history(cutoff, now));
    ASSERT_TRUE(swept) << swept.error().message;
  }

  // The fixture of the keep rules.
  void seed() {
    put_job(job("edge", "completed", kCutoff));
    put_job(job("just-old", "completed", kCutoff - 1));
    put_job(job("failed-old", "failed", kYearAgo));
    jobs::Job archived = job("archived", "completed", kYearAgo);
    archived.archived = true;
    put_job(archived);
    jobs::Job unhandled = job("reminder-open", "completed", kYearAgo);
    unhandled.kind = "reminder";
    put_job(unhandled);
    jobs::Job handled = job("reminder-handled", "completed", kYearAgo);
    handled.kind = "reminder";
    handled.handled = true;
    put_job(handled);
    jobs::Job cancelled = job("reminder-cancelled", "cancelled", kYearAgo);
    cancelled.kind = "reminder";
    put_job(cancelled);
    // An old played briefing with its old members goes whole; an old member
    // of a briefing still waiting stays.
    jobs::Job briefing = job("briefing-done", "completed", kYearAgo);
    briefing.kind = "briefing";
    put_job(briefing);
    put_job(job("member-done", "completed", kYearAgo));
    put_job(job("briefing-open", "queued", kYearAgo));
    put_job(job("member-kept", "completed", kYearAgo));
    sql("INSERT INTO briefing_members(briefing_job_id,original_job_id,episode_id,ordinal) VALUES "
        "('briefing-done','member-done','ep',0),('briefing-open','member-kept','ep',0)");
    // Old events: one listed by a job that stays, one by a job that goes,
    // one listed by nobody, one new.
    event("ev-kept", kYearAgo);
    event("ev-freed", kYearAgo);
    event("ev-loose", kYearAgo);
    event("ev-new", kNow);
    put_job(job("lists-kept", "queued", kYearAgo, {"ev-kept"}));
    put_job(job("lists-freed", "completed", kYearAgo, {"ev-freed"}));
    // Mail bodies synced before the cutoff: one still being analysed.
    sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,analysis_state,"
        "analysis_json,synced_at) VALUES ('m-working','a','INBOX',1,1,'{}','working','{}'," +
        std::to_string(kYearAgo) + "),('m-done','a','INBOX',1,2,'{}','done','{}'," + std::to_string(kYearAgo) +
        ")");
  }
};

TEST_F(RetentionSweepTest, OldEndedHistoryGoesAndEverythingStillNeededStays) {
  seed();
  sweep(kCutoff, kNow);
  struct Kept {
    const char* id;
    bool kept;
  } cases[] = {
      {"edge", true},           {"just-old", false},         {"failed-old", true},
      {"archived", true},       {"reminder-open", true},     {"reminder-handled", false},
      {"reminder-cancelled", false}, {"briefing-done", false}, {"member-done", false},
      {"briefing-open", true},  {"member-kept", true},       {"lists-kept", true},
      {"lists-freed", false},
  };
  for (const Kept& c : cases) EXPECT_EQ(has_job(c.id), c.kept) << c.id;
  EXPECT_EQ(rows("SELECT original_job_id FROM briefing_members"), std::vector<std::string>{"member-kept"});
  EXPECT_TRUE(has_event("ev-kept"));
  EXPECT_FALSE(has_event("ev-freed"));
  EXPECT_FALSE(has_event("ev-loose"));
  EXPECT_TRUE(has_event("ev-new"));
  EXPECT_EQ(rows("SELECT key||':'||analysis_state||':'||COALESCE(message_json,'-') FROM mail_ledger ORDER BY key"),
            (std::vector<std::string>{"m-done:expired:-", "m-working:working:{}"}));
}

TEST_F(RetentionSweepTest, OldEventsGoExactlyAsThePlainStatementOverEveryJobWouldHaveThem) {
  seed();
  jobs::Job deleted = job("deleted-lister", "completed", kNow, {"ev-loose"});
  deleted.deleted = true;
  put_job(deleted);
  const std::string plain =
      "SELECT id FROM events WHERE created_at<" + std::to_string(kCutoff) +
      " AND NOT EXISTS (SELECT 1 FROM external_batch_members m JOIN external_batches b ON b.id=m.batch_id WHERE "
      "m.event_id=events.id AND b.state IN ('collecting','ready','recovering','processing')) AND NOT EXISTS "
      "(SELECT 1 FROM jobs j, json_each(j.data,'$.event_ids') ids WHERE ids.value=events.id) ORDER BY id";
  const std::vector<std::string> before = rows("SELECT id FROM events ORDER BY id");
  sweep(kCutoff, kNow);
  // Nothing the plain statement would still delete is left...
  EXPECT_EQ(rows(plain), std::vector<std::string>{});
  // ...and nothing went that a remaining job lists.
  const std::vector<std::string> after = rows("SELECT id FROM events ORDER BY id");
  for (const std::string& id : before) {
    if (std::find(after.begin(), after.end(), id) != after.end()) continue;
    EXPECT_EQ(one("SELECT count(*) FROM jobs j, json_each(j.data,'$.event_ids') ids WHERE ids.value='" + id + "'"),
              "0")
        << id;
  }
  EXPECT_TRUE(has_event("ev-loose"));  // a deleted-marked job still names it
  EXPECT_TRUE(has_event("ev-kept"));
}

TEST_F(RetentionSweepTest, UsageKeepsThirtyDaysWhateverTheRetention) {
  db::usage::UsageEvent use{"p", "summary", 1, 1, 0, 0};
  const std::int64_t now = tovu::domain::model::now_ms();
  ASSERT_TRUE(tovu::testing::await(db_.record_usage(use, now - 31 * kDay)));
  ASSERT_TRUE(tovu::testing::await(db_.record_usage(use, now - 29 * kDay)));
  sweep(now - 365 * kDay, now);
  EXPECT_EQ(one("SELECT count(*) FROM usage_metrics"), "1");
}

// A sweep over a store nobody wrote since the last sweep forgot nothing
// runs again only once its cutoff passes the next dated row (the usage
// days are pruned anew each time). Along a random walk of history around
// the cutoff and clock moves, each sweep leaves what the plain sweep
// leaves: the plain one right after, at the same cutoff, forgets nothing.
// A store from before the list of gone jobs: the receipt and the index row
// a job deleted then left behind are found when the list is made, and the
// next sweep settles them (a tombstone, no index row); the job that stays
// keeps its own, and the list is empty after.
TEST_F(RetentionSweepTest, WhatADeletedJobOfAnOlderStoreLeftIsSettledByTheNextSweep) {
  put_job(job("kept", "completed", kNow));
  put_job(job("left", "completed", kNow));
  sql("INSERT INTO receipts VALUES('s','k1','fp','kept',1),('s','k2','fp','left',2)");
  sql("DROP TRIGGER gone_jobs_job; DROP TRIGGER gone_jobs_batch; DROP TABLE gone_jobs;"
      "DELETE FROM jobs WHERE id='left'");
  EXPECT_EQ(rows("SELECT job_id FROM jobs_fts_indexed ORDER BY 1"), (std::vector<std::string>{"kept", "left"}));
  auto migrated = on_db([](db::Connection& c) { return db::retention::migrate(c); });
  ASSERT_TRUE(migrated) << migrated.error().message;
  EXPECT_EQ(rows("SELECT id FROM gone_jobs"), std::vector<std::string>{"left"});
  sweep(kCutoff, kNow);
  EXPECT_EQ(rows("SELECT job_id||':'||state FROM receipt_tombstones"), std::vector<std::string>{"left:expired"});
  EXPECT_EQ(rows("SELECT job_id FROM jobs_fts_indexed"), std::vector<std::string>{"kept"});
  EXPECT_EQ(one("SELECT count(*) FROM gone_jobs"), "0");
  // From then on the triggers keep the list: a job deleted behind the
  // store's back, and an external batch, are settled alike.
  sql("INSERT INTO receipts VALUES('s','k3','fp','batch',3)");
  sql("INSERT INTO external_batches(id,source_id,state,first_at,last_at,due_at,source_json,priority,request_count) "
      "VALUES('batch','s','done',1,1,1,'{}','normal',1)");
  sql("DELETE FROM external_batches WHERE id='batch'; DELETE FROM jobs WHERE id='kept'");
  sweep(kCutoff, kNow);
  EXPECT_EQ(rows("SELECT job_id FROM receipt_tombstones ORDER BY 1"),
            (std::vector<std::string>{"batch", "kept", "left"}));
  EXPECT_EQ(one("SELECT count(*) FROM jobs_fts_indexed") + one("SELECT count(*) FROM gone_jobs"), "00");
}

TEST_F(RetentionSweepTest, TheMarkedSweepLeavesWhatThePlainSweepLeavesAlongARandomWalk) {
  std::mt19937 random(64);
  std::int64_t now = kNow;
  const auto stamp = [&] {
    auto read = tovu::testing::await(db::store_stamp(db_));
    if (!read) throw std::runtime_error(read.error().message);
    return *read;
  };
  const auto near = [&](std::int64_t cutoff) { return cutoff + static_cast<std::int64_t>(random() % (4 * 3'600'000)) - 3'600'000; };
  int marked = 0;
  for (int step = 0; step < 200; ++step) {
    const std::string id = std::to_string(random() % 12);
    const std::int64_t cutoff = now - 7 * kDay;
    switch (random() % 9) {
      case 0: put_job(job("j" + id, random() % 3 ? "completed" : "queued", near(cutoff))); break;
      case 1: event("e" + id, near(cutoff)); break;
      case 2:
        sql("INSERT OR REPLACE INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,analysis_state,"
            "analysis_json,synced_at) VALUES ('m" + id + "','a','INBOX',1," + id + ",'{}','" +
            (random() % 3 ? "done" : "working") + "','{}'," + std::to_string(near(cutoff)) + ")");
        break;
      case 3: {
        db::usage::UsageEvent use{"p", "summary", 1, 1, 0, 0};
        ASSERT_TRUE(tovu::testing::await(db_.record_usage(use, now - static_cast<std::int64_t>(29 + random() % 3) * kDay)));
        break;
      }
      case 4: sql("DELETE FROM jobs WHERE id='j" + id + "'"); break;
      default: break;  // the store as it was
    }
    now += static_cast<std::int64_t>(random() % (3 * 3'600'000));
    const std::int64_t at = now - 7 * kDay;
    const db::StoreStamp before = stamp();
    sweep(at, now);
    const db::StoreStamp after = stamp();
    marked += before == after && db_.counts_cache()->quiet.history_sweep.lock_anyway()->has_value();
    db_.counts_cache()->quiet.history_sweep.lock_anyway()->reset();
    sweep(at, now);
    EXPECT_EQ(stamp(), after) << "step " << step;
  }
  EXPECT_GT(marked, 40);
}

}  // namespace
