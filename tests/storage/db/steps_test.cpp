// The schema steps that fix up stored rows, run through a real open of a
// database file prepared the way an older release left it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"
#include "domain/model/jobs/job.h"
#include "storage/db/review_reuse.h"
#include "storage/db/tokens.h"
#include "storage/db/store_fixture.h"
#include "storage/db_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
using tovu::domain::mail_review::ReviewRun;
using tovu::domain::model::jobs::Job;
using tovu::testing::close_database;
using tovu::testing::column_of;
using tovu::testing::exec_file;
using tovu::testing::open_database;
using tovu::testing::quoted;
using tovu::testing::scalar;
using tovu::testing::TempDir;

using Rows = std::vector<std::string>;

// Opens and closes the database once, running every step.
void reopen(const fs::path& file) {
  // The steps run as part of the open. The close comes before the helpers go back to the file by
  // its path.
  auto database = open_database(file);
  close_database(database);
}

// A finished job whose fields are the same in every test; a case sets only the field it is about,
// such as `deleted` or `replay_of`.
Job job(const std::string& id, const std::string& text) {
  Job j;
  j.id = id;
  j.source_id = "src";
  j.kind = "mail_review";
  j.status = "completed";
  j.title = "回顾";
  j.text = text;
  j.original_text = "detail";
  j.priority = "normal";
  j.sensitivity = "normal";
  j.output_language = "zh";
  return j;
}

// Writes the row directly, with the columns repeating values from the JSON. The job is therefore
// in the state a step has to find at the next open, for instance without a search marker.
void insert_job(const fs::path& file, const Job& j) {
  exec_file(file, "INSERT INTO jobs(id,source_id,status,created_at,ready_at,data) VALUES(" +
                      quoted(j.id) + "," + quoted(j.source_id) + "," + quoted(j.status) + "," +
                      std::to_string(j.created_at) + "," + std::to_string(j.ready_at) + "," +
                      quoted(j.to_text()) + ")");
}

Job stored_job(const fs::path& file, const std::string& id) {
  return *Job::from_text(scalar(file, "SELECT data FROM jobs WHERE id=" + quoted(id)));
}

// Account, mailbox, validity and dates are fixed, so two runs with the same mails differ in scope
// only by their language.
ReviewRun run(const std::string& id, const std::string& language) {
  ReviewRun r;
  r.output_language = language;
  r.id = id;
  r.source_id = "mail-1";
  r.source_name = "Mail";
  r.from = "2024-01-01";
  r.through = "2024-01-31";
  r.account = "acct";
  r.mailbox = "Inbox";
  r.uid_validity = 7;
  r.state = "completed";
  return r;
}

// A ledger row with an analysis, a review run and its member.
void add_member(const fs::path& file, const ReviewRun& r, const std::string& key, int uid,
                const std::string& analysis) {
  // The run and the ledger row are inserted only if absent, so one mail can join several runs:
  // adding k1 to an English and a Chinese run gives one ledger row and two members. The analysis
  // passed with the first call is the one that stays.
  exec_file(file, "INSERT OR IGNORE INTO mail_reviews VALUES(" + quoted(r.id) + ",'mail-1',1," +
                      quoted(tovu::domain::record::to_text(r, tovu::domain::mail_review::review_run_table())) + ");"
                      "INSERT OR IGNORE INTO mail_ledger(key,account,mailbox,uid_validity,uid,analysis_"
                      "state,analysis_json,header_json) VALUES(" +
                      quoted(key) + ",'acct','Inbox',7," + std::to_string(uid) + ",'done'," +
                      quoted(analysis) +
                      ",'{\"uid\":1,\"subject\":\"s\",\"from\":\"f\",\"date\":\"d\",\"body\":\"\"}');"
                      "INSERT INTO mail_review_members VALUES(" +
                      quoted(r.id) + "," + quoted(key) + ");");
}

