// The stores select and edit stored records through SQLite's JSON paths;
// the texts these writers produce must answer those paths, and what the
// stores' edits leave behind must still read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/source.h"
#include "helpers.h"

namespace tovu::domain::model::jobs {
namespace {

using testing::read_text;

// An in-memory database with the three record tables.
class Database {
 public:
  // The expectations here are non-fatal because a constructor cannot use the ASSERT macros, which
  // return from the enclosing function.
  Database() {
    sqlite3* handle = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &handle), SQLITE_OK);
    // db_ takes the handle whatever the open returned, since SQLite usually hands back a handle
    // even on failure and it must still be closed.
    db_.reset(handle);
    run("CREATE TABLE jobs(id TEXT PRIMARY KEY, data TEXT NOT NULL)");
    run("CREATE TABLE sources(id TEXT PRIMARY KEY, data TEXT NOT NULL)");
    run("CREATE TABLE events(id TEXT PRIMARY KEY, data TEXT NOT NULL)");
  }

  // Runs SQL that takes no parameters and returns no rows the test needs. The view is copied into
  // a string because sqlite3_exec wants text that ends in a NUL.
  void run(std::string_view sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_.get(), std::string(sql).c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    // The message stays null on success, and sqlite3_free ignores null.
    sqlite3_free(message);
  }

  // The table name is joined into the SQL because SQLite cannot bind identifiers. The id and the
  // record are bound instead, so quotes and backslashes in the JSON need no escaping for SQL.
  void insert(std::string_view table, std::string_view id, std::string_view data) {
    const std::string sql = "INSERT INTO " + std::string(table) + " VALUES(?1, ?2)";
    Statement statement = prepare(sql);
    // The length is passed because a view need not end in a NUL, and SQLITE_TRANSIENT makes SQLite
    // take its own copy of the bytes.
    sqlite3_bind_text(statement.get(), 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement.get(), 2, data.data(), static_cast<int>(data.size()),
                      SQLITE_TRANSIENT);
    // An INSERT returns no rows, so one step finishes it. An id already in the table breaks the
    // primary key and shows up here.
    EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_DONE) << sqlite3_errmsg(db_.get());
  }

  // The first column of every row, as text (null as "NULL").
  std::vector<std::string> column(std::string_view sql) {
    Statement statement = prepare(sql);
    std::vector<std::string> rows;
    for (;;) {
      const int rc = sqlite3_step(statement.get());
      if (rc == SQLITE_DONE) break;
      EXPECT_EQ(rc, SQLITE_ROW) << sql << ": " << sqlite3_errmsg(db_.get());
      // Leaves the loop on an error as well; stepping a failing statement again might never reach
      // SQLITE_DONE.
      if (rc != SQLITE_ROW) break;
      // SQLite converts the value to text, so the integer 99 reads as "99". The pointer holds only
      // until the next step, which is why the text is copied into rows at once.
      const unsigned char* text = sqlite3_column_text(statement.get(), 0);
      rows.push_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
    }
    return rows;
  }

  // For queries that must give exactly one row. Any other count is recorded as a failure, and the
  // caller still gets the first row or an empty string, so the test goes on.
  std::string one(std::string_view sql) {
    const std::vector<std::string> rows = column(sql);
    EXPECT_EQ(rows.size(), 1u) << sql;
    return rows.empty() ? std::string() : rows.front();
  }

 private:
  // sqlite3_close refuses to close while statements are open. Statements live only as locals of
  // the methods above, so they are finalized before db_ is destroyed.
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

  // Compiles only the first statement in the text, as no tail pointer is passed. The returned
  // owner finalizes it on every path out of the caller.
  Statement prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &statement,
                                 nullptr),
              SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db_.get());
    return Statement(statement);
  }

  std::unique_ptr<sqlite3, Close> db_;
};

// The record both job tests start from. Fields not set here keep their defaults, so a plain
// stored_job shows how unset fields are written.
Job stored_job(std::string id) {
  Job job;
  job.id = std::move(id);
  job.source_id = "mail-1";
  job.source_name = "工作邮箱";
  job.kind = "mail_notice";
  job.title = "新邮件";
  job.text = "你有一封新邮件";
  // A newline, quotes, a backslash and a tab must be escaped in the JSON and come back unchanged
  // through json_extract.
  job.original_text = "第一行\n第二行 \"quoted\" \\ tab\t";
  job.event_ids = {"ev-1", "ev-2"};
  job.status = "queued";
  job.priority = "normal";
  job.sensitivity = "private";
  job.created_at = 1;
  // Too large for 32 bits, so a narrowed number would show.
  job.updated_at = 1700000000123;
  job.ready_at = 3;
  return job;
}

