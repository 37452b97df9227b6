// Row readers, job rows, the search translators and usage recording, on a
// real database through its thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/model/jobs/automation.h"
#include "domain/model/jobs/job.h"
#include "domain/reminders/plan.h"
#include "storage/db/job_rows.h"
#include "storage/db/jobs_store.h"
#include "storage/db/playback.h"
#include "storage/db/receipts.h"
#include "storage/db/reminders.h"
#include "storage/db/rows.h"
#include "storage/db/search.h"
#include "storage/db/tokens.h"
#include "storage/db/usage.h"
#include "storage/db_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::Result;
using tovu::domain::model::jobs::AutomationRun;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::column_of;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;
using tovu::testing::TempDir;

using Rows = std::vector<std::string>;

// Gives each test its own database in a temporary directory. Tests write through the handle's
// thread, and check the stored rows with scalar() and column_of(), which take the file's path.
class Readers : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(file())); }
  void TearDown() override { close_database(*handle_); }
  std::filesystem::path file() const { return dir_ / "tovu.sqlite"; }
  template <class F>
  auto on_thread(F work) {
    // Runs work as given and opens no transaction of its own.
    return handle_->call_blocking(std::move(work));
  }
  void sql(const std::string& text) {
    // A failed ASSERT returns from sql() alone, so the calling test carries on after the failure
    // is recorded.
    ASSERT_EQ(outcome(on_thread([text](db::Connection& c) { return c.execute_batch(text); })), "ok");
  }

  // Declared before the handle, so that the handle is destroyed first, while its directory still
  // exists.
  TempDir dir_;
  std::optional<db::Database> handle_;
};

// Both times start at 100, so a later write with other values shows which of the two columns
// moves.
Job job(const std::string& id, const std::string& status) {
  Job j;
  j.id = id;
  j.source_id = "src";
  j.kind = "event";
  j.status = status;
  j.title = "Title";
  j.text = "Text";
  j.priority = "normal";
  j.sensitivity = "normal";
  j.created_at = 100;
  j.ready_at = 100;
  return j;
}

TEST_F(Readers, JsonRowsReadsAllOrNothing) {
  const auto runs = [&] {
    return on_thread([](db::Connection& c) {
      return db::json_rows(c, "SELECT data FROM automation_runs ORDER BY id", &AutomationRun::from_json);
    });
  };
  // An empty table is a success with no elements, not an error.
  auto empty = runs();
  ASSERT_EQ(outcome(empty), "ok");
  EXPECT_TRUE(empty->empty());
  AutomationRun run;
  run.id = "a";
  run.rule_id = "r";
  sql("INSERT INTO automation_runs VALUES('a',1,'" + run.write_json() + "')");
  auto one = runs();
  ASSERT_EQ(outcome(one), "ok");
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ(one->front(), run);
  // Valid JSON that lacks a required field. Row a is still good, yet the whole read fails. Column
  // 10 in the message is the closing brace of the ten-character text.
  sql("INSERT INTO automation_runs VALUES('b',1,'{\"id\":\"b\"}')");
  EXPECT_EQ(outcome(runs()), "missing field `rule_id` at line 1 column 10");
  sql("INSERT INTO automation_runs VALUES('c',1,x'00')");
  // json_rows takes no values to bind, so a query with a placeholder fails on its parameter count.
  auto with_parameter = on_thread([](db::Connection& c) {
    return db::json_rows(c, "SELECT data FROM automation_runs WHERE id=?1", &AutomationRun::from_json);
  });
  EXPECT_EQ(outcome(with_parameter), "Wrong number of parameters passed to query. Got 0, needed 1");
}