// The JSON is put together by hand and the summary is not escaped, so it must not contain quotes
// or backslashes. Without `presentation` the whole object is missing, not merely empty.
std::string analysis(const std::string& language, const std::string& summary,
                     bool presentation = true) {
  std::string text = "{";
  if (presentation) {
    text += R"("presentation":{"event_id":"e","title":"t","sender":"s","body":"b"},)";
  }
  return text + "\"output_language\":\"" + language +
         R"(","category":"important","summary":")" + summary +
         R"(","reason":"r","evidence":"e"})";
}

class Steps : public ::testing::Test {
 protected:
  // One open creates the current tables, which the tests then fill with plain SQL.
  void SetUp() override { reopen(file()); }
  fs::path file() const { return dir_ / "tovu.sqlite"; }
  TempDir dir_;
};

TEST(MailReviewStep, AddsTheHeaderColumnsAndFillsThemFromStoredMessages) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  // The older table has fifteen columns, numbered 0 to 14, so a cid of 15 or more picks out
  // exactly the ones the step adds. The three rows cover a stored message, an expired mail and one
  // never loaded.
  exec_file(file,
            "CREATE TABLE mail_ledger(key TEXT PRIMARY KEY,account TEXT NOT NULL,mailbox TEXT NOT "
            "NULL,uid_validity INTEGER NOT NULL,uid INTEGER NOT NULL,message_json TEXT,analysis_state "
            "TEXT NOT NULL DEFAULT 'pending',analysis_json TEXT,error TEXT,summary_owner "
            "TEXT,claimed_run TEXT,notification_job TEXT,notification_snapshot TEXT,reminded_at "
            "INTEGER,synced_at INTEGER);"
            R"(INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json) VALUES('full','a','m',1,1,'{"uid":1,"subject":"s","from":"f","date":"d","body":"long body"}');)"
            "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,analysis_state) "
            "VALUES('expired','a','m',1,2,'expired');"
            "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('plain','a','m',1,3);");
  reopen(file);
  EXPECT_EQ(column_of(file, "SELECT name FROM pragma_table_info('mail_ledger') WHERE cid>=15"),
            (Rows{"header_json", "body_state", "body_error"}));
  // The header is the stored message with its body emptied. Rows without a message keep a NULL
  // header, and their body state tells an expired mail from one not loaded yet.
  EXPECT_EQ(column_of(file, "SELECT key||':'||body_state||':'||COALESCE(header_json,'-') FROM "
                            "mail_ledger ORDER BY uid"),
            (Rows{R"(full:loaded:{"uid":1,"subject":"s","from":"f","date":"d","body":""})",
                  "expired:expired:-", "plain:not_loaded:-"}));
}

TEST_F(Steps, TheLocalizedViewShowsAnalysesInTheRunsLanguage) {
  const ReviewRun english = run("en-run", "en");
  const ReviewRun chinese = run("zh-run", "zh");
  const std::string zh = analysis("zh", std::string(180, 'x'));
  add_member(file(), english, "k1", 1, zh);
  // k1 is in the ledger already, so this adds only the Chinese run and its member; both runs look
  // at the same analysis.
  add_member(file(), chinese, "k1", 1, zh);
  // Gives state and language, such as "done:zh". A view row without a usable analysis reads
  // "pending:none", although the ledger row itself still says "done".
  const auto view = [&](const std::string& run_id) {
    return scalar(file(), "SELECT analysis_state||':'||COALESCE(json_extract(analysis_json,'$.output_"
                          "language'),'none') FROM mail_review_localized WHERE run_id=" +
                              quoted(run_id));
  };
  // The stored analysis is Chinese, so for the English run the mail counts as still to be done.
  EXPECT_EQ(view("en-run"), "pending:none");
  EXPECT_EQ(view("zh-run"), "done:zh");
  // A translation made from the current analysis and message.
  exec_file(file(),
            "INSERT INTO mail_language_cache(key,language,base_analysis,base_message,analysis_json) SELECT "
            "key,'en',analysis_json,COALESCE(message_json,header_json)," +
                quoted(analysis("en", "translated")) + " FROM mail_ledger WHERE key='k1'");
  // The cache row holds the analysis and the message it was made from, and it applies only while
  // both equal those in the ledger.
  EXPECT_EQ(view("en-run"), "done:en");
  // It no longer applies once the message changes.
  exec_file(file(), "UPDATE mail_ledger SET header_json='{}' WHERE key='k1'");
  // The header is now '{}' and no longer equals the cached base, so the translation drops out
  // although its row still exists.
  EXPECT_EQ(view("en-run"), "pending:none");
  // 180 characters fit a Chinese run, 181 do not; no presentation never fits.
  exec_file(file(), "UPDATE mail_ledger SET analysis_json=" + quoted(analysis("zh", std::string(181, 'x'))));
  EXPECT_EQ(view("zh-run"), "pending:none");
  exec_file(file(), "UPDATE mail_ledger SET analysis_json=" + quoted(analysis("zh", "short", false)));
  EXPECT_EQ(view("zh-run"), "pending:none");
  // A run without a language counts as Chinese.
  exec_file(file(), "UPDATE mail_ledger SET analysis_json=" + quoted(analysis("zh", "short")) + ";"
                    "UPDATE mail_reviews SET data=json_remove(data,'$.output_language') WHERE id='en-run'");
  // With its language removed, the run that was English takes the Chinese analysis directly and
  // needs no translation.
  EXPECT_EQ(view("en-run"), "done:zh");
}