// Row j1 has the optional fields filled and j2 keeps the defaults, so a filter that names one of
// them proves both that it matches and that it leaves out the other row.
TEST(JsonPaths, JobKeysAnswerTheStoresPaths) {
  Database db;
  Job first = stored_job("j1");
  first.deleted = true;
  first.handled = true;
  first.replay_of = "j0";
  first.summary_retry.attempt_id = "attempt-1";
  first.summary_retry.mail_reload_id = "reload-1";
  first.content.translation_state = "retry";
  first.content.reading.state = "pending";
  first.delivery_mode = "audio";
  first.wait_reason = "等待";
  first.error = "失败";
  first.expires_at = 99;
  first.output_language = "en";
  first.mail_presentations = {{"ev-1", "T1", "S1", "B1"}, {"ev-2", "T2", "S2", "B2"}};
  db.insert("jobs", first.id, first.to_text());
  db.insert("jobs", "j2", stored_job("j2").to_text());

  EXPECT_EQ(db.one("SELECT json_extract(data,'$.kind') FROM jobs WHERE id='j1'"), "mail_notice");
  // json_extract turns JSON true and false into the integers 1 and 0, which is what lets the
  // queries below compare flags with 0.
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.deleted') FROM jobs WHERE id='j1'"), "1");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.archived') FROM jobs WHERE id='j1'"), "0");
  // COALESCE counts a missing or null key as 0, so this query finds j2 whether its text says false
  // or leaves the key out.
  EXPECT_EQ(db.column("SELECT id FROM jobs WHERE COALESCE(json_extract(data,'$.handled'),0)=0"),
            (std::vector<std::string>{"j2"}));
  // There is no COALESCE here, so the writer must spell out a false flag. With the key missing the
  // comparison would be NULL = 0, which is not true, and j2 would drop out of the result.
  EXPECT_EQ(db.column("SELECT id FROM jobs WHERE json_extract(data,'$.deleted')=0"),
            (std::vector<std::string>{"j2"}));
  // IS NULL holds both for a missing key and for a JSON null, so this does not fix which of the
  // two is written.
  EXPECT_EQ(db.column("SELECT id FROM jobs WHERE json_extract(data,'$.replay_of') IS NULL"),
            (std::vector<std::string>{"j2"}));
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.replay_of') FROM jobs WHERE id='j1'"), "j0");
  // json_each gives one row per array element, and the type test keeps only the strings.
  EXPECT_EQ(db.column("SELECT e.value FROM jobs, json_each(jobs.data,'$.event_ids') AS e "
                      "WHERE jobs.id='j1' AND e.type='text'"),
            (std::vector<std::string>{"ev-1", "ev-2"}));
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.original_text') FROM jobs WHERE id='j1'"),
            first.original_text);
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.text') FROM jobs WHERE id='j1'"), first.text);
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.status') FROM jobs WHERE id='j1'"), "queued");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.output_language') FROM jobs WHERE id='j1'"), "en");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.expires_at') FROM jobs WHERE id='j1'"), "99");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.expires_at') FROM jobs WHERE id='j2'"), "NULL");
  // A number written with a fraction or an exponent would come back as "real" here.
  EXPECT_EQ(db.one("SELECT typeof(json_extract(data,'$.updated_at')) FROM jobs WHERE id='j1'"),
            "integer");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.updated_at') FROM jobs WHERE id='j1'"),
            "1700000000123");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.delivery_mode') FROM jobs WHERE id='j1'"), "audio");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.wait_reason') FROM jobs WHERE id='j1'"), "等待");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.error') FROM jobs WHERE id='j1'"), "失败");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.sensitivity') FROM jobs WHERE id='j1'"), "private");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.summary_retry.attempt_id') FROM jobs "
                   "WHERE id='j1'"),
            "attempt-1");
  // The path gives NULL whether the whole summary_retry object or only its attempt_id is absent or
  // null.
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.summary_retry.attempt_id') FROM jobs "
                   "WHERE id='j2'"),
            "NULL");
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.summary_retry.mail_reload_id') FROM jobs "
                   "WHERE id='j1'"),
            "reload-1");
  EXPECT_EQ(db.column("SELECT id FROM jobs WHERE json_extract(data,'$.content.translation_state') "
                      "IN ('pending','running','retry','failed')"),
            (std::vector<std::string>{"j1"}));
  EXPECT_EQ(db.column("SELECT id FROM jobs WHERE json_extract(data,'$.content.reading.state')"
                      "='pending'"),
            (std::vector<std::string>{"j1"}));
  // For an element that is an object, p.value is its JSON text, so json_extract can be applied to
  // it again.
  EXPECT_EQ(db.column("SELECT json_extract(p.value,'$.body') FROM jobs, "
                      "json_each(jobs.data,'$.mail_presentations') AS p WHERE jobs.id='j1'"),
            (std::vector<std::string>{"B1", "B2"}));
  // A missing key would give NULL, so "0" shows that the key is written even when there are no
  // presentations.
  EXPECT_EQ(db.one("SELECT json_array_length(data,'$.mail_presentations') FROM jobs "
                   "WHERE id='j2'"),
            "0");
}