TEST_F(Readers, SingleRowReadersTellNoRowFromAValue) {
  sql("INSERT INTO receipts VALUES('s','k','fp','job',1);"
      "INSERT INTO jobs VALUES('j','s','queued',1,1,'{}');"
      "INSERT INTO playback_runs VALUES('r','j','j','t',1,NULL,NULL);");
  auto found = on_thread([](db::Connection& c) { return db::receipts::query_receipt(c, "s", "k"); });
  ASSERT_EQ(outcome(found), "ok");
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->fingerprint, "fp");
  EXPECT_EQ((*found)->job_id, "job");
  auto none = on_thread([](db::Connection& c) { return db::receipts::query_receipt(c, "s", "other"); });
  // A missing row is a success holding an empty optional. The outcome is checked first to keep
  // that apart from a failed query.
  ASSERT_EQ(outcome(none), "ok");
  EXPECT_FALSE(*none);
  auto meta = on_thread([](db::Connection& c) { return db::meta_row(c, "nothing"); });
  ASSERT_EQ(outcome(meta), "ok");
  EXPECT_FALSE(*meta);
  // The run exists but its completed_at is NULL, so it does not count until the update below fills
  // it.
  EXPECT_FALSE(*on_thread([](db::Connection& c) { return db::playback::has_completed_run(c, "j"); }));
  sql("UPDATE playback_runs SET completed_at=5");
  EXPECT_TRUE(*on_thread([](db::Connection& c) { return db::playback::has_completed_run(c, "j"); }));
  EXPECT_FALSE(*on_thread([](db::Connection& c) { return db::playback::has_completed_run(c, "x"); }));
  sql("INSERT INTO meta VALUES('number',1)");  // stored as text by the column's affinity
  auto text = on_thread([](db::Connection& c) { return db::meta_row(c, "number"); });
  EXPECT_EQ(text->value_or(""), "1");
  // A column of another type is the reader's type error.
  auto number = on_thread([](db::Connection& c) { return db::query_text(c, "SELECT 1 AS n"); });
  EXPECT_EQ(outcome(number), "Invalid column type Integer at index: 0, name: n");
  // NULL in a row that exists is a type error as well, and is not taken for a missing row.
  auto null = on_thread([](db::Connection& c) { return db::query_text(c, "SELECT NULL AS v"); });
  EXPECT_EQ(outcome(null), "Invalid column type Null at index: 0, name: v");
}

TEST_F(Readers, BlobsAreBoundAndReadOnlyAsBlobs) {
  using Bytes = std::vector<std::uint8_t>;
  auto blob = [&](std::string query) {
    return on_thread([query](db::Connection& c) -> Result<Bytes> {
      auto statement = db::Statement::prepare(c, query);
      if (!statement) return tovu::fail(std::move(statement.error()));
      // step() can fail or find no row, and both must be ruled out before a column is read.
      if (auto row = statement->step(); !row || !*row) return tovu::fail("no row");
      return statement->blob(0);
    });
  };
  EXPECT_EQ(blob("SELECT x'00ff' AS b"), Result<Bytes>(Bytes{0, 255}));
  // A blob of length zero is a value in its own right, distinct from NULL.
  EXPECT_EQ(blob("SELECT zeroblob(0) AS b"), Result<Bytes>(Bytes{}));
  EXPECT_EQ(outcome(blob("SELECT 'text' AS b")), "Invalid column type Text at index: 0, name: b");
  auto bound = on_thread([](db::Connection& c) -> Result<Bytes> {
    auto statement = db::Statement::prepare(c, "SELECT ?1 AS b");
    if (!statement) return tovu::fail(std::move(statement.error()));
    // An empty vector may have a null data pointer, which SQLite would bind as NULL. Reading back
    // an empty blob, and not a type error for Null, shows that bind_blob keeps the two apart.
    const Bytes empty;
    // Parameters count from 1, while the column read below counts from 0.
    if (auto done = statement->bind_blob(1, empty); !done) return tovu::fail(done.error().message);
    if (auto row = statement->step(); !row || !*row) return tovu::fail("no row");
    return statement->blob(0);
  });
  EXPECT_EQ(bound, Result<Bytes>(Bytes{}));
}

TEST_F(Readers, TheMailNotificationNeedsBothColumns) {
  // Three cases: both columns set, both NULL, and a job without its snapshot.
  sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,notification_job,"
      "notification_snapshot) VALUES('bound','a','m',1,1,'job','{}'),('unbound','a','m',1,2,NULL,NULL),"
      "('no-snapshot','a','m',1,3,'job',NULL)");
  const auto read = [&](std::string key) {
    return on_thread([key](db::Connection& c) {
      return db::jobs_store::query_mail_ledger_notification(c, key);
    });
  };
  auto bound = read("bound");
  ASSERT_EQ(outcome(bound), "ok");
  EXPECT_EQ((*bound)->job_id + (*bound)->snapshot, "job{}");
  // A NULL notification_job reads as no notification, the same answer as for a key that is not
  // there.
  EXPECT_FALSE(*read("unbound"));
  EXPECT_FALSE(*read("missing"));
  // Once a job is set the snapshot is required, so a half-filled row is an error and not an empty
  // answer.
  EXPECT_EQ(outcome(read("no-snapshot")), "Invalid column type Null at index: 1, name: notification_snapshot");
}