TEST(ReviewDeliveryStep, AddsScopeColumnsAndCarriesChineseScopesToTheirCurrentKey) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  reopen(file);
  // Puts back the two-column table of an older store, so the next open has to add the other
  // columns and carry the rows over.
  exec_file(file,
            "DROP TABLE mail_review_scope_delivery;"
            "CREATE TABLE mail_review_scope_delivery(scope_key TEXT PRIMARY KEY,job_id TEXT NOT NULL);");
  const ReviewRun chinese = run("zh-run", "zh");
  const ReviewRun english = run("en-run", "en");
  add_member(file, chinese, "k1", 5, analysis("zh", "s"));
  // The Chinese run now covers uids 5 and 3, the English run only 5. The keys below must be made
  // from exactly these sets, since the step has only the stored members to work from.
  add_member(file, chinese, "k2", 3, analysis("zh", "s"));
  add_member(file, english, "k1", 5, analysis("zh", "s"));
  const std::vector<std::uint32_t> uids = {3, 5};
  // The older key does not contain the language, the current one does. A delivery stored under the
  // first is found again only if the step adds a row under the second.
  const std::string legacy = db::review_reuse::legacy_scope_key(chinese, uids);
  const std::string current = db::review_reuse::scope_key(chinese, uids);
  const std::string english_legacy = db::review_reuse::legacy_scope_key(english, {std::vector<std::uint32_t>{5}});
  exec_file(file, "INSERT INTO mail_review_scope_delivery VALUES(" + quoted(legacy) + ",'old-job');"
                  "INSERT INTO mail_review_scope_delivery VALUES(" + quoted(english_legacy) + ",'en-job');");
  Job notice = job("notice", "t");
  notice.kind = "mail_notice";
  // Empty on purpose: the open has to fill the language of this notice in as "zh".
  notice.output_language = "";
  insert_job(file, notice);
  reopen(file);
  EXPECT_EQ(column_of(file, "SELECT name FROM pragma_table_info('mail_review_scope_delivery')"),
            (Rows{"scope_key", "job_id", "result_version", "summary_text", "detail_text",
                  "last_replay_job"}));
  EXPECT_EQ(scalar(file, "SELECT job_id FROM mail_review_scope_delivery WHERE scope_key=" + quoted(current)),
            "old-job");
  // Two old rows plus the one added for the Chinese scope. The old rows stay, and a fourth row
  // would mean that the English scope was carried over too.
  EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM mail_review_scope_delivery"), "3");  // nothing for en
  EXPECT_EQ(stored_job(file, "notice").output_language, "zh");
  // A current row that exists is left as it is.
  exec_file(file, "UPDATE mail_review_scope_delivery SET job_id='new-job' WHERE scope_key=" + quoted(current));
  // The old row still names "old-job", so a step that copied it again would overwrite "new-job"
  // here.
  reopen(file);
  EXPECT_EQ(scalar(file, "SELECT job_id FROM mail_review_scope_delivery WHERE scope_key=" + quoted(current)),
            "new-job");
}

