// Clearing the message history on a real database seeded with every kind
// of row it removes or keeps.
#include "storage/db/retention.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/model/jobs/job.h"
#include "storage/db/intake.h"
#include "storage/db/playback/store_fixture.h"
#include "storage/db/receipts.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::exec_file;
using tovu::testing::make_job;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;

using Rows = std::vector<std::string>;

// seed fills the tables that clearing touches, mostly in pairs: a row that must go or change next
// to one that must stay.
class ClearHistory : public tovu::testing::StoreTest {
 protected:
  // The reminder and the event share e2, and e4 belongs to no job, so keeping events has to follow
  // the surviving job. The briefing has no receipt and should leave no tombstone.
  void seed() {
    Job reminder = make_job("reminder", "reminder", "queued");
    reminder.event_ids = {"e1", "e2"};
    put(reminder);
    Job event = make_job("event", "event", "completed");
    event.event_ids = {"e2", "e3"};
    put(event);
    put(make_job("briefing", "briefing", "queued"));
    for (const char* id : {"e1", "e2", "e3", "e4"}) put_event(id, "src", 1);
    // Two receipts name the job "event", at 100 and 50, and "gone" already has a tombstone. The
    // three mails cover an analysis that is done, failed and pending. Several inserts name no
    // columns and depend on the tables' column order.
    sql(R"(
      INSERT INTO receipts VALUES('src','k1','fp','event',100),('src','k2','fp','event',50),
                                 ('src','k3','fp','reminder',70),('src','k4','fp','gone',80);
      INSERT INTO receipt_tombstones VALUES('gone','src',10,'expired');
      INSERT INTO playback_runs VALUES('run','event','event','key',1,2,2);
      INSERT INTO playback_baselines VALUES('event',1);
      INSERT INTO speech_audio VALUES('event','k',x'00'),('reminder','k',x'01');
      INSERT INTO agent_activity(id,session,occurred_at,pending,closed,dismissed,job_id,data,
                                 fingerprint) VALUES('a1','s',1,1,0,0,'reminder','{}','f');
      INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,header_json,
                              body_state,body_error,analysis_state,analysis_json,error,
                              claimed_run,reminded_at)
        VALUES('m-done','acct','INBOX',1,1,'{}','{}','loaded',NULL,'done','{}','e','run',5),
              ('m-failed','acct','INBOX',1,2,'{}',NULL,'failed','bad','failed',NULL,'e',NULL,NULL),
              ('m-pending','acct','INBOX',1,3,NULL,NULL,'not_loaded',NULL,'pending',NULL,NULL,
               NULL,NULL);
      INSERT INTO mail_language_cache(key,language,base_analysis,base_message,analysis_json)
        VALUES('m-done','en','{}',NULL,'{}');
      INSERT INTO mail_visibility VALUES('m-done','promotion');
      INSERT INTO mail_reviews VALUES('review','src',1,'{}');
      INSERT INTO mail_review_members VALUES('review','m-done');
      INSERT INTO mail_review_scope_delivery(scope_key,job_id) VALUES('scope','event');
      INSERT INTO external_batches VALUES('batch','src','done',1,1,1,NULL,'{}','normal',1);
      INSERT INTO external_batch_members VALUES('batch','e4','h',1,NULL);
      INSERT INTO briefing_members VALUES('briefing','event','timeline:1',0);
      INSERT INTO control_operations VALUES
        ('auto-accepted','automation','r1','run','fp','accepted',1,1),
        ('auto-running','automation','r2','run','fp','running',1,1),
        ('gui-accepted','gui','r3','save','fp','accepted',1,1);
      INSERT INTO automation_dispatches VALUES('d1','ev','rule','v1','{}','{}');
      INSERT INTO automation_runs VALUES('auto-running',1,'{}');
      INSERT INTO reminder_plans VALUES('plan','src','{}');
      INSERT INTO meta VALUES('backlog_pending','1'),('backlog_episode','2'),('keep','3');
    )");
  }
};