TEST_F(Readers, OpenJobTextsSkipFinalJobs) {
  // The status doubles as the id and as the JSON text, so each text that comes back names the
  // status that let it through.
  for (const char* status : {"queued", "completed", "cancelled", "skipped", "expired", "paused"}) {
    sql(std::string("INSERT INTO jobs VALUES('") + status + "','src','" + status + "',1,1,'\"" +
        status + "\"')");
  }
  // Open, but from another source, so it must not appear.
  sql("INSERT INTO jobs VALUES('other','elsewhere','queued',1,1,'\"other\"')");
  auto texts = on_thread([](db::Connection& c) { return db::open_job_texts(c, "src"); });
  ASSERT_EQ(outcome(texts), "ok");
  // Sorted here so the check does not depend on the order the reader returns.
  std::sort(texts->begin(), texts->end());
  // Paused counts as open. Completed, cancelled, skipped and expired are the final ones.
  EXPECT_EQ(*texts, (Rows{"\"paused\"", "\"queued\""}));
}

TEST(MessageRows, ReadsAHundredRowsAfterTheGivenRowid) {
  TempDir dir;
  auto connection = tovu::testing::raw_connection(dir / "chat.db");
  // Fills rows 1 to 150 with values worked out from the row number, then blanks row 41, the first
  // one the read should return.
  tovu::testing::exec(connection,
                      "CREATE TABLE message(ROWID INTEGER PRIMARY KEY,guid TEXT,service TEXT,date "
                      "INTEGER,is_from_me INTEGER);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<150) "
                      "INSERT INTO message SELECT i,'g'||i,'SMS',i*10,i%2 FROM n;"
                      "UPDATE message SET guid=NULL,service=NULL,date=NULL,is_from_me=NULL WHERE ROWID=41");
  // The given rowid is left out. Rows 41 to 150 qualify, 110 in all, and the limit of 100 ends the
  // read at 140.
  auto rows = db::message_rows(connection, 40);
  ASSERT_EQ(outcome(rows), "ok");
  ASSERT_EQ(rows->size(), 100u);
  EXPECT_EQ(rows->front().rowid, 41);
  // NULL columns become empty optionals and do not fail the read.
  EXPECT_FALSE(rows->front().guid);
  EXPECT_FALSE(rows->front().date);
  EXPECT_EQ(rows->back().rowid, 140);
  EXPECT_EQ(rows->back().guid.value_or(""), "g140");
  // Row 140 is even, so its flag is 0. The fallback of -1 would reveal a missing value.
  EXPECT_EQ(rows->back().is_from_me.value_or(-1), 0);
}

TEST_F(Readers, WriteJobKeepsTheFirstSourceAndCreationTime) {
  Job first = job("j", "queued");
  ASSERT_EQ(outcome(on_thread([&](db::Connection& c) { return db::write_job(c, first); })), "ok");
  Job changed = first;
  changed.source_id = "moved";
  changed.created_at = 999;
  changed.ready_at = 200;
  changed.status = "paused";
  ASSERT_EQ(outcome(on_thread([&](db::Connection& c) { return db::write_job(c, changed); })), "ok");
  // The second write moves ready_at and status, while the source_id and created_at columns keep
  // what the first write put there.
  EXPECT_EQ(scalar(file(), "SELECT source_id||':'||created_at||':'||ready_at||':'||status FROM jobs"),
            "src:100:200:paused");
  auto read = on_thread([](db::Connection& c) { return db::job_from(c, "j"); });
  ASSERT_EQ(outcome(read), "ok");
  // The job read back still says "moved" and 999, so job_from does not take these two fields from
  // the columns that kept their first values.
  EXPECT_EQ(*read, changed);
  // Unlike the optional readers above, job_from treats a missing job as an error.
  EXPECT_EQ(outcome(on_thread([](db::Connection& c) { return db::job_from(c, "nothing"); })),
            "任务不存在");
}