TEST(ReviewReuse, TheScopeKeyIgnoresOrderRepeatsAndTheCaseOfTheInbox) {
  ReviewRun a = run("a", "zh");
  const std::vector<std::uint32_t> sorted = {3, 5, 9};
  const std::vector<std::uint32_t> shuffled = {9, 3, 5, 3};
  // Uids are sorted and freed of repeats before hashing: 9, 3, 5, 3 becomes [3,5,9].
  EXPECT_EQ(db::review_reuse::scope_key(a, sorted), db::review_reuse::scope_key(a, shuffled));
  // sha256 of ["acct","INBOX",7,"2024-01-01","2024-01-31","zh",[3,5,9]]
  EXPECT_EQ(db::review_reuse::scope_key(a, sorted),
            tovu::storage::db::token_hash(
                R"(["acct","INBOX",7,"2024-01-01","2024-01-31","zh",[3,5,9]])"));
  ReviewRun upper = a;
  // Any spelling of the inbox is hashed as "INBOX". Other mailbox names keep their case, so
  // "Archive" and "archive" below are two different scopes.
  upper.mailbox = "inBOX";
  EXPECT_EQ(db::review_reuse::scope_key(upper, sorted), db::review_reuse::scope_key(a, sorted));
  ReviewRun archive = a, lower_archive = a;
  archive.mailbox = "Archive";
  lower_archive.mailbox = "archive";
  EXPECT_NE(db::review_reuse::scope_key(archive, sorted), db::review_reuse::scope_key(lower_archive, sorted));
  ReviewRun english = a;
  english.output_language = "en";
  EXPECT_NE(db::review_reuse::scope_key(english, sorted), db::review_reuse::scope_key(a, sorted));
  // The older key leaves the language out, so an English and a Chinese run over the same mails
  // share it.
  EXPECT_EQ(db::review_reuse::legacy_scope_key(english, sorted),
            db::review_reuse::legacy_scope_key(a, sorted));
}

TEST(ReplayJobStep, TurnsPlainCopiesIntoLocalReplays) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  reopen(file);
  // The delivered job and its copy carry the same text, which is what marks the copy as a replay.
  // The jobs after them each break one condition.
  insert_job(file, job("delivery", "summary"));
  insert_job(file, job("copy", "summary"));
  Job marked = job("marked", "summary");
  // Already a replay of another job; the step must not point it at "delivery" instead.
  marked.replay_of = "other";
  insert_job(file, marked);
  insert_job(file, job("changed", "another summary"));
  Job deleted = job("deleted", "summary");
  deleted.deleted = true;
  insert_job(file, deleted);
  // One scope for each case, of which only s1 qualifies. The others name a job that is marked
  // already, has another text, is deleted, does not exist or is the delivery itself.
  exec_file(file,
            "INSERT INTO mail_review_scope_delivery(scope_key,job_id,last_replay_job) VALUES"
            "('s1','delivery','copy'),('s2','delivery','marked'),('s3','delivery','changed'),"
            "('s4','delivery','deleted'),('s5','delivery','missing'),('s6','delivery','delivery')");
  reopen(file);
  const Job copy = stored_job(file, "copy");
  EXPECT_EQ(copy.replay_of.value_or(""), "delivery");
  EXPECT_EQ(copy.kind, "speak");
  EXPECT_EQ(copy.source_id, "local-ui");
  EXPECT_EQ(copy.content.translation_state, "not_needed");
  // The source is stored twice, in the column and in the JSON, and the step has to change both.
  EXPECT_EQ(scalar(file, "SELECT source_id FROM jobs WHERE id='copy'"), "local-ui");
  for (const char* id : {"marked", "changed", "deleted", "delivery"}) {
    EXPECT_EQ(scalar(file, std::string("SELECT source_id FROM jobs WHERE id='") + id + "'"), "src") << id;
  }
  EXPECT_EQ(stored_job(file, "marked").replay_of.value_or(""), "other");
}