TEST_F(ClearHistory, LeavesRemindersWithTheirEventsAndTombstonesForReceiptedJobs) {
  seed();
  ASSERT_EQ(outcome(await(db().clear_history())), "ok");
  // The kind decides, not the status: the briefing is queued like the reminder and is removed all
  // the same.
  EXPECT_EQ(rows("SELECT id FROM jobs"), Rows{"reminder"});
  // e2 stays because the reminder holds it, though the removed event held it too. e3 and e4 have
  // no surviving job.
  EXPECT_EQ(rows("SELECT id FROM events ORDER BY id"), (Rows{"e1", "e2"}));
  // One tombstone per receipted job, dated by its earliest receipt: 50 and not 100 for "event".
  // The reminder gets one although its job remains, and the existing tombstone of "gone" keeps its
  // own date and state.
  EXPECT_EQ(rows("SELECT job_id||' '||source_id||' '||created_at||' '||state FROM "
                 "receipt_tombstones ORDER BY job_id"),
            (Rows{"event src 50 cancelled", "gone src 10 expired", "reminder src 70 cancelled"}));
  // Receipts stay, since they lead a repeated request key to its job id and from there to the
  // tombstone.
  EXPECT_EQ(value("SELECT COUNT(*) FROM receipts"), "4");
  EXPECT_EQ(rows("SELECT job_id FROM speech_audio"), Rows{"reminder"});
  // Some of these rows point to things that survive, such as the activity of the reminder and the
  // run of the operation "auto-running". They are cleared nevertheless.
  for (const char* table :
       {"playback_runs", "playback_baselines", "agent_activity", "mail_language_cache",
        "mail_visibility", "mail_reviews", "mail_review_members", "mail_review_scope_delivery",
        "external_batches", "external_batch_members", "briefing_members", "automation_runs"}) {
    EXPECT_EQ(value(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  }
  // COALESCE yields the first value that is not NULL, so "-" appears when all seven columns were
  // emptied. The ledger rows themselves remain; a finished analysis becomes "expired", a failed or
  // pending one "pending".
  EXPECT_EQ(rows("SELECT key||' '||body_state||' '||analysis_state||' '||"
                 "COALESCE(message_json,header_json,body_error,analysis_json,error,claimed_run,"
                 "reminded_at,'-') FROM mail_ledger ORDER BY key"),
            (Rows{"m-done expired expired -", "m-failed expired pending -",
                  "m-pending expired pending -"}));
  // Cancelled is the automation operation that was accepted but had not started. A running one and
  // one from the GUI keep their state.
  EXPECT_EQ(rows("SELECT id||' '||state FROM control_operations ORDER BY id"),
            (Rows{"auto-accepted cancelled", "auto-running running", "gui-accepted accepted"}));
  // The dispatch row stays, and "cleared" appears when both of its JSON columns are NULL.
  EXPECT_EQ(value("SELECT COALESCE(rule_json,payload_json,'cleared') FROM automation_dispatches"),
            "cleared");
  EXPECT_EQ(value("SELECT COUNT(*) FROM reminder_plans"), "1");
  EXPECT_EQ(rows("SELECT key FROM meta WHERE key IN ('backlog_pending','backlog_episode','keep')"),
            Rows{"keep"});
  // The search index must lose the removed jobs too, or a search could find text that was cleared.
  EXPECT_EQ(rows("SELECT job_id FROM jobs_fts"), Rows{"reminder"});

  // A repeated keyed request whose job is gone finds the tombstone.
  auto answer =
      on_thread([](db::Connection& c) { return db::receipts::tombstone_for_job(c, "event"); });
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->kind, "receipt");
  EXPECT_EQ(answer->status, "cancelled");
  EXPECT_EQ(answer->source_id, "src");
  EXPECT_EQ(answer->created_at, 50);
  EXPECT_TRUE(answer->deleted);
  EXPECT_TRUE(answer->handled);
}

TEST_F(ClearHistory, ARepeatedKeyedRequestIsAnsweredWithItsTombstone) {
  put_source("api", "local");
  // Reads the seeded source back from its row, because the request below needs the whole Source
  // object and not just its id.
  auto source = on_thread([](db::Connection& c) -> tovu::Result<tovu::domain::model::jobs::Source> {
    auto data = db::query_text(c, "SELECT data FROM sources WHERE id='api'");
    if (!data) return tovu::fail(std::move(data.error()));
    return tovu::domain::model::jobs::Source::from_text(data->value_or(""));
  });
  ASSERT_TRUE(source) << source.error().message;
  // Builds a new request on each call, since ingest takes it by move. The fixed request_key makes
  // the second call a repeat of the first.
  auto ingest = [&] {
    db::jobs_store::Ingest request;
    request.item.text = "Build finished";
    request.source = *source;
    request.kind = "speak";
    request.request_key = "key-1";
    return await(db().ingest(std::move(request)));
  };
  auto first = ingest();
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_EQ(outcome(await(db().clear_history())), "ok");
  auto repeated = ingest();
  ASSERT_TRUE(repeated) << repeated.error().message;
  // The repeat gets the id of the cleared job and creates nothing, so a client that retries after
  // the clearing does not have its text spoken again.
  EXPECT_FALSE(repeated->created);
  EXPECT_EQ(repeated->job.id, first->job.id);
  EXPECT_EQ(repeated->job.kind, "receipt");
  EXPECT_EQ(repeated->job.status, "cancelled");
  EXPECT_EQ(value("SELECT COUNT(*) FROM jobs"), "0");
}

TEST_F(ClearHistory, AFailureClearsNothing) {
  seed();
  // Makes the clearing fail partway, when it removes entries of the search index. RAISE(ABORT)
  // undoes just the failing statement, so the earlier deletions come back only if the whole
  // clearing is one transaction.
  sql("CREATE TRIGGER broken_index BEFORE DELETE ON jobs_fts_indexed BEGIN "
      "SELECT RAISE(ABORT,'index unavailable'); END");
  EXPECT_EQ(outcome(await(db().clear_history())), "index unavailable");
  // The counts are those of seed: three jobs, the one tombstone for "gone" and one activity row.
  EXPECT_EQ(value("SELECT COUNT(*) FROM jobs"), "3");
  EXPECT_EQ(value("SELECT COUNT(*) FROM receipt_tombstones"), "1");
  EXPECT_EQ(value("SELECT COUNT(*) FROM agent_activity"), "1");
}

TEST(ClearHistoryFile, SwitchesAFileWithoutAutoVacuumToIncremental) {
  tovu::testing::TempDir dir;
  const auto file = dir / "tovu.sqlite";
  // The table is created before the store opens the file, which fixes the mode as none in an
  // existing database.
  exec_file(file,
            "PRAGMA auto_vacuum=NONE; CREATE TABLE meta(key TEXT PRIMARY KEY,value TEXT NOT "
            "NULL);");
  ASSERT_EQ(scalar(file, "PRAGMA auto_vacuum"), "0");
  auto database = open_database(file);
  EXPECT_EQ(outcome(await(database.clear_history())), "ok");
  auto mode =
      database.call_blocking([](db::Connection& c) { return db::retention::auto_vacuum_mode(c); });
  EXPECT_EQ(mode, tovu::Result<std::int64_t>(2));
  // A second clearing finds the file already switched and must succeed as well.
  EXPECT_EQ(outcome(await(database.clear_history())), "ok");
  close_database(database);
}

}  // namespace