TEST_F(Readers, CompletingAJobStampsItsMailsAndTheSampleOnce) {
  // One mail belongs to the briefing itself, one to a job gathered into it, and one to an
  // unrelated job. The meta row makes the briefing the sample job.
  sql("INSERT INTO jobs VALUES('briefing','s','queued',1,1,'{}');"
      "INSERT INTO jobs VALUES('member','s','queued',1,1,'{}');"
      "INSERT INTO briefing_members VALUES('briefing','member','ep',0);"
      "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,notification_job) VALUES"
      "('own','a','m',1,1,'briefing'),('gathered','a','m',1,2,'member'),('other','a','m',1,3,'x');"
      "INSERT INTO meta VALUES('sample_job_id','briefing');");
  Job briefing = job("briefing", "completed");
  ASSERT_EQ(outcome(on_thread([&](db::Connection& c) { return db::write_job(c, briefing); })), "ok");
  EXPECT_EQ(scalar(file(), "SELECT value FROM meta WHERE key='sample_completed'"), "true");
  // Completing the briefing stamps its own mail and that of its member. The mail of job x stays
  // unstamped.
  EXPECT_EQ(column_of(file(), "SELECT key FROM mail_ledger WHERE reminded_at IS NOT NULL ORDER BY key"),
            (Rows{"gathered", "own"}));
  // A recognisable old stamp: the second write would replace the 1 if it stamped mails again.
  sql("UPDATE mail_ledger SET reminded_at=1 WHERE key='own'");
  ASSERT_EQ(outcome(on_thread([&](db::Connection& c) { return db::write_job(c, briefing); })), "ok");
  EXPECT_EQ(scalar(file(), "SELECT reminded_at FROM mail_ledger WHERE key='own'"), "1");
  // Another job leaves the sample alone.
  sql("UPDATE meta SET value='false' WHERE key='sample_completed'");
  Job other = job("other", "completed");
  ASSERT_EQ(outcome(on_thread([&](db::Connection& c) { return db::write_job(c, other); })), "ok");
  // This job's id is not the one in sample_job_id, so its completion does not turn the flag back
  // to true.
  EXPECT_EQ(scalar(file(), "SELECT value FROM meta WHERE key='sample_completed'"), "false");
}

TEST_F(Readers, AJobWrittenAsDeletedLeavesTheIndex) {
  Job j = job("j", "queued");
  ASSERT_EQ(outcome(on_thread([&](db::Connection& c) { return db::write_job(c, j); })), "ok");
  // The index holds the title and the text in lower case, joined by a newline.
  EXPECT_EQ(scalar(file(), "SELECT content FROM jobs_fts WHERE job_id='j'"), "title\ntext");
  j.deleted = true;
  ASSERT_EQ(outcome(on_thread([&](db::Connection& c) { return db::write_job(c, j); })), "ok");
  // scalar() returns text, so the two counts join into "00" and are not added.
  EXPECT_EQ(scalar(file(), "SELECT COUNT(*) FROM jobs_fts")
                + scalar(file(), "SELECT COUNT(*) FROM jobs_fts_indexed"),
            "00");
  // A job row removed behind the index's back leaves its row until pruned.
  Job orphan = job("orphan", "completed");
  ASSERT_EQ(outcome(on_thread([&](db::Connection& c) { return db::write_job(c, orphan); })), "ok");
  sql("DELETE FROM jobs WHERE id='orphan'");
  EXPECT_EQ(scalar(file(), "SELECT COUNT(*) FROM jobs_fts"), "1");
  // Removes index rows whose job is gone, which the direct DELETE above left behind.
  ASSERT_EQ(outcome(on_thread([](db::Connection& c) { return db::search::prune_orphans(c); })), "ok");
  EXPECT_EQ(scalar(file(), "SELECT COUNT(*) FROM jobs_fts"), "0");
}