TEST(MailVisibilityStep, RecordsTheKindOfEveryAnalysedMail) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  reopen(file);
  // Three analyses in the current format that differ in purpose: promotion and verification code
  // get a visibility row, business gets none.
  const std::string promotion =
      R"({"category":"low","summary":"Weekly deals","reason":"A marketing newsletter","evidence":"Sale","basis":"body","purpose":{"kind":"promotion","evidence":"Sale"}})";
  const std::string verification =
      R"({"category":"low","summary":"Sign-in code","reason":"Login","evidence":"code","basis":"body","purpose":{"kind":"verification_code","evidence":"code"}})";
  const std::string ordinary =
      R"({"category":"important","summary":"Meeting moved","reason":"Calendar","evidence":"moved","purpose":{"kind":"business","evidence":"moved"}})";
  const auto add = [&](const std::string& key, int uid, const std::string& state, const std::string& data) {
    exec_file(file, "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,analysis_state,"
                    "analysis_json) VALUES(" +
                        quoted(key) + ",'a','m',1," + std::to_string(uid) + "," + quoted(state) + "," +
                        quoted(data) + ")");
  };
  add("promo", 1, "done", promotion);
  add("code", 2, "done", verification);
  add("plain", 3, "done", ordinary);
  // Valid JSON, but without the fields of an analysis, so the step has to treat it as unreadable
  // instead of failing the open.
  add("old", 4, "done", R"({"legacy":"format"})");
  // Same analysis as "promo", but the mail is not done, so no kind may be recorded for it.
  add("pending", 5, "pending", promotion);
  exec_file(file, "INSERT INTO mail_visibility VALUES('plain','promotion')");  // stale
  reopen(file);
  // The purpose "verification_code" is recorded under the shorter kind "verification". The wrong
  // row for "plain" is gone as well, so the step also removes rows and does not merely add them.
  EXPECT_EQ(column_of(file, "SELECT key||':'||kind FROM mail_visibility ORDER BY key"),
            (Rows{"code:verification", "promo:promotion"}));
  // An analysis that cannot be read turns the mail into a failed one with a message that it can be
  // retried.
  EXPECT_EQ(scalar(file, "SELECT analysis_state||':'||error FROM mail_ledger WHERE key='old'"),
            "failed:旧分析格式暂不可读，可重试；原始邮件保留");
}

TEST(MailDraftsStep, AddsTheFlagsToAnOlderAttemptsTable) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  // An attempts table without the two flags, holding one row, so that the added columns must also
  // give existing rows a value.
  exec_file(file,
            "CREATE TABLE mail_setup_attempts(sequence INTEGER PRIMARY KEY AUTOINCREMENT,id TEXT NOT "
            "NULL UNIQUE,source_id TEXT NOT NULL,variable TEXT NOT NULL,state TEXT NOT "
            "NULL,operation_id TEXT,created_at INTEGER NOT NULL);"
            "INSERT INTO mail_setup_attempts(id,source_id,variable,state,created_at) "
            "VALUES('a','s','V','staging',1);");
  reopen(file);
  // Both flags joined as text: "00" means neither published nor discarded, while a NULL in either
  // would make the whole result NULL.
  EXPECT_EQ(scalar(file, "SELECT published||discarded FROM mail_setup_attempts"), "00");
}

