// The mail store reads single keys of stored runs, mails and cursors with
// SQLite's JSON functions; these are its queries, run over records written
// by the writers here.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/mail_policy/records.h"
#include "domain/mail_review/mail_cursor.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"
#include "domain/record/record.h"

namespace tovu::domain::mail_review {
namespace {

// A value bound to a statement parameter: text or an integer.
struct Parameter {
  // When set, even to an empty string, this is what gets bound; when nullopt, `integer` is bound
  // instead, so a parameter cannot stand for null.
  std::optional<std::string> text;
  std::int64_t integer = 0;
};
Parameter text(std::string value) { return {std::move(value), 0}; }
// The kind decides whether a query matches. Neither a json_extract result nor a bound parameter
// has a column affinity, so SQLite finds the text '7' unequal to the number 7, and a UIDVALIDITY
// has to be bound as an integer.
Parameter integer(std::int64_t value) { return {std::nullopt, value}; }

// An in-memory database that lives for one test and owns its connection. SQLite errors are
// recorded with EXPECT, so the test goes on after them. Copying is deleted because two owners
// would close the same handle.
class Database {
 public:
  Database() {
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // Each table gets its own call because sqlite3_prepare_v2 compiles only the first statement of
    // the text it is given.
    run("CREATE TABLE mail_reviews(id TEXT PRIMARY KEY,source_id TEXT NOT NULL,created_at INTEGER NOT NULL,"
        "data TEXT NOT NULL)");
    run("CREATE TABLE mail_ledger(key TEXT PRIMARY KEY,message_json TEXT,header_json TEXT)");
    run("CREATE TABLE meta(key TEXT PRIMARY KEY,value TEXT NOT NULL)");
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The first column of every row, as text ("NULL" for null).
  std::vector<std::string> run(const std::string& sql, const std::vector<Parameter>& parameters = {}) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    // A failed prepare leaves the handle null. The failure is already recorded above, and
    // returning here keeps the bind and step calls away from a null statement.
    if (statement == nullptr) return rows;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      // SQLite numbers parameters from 1, so parameters[0] is bound to ?1.
      const int at = static_cast<int>(i) + 1;
      if (parameters[i].text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text. The length of -1 means the
        // text ends at its first NUL byte.
        sqlite3_bind_text(statement, at, parameters[i].text->c_str(), -1, SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_int64(statement, at, parameters[i].integer);
      }
    }
    int step = SQLITE_ROW;
    // A statement without result rows, such as an INSERT, gives SQLITE_DONE on the first step and
    // leaves `rows` empty.
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(statement, 0);
      // The pointer is good only until the next step or the finalize, so the text is copied into
      // `rows` now. A stored text "NULL" looks the same as a null here.
      rows.emplace_back(value != nullptr ? reinterpret_cast<const char*>(value) : "NULL");
    }
    // The loop also ends on errors, for example a repeated primary key; only SQLITE_DONE means
    // that the statement ran to its end.
    EXPECT_EQ(step, SQLITE_DONE) << sqlite3_errmsg(db_);
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so this
    // must happen before the destructor runs.
    sqlite3_finalize(statement);
    return rows;
  }

  // id, source_id and created_at are stored twice, as columns and inside `data`. kEarlierRuns
  // filters on the JSON keys but sorts by the columns, so both must come from the same run.
  void save(const ReviewRun& review) {
    run("INSERT INTO mail_reviews(id,source_id,created_at,data) VALUES(?1,?2,?3,?4)",
        {text(review.id), text(review.source_id), integer(review.created_at),
         text(record::to_text(review, review_run_table()))});
  }