// Here SQLite itself rewrites the record text with json_set, and the Job reader must accept what
// comes out.
TEST(JsonPaths, EditsTheStoresMakeKeepJobsReadable) {
  Database db;
  Job job = stored_job("j1");
  job.output_language = "";
  job.mail_presentations = {{"ev-1", "T1", "S1", "B1"}, {"ev-2", "T2", "S2", "B2"}};
  std::string long_text;
  // Each character takes three bytes in UTF-8, so the text is 40000 characters but 120000 bytes
  // long. That makes a mix-up of the two units visible below.
  for (int i = 0; i < 40000; ++i) long_text += "字";
  job.original_text = long_text;
  db.insert("jobs", job.id, job.to_text());

  // Schema upgrade: sensitivity "normal", an empty output language "zh".
  db.run("UPDATE jobs SET data=json_set(data,'$.sensitivity','normal') ");
  // The comparison with '' needs the key to be written even when the language is empty; for a
  // missing key it would be NULL and the row would not be upgraded.
  db.run(
      "UPDATE jobs SET data=json_set(data,'$.output_language','zh') "
      "WHERE json_extract(data,'$.kind') IN ('mail_notice','mail_review') "
      "AND json_extract(data,'$.output_language')=''");
  Job upgraded = read_text<Job>(db.one("SELECT data FROM jobs"));
  EXPECT_EQ(upgraded.sensitivity, "normal");
  EXPECT_EQ(upgraded.output_language, "zh");

  // Presentations handed out without their bodies.
  const Job blanked =
      read_text<Job>(db.one("SELECT json_set(data,'$.mail_presentations[0].body','',"
                            "'$.mail_presentations[1].body','') FROM jobs"));
  // The SELECT edits only the copy it returns, and the stored row keeps its bodies. The size is
  // asserted because the next line indexes element 1.
  ASSERT_EQ(blanked.mail_presentations.size(), 2u);
  EXPECT_EQ(blanked.mail_presentations[1], (MailPresentation{"ev-2", "T2", "S2", ""}));

  // The job detail: the first 32000 characters and no presentations.
  const Job detail = read_text<Job>(db.one(
      "SELECT json_set(data,'$.original_text',substr(json_extract(data,'$.original_text'),1,32000),"
      "'$.mail_presentations',json('[]')) FROM jobs"));
  // SQL substr counts characters while std::string::substr counts bytes, so 32000 characters match
  // the first 32000 * 3 = 96000 bytes.
  EXPECT_EQ(detail.original_text, long_text.substr(0, 32000 * 3));
  // The query passes json('[]') because a plain '[]' would be stored as a string, not as an array.
  EXPECT_TRUE(detail.mail_presentations.empty());
  // The stored row still holds the full text after the shortened copy was read.
  EXPECT_EQ(db.one("SELECT length(json_extract(data,'$.original_text')) FROM jobs"), "40000");
}

TEST(JsonPaths, SourcesAndEvents) {
  Database db;
  Source source = read_text<Source>(
      R"({"id":"s1","name":"n","kind":"mail","enabled":true,"sensitivity":"normal",)"
      R"("summary_enabled":false,"config":{"host":"h"},"created_at":0})");
  db.insert("sources", "s1", source.to_text());
  // The same source is written again with only its id and enabled flag changed, so the two filters
  // below can differ on that flag alone.
  source.id = "s2";
  source.enabled = false;
  db.insert("sources", "s2", source.to_text());
  EXPECT_EQ(db.column("SELECT id FROM sources WHERE json_extract(data,'$.enabled')=1"),
            (std::vector<std::string>{"s1"}));
  EXPECT_EQ(db.column("SELECT id FROM sources WHERE json_extract(data,'$.enabled')=0"),
            (std::vector<std::string>{"s2"}));
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.kind') FROM sources WHERE id='s1'"), "mail");
  // The path reaches into config, so it has to be written as a nested object and not as a string
  // that holds JSON.
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.config.host') FROM sources WHERE id='s1'"), "h");

  EventRecord event = read_text<EventRecord>(
      R"({"id":"e1","source_id":"s1","source":"Mail","title":"t","body":"b",)"
      R"("conversation_id":"c","priority":"normal","sensitivity":"normal","created_at":5,)"
      R"("handled":false})");
  db.insert("events", event.id, event.to_text());
  EXPECT_EQ(db.one("SELECT json_extract(data,'$.handled') FROM events"), "0");
  // json('true') puts in a JSON boolean; a plain 1 would leave a number in the text.
  const EventRecord handled =
      read_text<EventRecord>(db.one("SELECT json_set(data,'$.handled',json('true')) FROM events"));
  EXPECT_TRUE(handled.handled);
}

}  // namespace
}  // namespace tovu::domain::model::jobs