TEST(SearchStep, CatchesUpOrRebuildsTheIndexAtOpen) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  reopen(file);
  Job indexed = job("indexed", "  spoken text ");
  indexed.original_text = "spoken text";  // the same once trimmed: not repeated
  // Only e1 gets a row in events; the id without one must be skipped without keeping the job out
  // of the index.
  indexed.event_ids = {"e1", "missing"};
  insert_job(file, indexed);
  Job deleted = job("deleted", "gone");
  deleted.deleted = true;
  insert_job(file, deleted);
  exec_file(file,
            R"(INSERT INTO events VALUES('e1','src',1,'{"id":"e1","source_id":"src","source":"Mail","title":"Subject","body":" Body ","conversation_id":"","priority":"normal","sensitivity":"normal","created_at":1,"handled":false,"source_kind":"mail"}');)"
            // Valid JSON that is not a job (the generated columns need valid JSON).
            "INSERT INTO jobs VALUES('broken','src','queued',1,1,'{\"id\":\"broken\"}');");
  reopen(file);  // the current version: catch up the jobs without a marker
  // One line each for title, text, and the event's title, body and source, trimmed and in lower
  // case. The original text equals the trimmed text and is left out. The deleted job and the one
  // that does not parse get no row.
  EXPECT_EQ(column_of(file, "SELECT job_id||'='||content FROM jobs_fts"),
            (Rows{"indexed=回顾\nspoken text\nsubject\nbody\nmail"}));
  EXPECT_EQ(column_of(file, "SELECT job_id FROM jobs_fts_indexed"), (Rows{"indexed"}));
  // The index row is still there, so catching up has to replace it; simply inserting would list
  // the job twice.
  exec_file(file, "DELETE FROM jobs_fts_indexed");  // a row whose marker was lost
  reopen(file);
  EXPECT_EQ(column_of(file, "SELECT job_id FROM jobs_fts"), (Rows{"indexed"}));

  // An empty index with another version number forces a rebuild. The leftover marker added next
  // names no job and must be gone afterwards.
  exec_file(file, "DELETE FROM jobs_fts; UPDATE meta SET value='1' WHERE key='fts5_index_version'");
  exec_file(file, "INSERT INTO jobs_fts_indexed(job_id) VALUES('stale')");
  {
    // Another version: rebuilt in full after the open.
    auto database = open_database(file);
    // The rebuild goes on after the open has returned, so the test waits for it before closing the
    // database and reading the file.
    EXPECT_TRUE(tovu::testing::wait_for_search_index(database));
    close_database(database);
  }
  EXPECT_EQ(column_of(file, "SELECT job_id FROM jobs_fts"), (Rows{"indexed"}));
  EXPECT_EQ(column_of(file, "SELECT job_id FROM jobs_fts_indexed"), (Rows{"indexed"}));
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='fts5_index_version'"), "7");
  // "POKEN" is found inside "spoken", so the index matches parts of words and ignores case.
  EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM jobs_fts WHERE jobs_fts MATCH '\"POKEN\"'"), "1");
}

// A store from before the list of the jobs that went: its receipts of jobs
// that are gone are retired at the open that makes the list.
TEST(ReceiptsStep, RetiresReceiptsOfJobsThatAreGone) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  reopen(file);
  // Without the list and its triggers the store looks as it did before they existed, and the next
  // open has to make them again.
  exec_file(file, "DROP TRIGGER gone_jobs_job; DROP TRIGGER gone_jobs_batch; DROP TABLE gone_jobs;");
  insert_job(file, job("alive", "t"));
  // Two receipts name a job that does not exist, one names a living job, and k4 names an id found
  // among the external batches instead of the jobs.
  exec_file(file,
            "INSERT INTO receipts VALUES('s','k1','f','gone',20),('s','k2','f','gone',10),"
            "('s','k3','f','alive',5),('s','k4','f','batch',5);"
            "INSERT INTO external_batches VALUES('batch','s','open',1,1,1,NULL,'{}','normal',1);");
  reopen(file);
  // The two receipts of "gone" become a single tombstone with the earlier of the times 20 and 10.
  // An open batch keeps its receipt just as a living job does.
  EXPECT_EQ(column_of(file, "SELECT job_id||':'||source_id||':'||created_at||':'||state FROM "
                            "receipt_tombstones"),
            (Rows{"gone:s:10:expired"}));
}

}  // namespace