 private:
  sqlite3* db_ = nullptr;
};

// Equal arguments give equal runs, so a test can rebuild the run it expects to read back. Fields
// not set here keep the defaults of ReviewRun.
ReviewRun make_run(std::string id, std::string account, std::uint32_t uid_validity, std::string from,
                   std::string through, std::int64_t created_at) {
  ReviewRun review;
  review.id = std::move(id);
  review.source_id = "mail-1";
  review.source_name = "工作邮箱";
  review.from = std::move(from);
  review.through = std::move(through);
  review.account = std::move(account);
  review.mailbox = "INBOX";
  review.uid_validity = uid_validity;
  review.state = std::string(run_state::completed);
  review.created_at = created_at;
  review.updated_at = created_at;
  return review;
}

// The store's pre-filter for earlier runs over the same account,
// UIDVALIDITY and period, newest first.
constexpr const char* kEarlierRuns =
    "SELECT r.id FROM mail_reviews r WHERE json_extract(r.data,'$.account')=?1 AND "
    "json_extract(r.data,'$.uid_validity')=?2 AND json_extract(r.data,'$.from')=?3 AND "
    "json_extract(r.data,'$.through')=?4 ORDER BY r.created_at DESC,r.id DESC";

TEST(ReviewRunQueries, FindEarlierRunsByAccountUidValidityAndPeriod) {
  Database db;
  // r1 and r2 agree in all four filter values, while r3 to r6 each differ from them in one:
  // UIDVALIDITY, account, first day and last day. 4294967295 is the largest u32, so a step that
  // cut it to a signed 32-bit number would lose the match.
  db.save(make_run("r1", "acc-a", 4294967295u, "2026-11-01", "2026-11-14", 10));
  db.save(make_run("r2", "acc-a", 4294967295u, "2026-11-01", "2026-11-14", 20));
  db.save(make_run("r3", "acc-a", 7, "2026-11-01", "2026-11-14", 30));
  db.save(make_run("r4", "acc-b", 4294967295u, "2026-11-01", "2026-11-14", 40));
  db.save(make_run("r5", "acc-a", 4294967295u, "2026-11-02", "2026-11-14", 50));
  db.save(make_run("r6", "acc-a", 4294967295u, "2026-11-01", "2026-11-15", 60));

  const auto earlier = [&](std::string account, std::int64_t uid_validity) {
    return db.run(kEarlierRuns, {text(std::move(account)), integer(uid_validity), text("2026-11-01"),
                                 text("2026-11-14")});
  };
  EXPECT_EQ(earlier("acc-a", 4294967295), (std::vector<std::string>{"r2", "r1"}));
  EXPECT_EQ(earlier("acc-a", 7), (std::vector<std::string>{"r3"}));
  EXPECT_EQ(earlier("acc-b", 4294967295), (std::vector<std::string>{"r4"}));
  EXPECT_TRUE(earlier("acc-c", 7).empty());

  // The rows found read back as the runs that were written.
  const auto data = db.run("SELECT data FROM mail_reviews WHERE id='r2'");
  ASSERT_EQ(data.size(), 1u);
  auto read = record::from_text(data[0], review_run_table());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, make_run("r2", "acc-a", 4294967295u, "2026-11-01", "2026-11-14", 20));
}