TEST(SearchText, TranslatesTheUsersTextIntoAPhraseOrAPattern) {
  struct Case {
    const char* text;
    std::optional<std::string> phrase;
    std::string pattern;
  };
  // Both forms trim the text first. A phrase needs three characters, the least a trigram index can
  // match, so "ab" gets none while 会议室 gets one. A phrase doubles its inner quotes. A pattern is
  // lower-cased, É included, and puts a backslash before %, _ and the backslash itself. Blank text
  // leaves "%%", which matches any text.
  const Case cases[] = {
      {"  ab  ", std::nullopt, "%ab%"},
      {"abc", "\"abc\"", "%abc%"},
      {"a\"b", "\"a\"\"b\"", "%a\"b%"},
      {"会议室", "\"会议室\"", "%会议室%"},
      {"50%_\\ OFF", "\"50%_\\ OFF\"", "%50\\%\\_\\\\ off%"},
      {"ÉCOLE", "\"ÉCOLE\"", "%école%"},
      {"   ", std::nullopt, "%%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(db::search::fts_trigram_query(c.text), c.phrase) << c.text;
    EXPECT_EQ(db::search::like_substring_pattern(c.text), c.pattern) << c.text;
  }
}

TEST(Tokens, AreLongRandomAndHashStably) {
  auto a = db::new_token();
  auto b = db::new_token();
  ASSERT_TRUE(a && b);
  // Five characters of prefix and two halves of 32 make 5 + 32 + 32 = 69.
  EXPECT_EQ(a->size(), 69u);
  EXPECT_TRUE(a->starts_with("tovu_"));
  EXPECT_NE(*a, *b);
  EXPECT_EQ((*a)[5 + 12], '4');       // the version digit of the first half
  EXPECT_EQ((*a)[5 + 32 + 12], '4');  // and of the second
  EXPECT_EQ(db::token_hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(db::token_hash(*a), db::token_hash(*a));
}

TEST_F(Readers, UsageAddsUpPerLocalDayProviderAndKind) {
  // The day is taken in local time, so the zone is fixed before anything is recorded. tzset()
  // makes the C library read the changed variable.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  // 2024-03-01 23:59:59.999 and 2024-03-02 00:00:00 in UTC+8.
  const std::int64_t before_midnight = 1709308799999;
  const std::int64_t after_midnight = 1709308800000;
  // Carries 10 input characters, 1 token in and 2 out. Each call counts as one request, so the two
  // before midnight add up to 2|20|2|4.
  db::usage::UsageEvent use{"openai", "tts", 10, 0, 1, 2};
  ASSERT_EQ(outcome(await(handle_->record_usage(use, before_midnight))), "ok");
  ASSERT_EQ(outcome(await(handle_->record_usage(use, before_midnight))), "ok");
  ASSERT_EQ(outcome(await(handle_->record_usage(use, after_midnight))), "ok");
  // A provider made only of spaces is recorded as "unknown".
  db::usage::UsageEvent blank{"   ", "summary", 1, 1, 1, 1};
  ASSERT_EQ(outcome(await(handle_->record_usage(blank, after_midnight))), "ok");
  // The two instants are one millisecond apart, yet fall on different local days and so in
  // different rows.
  EXPECT_EQ(column_of(file(), "SELECT day||'|'||provider||'|'||kind||'|'||requests||'|'||input_chars"
                              "||'|'||tokens_in||'|'||tokens_out FROM usage_metrics ORDER BY day,kind"),
            (Rows{"2024-03-01|openai|tts|2|20|2|4", "2024-03-02|unknown|summary|1|1|1|1",
                  "2024-03-02|openai|tts|1|10|1|2"}));
  // Leading spaces are kept when there is other text, and a long name is cut to 80 characters.
  EXPECT_EQ(db::usage::provider_label("  leading"), "  leading");
  EXPECT_EQ(db::usage::provider_label(std::string(100, 'p')), std::string(80, 'p'));
  // The zone belongs to the whole process, so it is cleared for the tests that run after this one.
  unsetenv("TZ");
  tzset();
}

TEST(ReminderPreview, GivesEachPlanItsNextOccurrence) {
  namespace reminders = tovu::domain::reminders;
  reminders::PlanInput later;
  later.key = "a";
  later.title = "Stand-up";
  later.text = "Time for stand-up";
  later.schedule.kind = reminders::Schedule::Once{"2030-01-01T09:00:00Z"};
  // A copy that differs only in its key and its time.
  reminders::PlanInput past = later;
  past.key = "b";
  past.schedule.kind = reminders::Schedule::Once{"2020-01-01T09:00:00Z"};
  // The current time passed in lies in November 2023, after the 2020 plan and before the 2030 one.
  auto previews = db::reminders::previews({later, past}, 1700000000000);
  ASSERT_EQ(outcome(previews), "ok");
  ASSERT_EQ(previews->size(), 2u);
  // 2030-01-01T09:00:00Z in milliseconds.
  EXPECT_EQ((*previews)[0].find("next_at")->as_i64(), 1893488400000);
  // A plan with no occurrence left is still listed, with next_at present and null.
  EXPECT_TRUE((*previews)[1].find("next_at")->is_null());
  EXPECT_EQ(*(*previews)[0].find("plan")->find("key")->as_string(), "a");
}

}  // namespace