TEST(ReviewRunQueries, TakeTheRunsOutputLanguageWithChineseForOlderRows) {
  Database db;
  ReviewRun english = make_run("en-run", "acc", 7, "2026-11-01", "2026-11-14", 1);
  english.output_language = "en";
  db.save(english);
  db.save(make_run("zh-run", "acc", 7, "2026-11-01", "2026-11-14", 2));
  // A row stored before runs had a language.
  db.run("INSERT INTO mail_reviews VALUES('old-run','mail-1',3,?1)",
         {text(R"({"id":"old-run","source_id":"mail-1","source_name":"s","from":"2026-11-01",)"
               R"("through":"2026-11-14","account":"acc","mailbox":"INBOX","uid_validity":7,"state":"ready",)"
               R"("total":0,"completed":0,"failed":0,"created_at":3,"updated_at":3})")});
  // json_extract gives SQL null for an absent key, which COALESCE turns into 'zh'. Only old-run
  // depends on that; zh-run has the key in its text, written with its default.
  EXPECT_EQ(db.run("SELECT id||'='||COALESCE(json_extract(data,'$.output_language'),'zh') FROM mail_reviews "
                   "ORDER BY created_at"),
            (std::vector<std::string>{"en-run=en", "zh-run=zh", "old-run=zh"}));
  // The old row reads with its defaults and is written back whole.
  const auto old_data = db.run("SELECT data FROM mail_reviews WHERE id='old-run'");
  ASSERT_EQ(old_data.size(), 1u);
  auto old_run = record::from_text(old_data[0], review_run_table());
  ASSERT_TRUE(old_run) << old_run.error().message;
  db.run("UPDATE mail_reviews SET data=?1 WHERE id='old-run'", {text(record::to_text(*old_run, review_run_table()))});
  // json_type gives the text 'null' for a key that holds JSON null, but SQL null for an absent
  // key, which would make the whole concatenation null. "zhnull20" therefore reads as zh, null and
  // 20 keys: the 14 stored ones, the five defaulted ones and `error`.
  EXPECT_EQ(db.run("SELECT json_extract(data,'$.output_language')||json_type(data,'$.error')||"
                   "(SELECT count(*) FROM json_each(data)) FROM mail_reviews WHERE id='old-run'"),
            (std::vector<std::string>{"zhnull20"}));
}

TEST(MailLedgerQueries, TheHeaderCopyOfAnOlderRowIsTheMailWithoutItsBody) {
  Database db;
  const mail_policy::MailMessage mail{42, "季度报告 \"Q3\"", "张三 <z@example.com>", "Sat, 14 Nov 2026 08:00:00 +0800",
                                      "请在周五前查收\n\t附件两份"};
  db.run("INSERT INTO mail_ledger(key,message_json) VALUES('k1',?1)",
         {text(record::to_text(mail, mail_policy::mail_message_table()))});
  // json_set replaces an existing key where it stands, so the order of the keys is kept. The
  // condition limits the update to rows without a header copy, such as k1, whose insert left the
  // column null.
  db.run("UPDATE mail_ledger SET header_json=json_set(message_json,'$.body','') WHERE header_json IS NULL");
  const auto header = db.run("SELECT header_json FROM mail_ledger WHERE key='k1'");
  ASSERT_EQ(header.size(), 1u);
  // The texts must agree byte for byte, so SQLite has to leave the escaped quotes and the Chinese
  // text of the other keys just as the record writer wrote them.
  EXPECT_EQ(header[0], record::to_text(header_copy(mail), mail_policy::mail_message_table()));
  auto read = record::from_text(header[0], mail_policy::mail_message_table());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, header_copy(mail));
}

TEST(MetaQueries, CursorKeysAreTheFencedMailCursorKeys) {
  Database db;
  db.run("INSERT INTO meta VALUES(?1,?2)",
         {text(cursor_key("mail-1", "5f1e")), text(record::to_text(MailCursor{7, 42}, mail_cursor_table()))});
  db.run("INSERT INTO meta VALUES('mail_draft:x','{}'),('mail_cleanup_cursor','1')");
  // GLOB takes the underscore literally, where LIKE would let it match any character. The two
  // other rows also begin with "mail_" but lack the "mail_cursor:" prefix, so they must stay out.
  EXPECT_EQ(db.run("SELECT key FROM meta WHERE key GLOB 'mail_cursor:*'"),
            (std::vector<std::string>{"mail_cursor:mail-1:5f1e"}));
  EXPECT_EQ(db.run("SELECT json_extract(value,'$.uid_validity')||'/'||json_extract(value,'$.last_uid') FROM meta "
                   "WHERE key GLOB 'mail_cursor:*'"),
            (std::vector<std::string>{"7/42"}));
}

}  // namespace
}  // namespace tovu::domain::mail_review
