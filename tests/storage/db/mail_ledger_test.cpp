// The mail ledger writes on a real database: recording fetched mail, the
// body state of a stored body, the headers a review read and the outcome
// of loading one member's body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mail_review/keys.h"
#include "storage/db/mail_review.h"
#include "storage/db/review_fixture.h"

namespace {

namespace db = tovu::storage::db;
using db::mail_review::BodyLoad;
using tovu::testing::await;
using tovu::testing::mail;
using tovu::testing::outcome;
using tovu::testing::review_run;

// Account "account" and UID validity 7 are fixed here to match the rows that the fixture inserts
// and the arguments the tests pass, so a row made by SQL and a row made by a ledger call meet
// under one key.
std::string key_of(const std::string& mailbox, std::uint32_t uid) {
  return tovu::domain::mail_review::identity("account", mailbox, 7, uid);
}

// Adds row reading and member building to the base fixture, which supplies the database, the plain
// SQL helpers and the run store.
class MailLedger : public tovu::testing::ReviewStoreTest {
 protected:
  // The columns are pasted in as one SQL expression, usually joined with ||. In SQL a single NULL
  // turns the whole joined text into NULL, which is why callers wrap nullable columns in COALESCE
  // or ask IS NULL.
  std::string row(const std::string& key, const std::string& columns) {
    return value("SELECT " + columns + " FROM mail_ledger WHERE key='" + key + "'");
  }
  // A review run "run" whose members are the INBOX UIDs, rows without content.
  void member_rows(std::vector<std::uint32_t> uids) {
    // The run is stored before its members because a body load for a run without a record is
    // refused.
    store_run(review_run("run"));
    for (auto uid : uids) {
      // Just the identity columns are given, so the states come from the table's defaults. A row
      // left alone reads body_state "not_loaded" with no message_json.
      sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES(?1,'account','INBOX',7,?2)",
          {key_of("INBOX", uid), std::to_string(uid)});
      sql("INSERT INTO mail_review_members VALUES('run',?1)", {key_of("INBOX", uid)});
    }
  }
};

TEST(BodyState, IsAByteExactPrefixTest) {
  struct Case {
    const char* body;
    const char* state;
  };
  // The closing period belongs to the prefix: "[Text body could not be decoded." is unreadable,
  // while the same text one byte shorter counts as loaded. A leading space or a lower-case "n"
  // breaks the match too, so there is no trimming or case folding, and an empty body is an
  // ordinary loaded one.
  for (const Case& c : {Case{"[No readable text body. Attachments were not fetched.]", "no_text"},
                        Case{"[No readable text body.", "no_text"},
                        Case{"[Text body could not be decoded. Attachments were not fetched.]", "unreadable"},
                        Case{"[Text body could not be decoded.", "unreadable"},
                        Case{"[Text body could not be decoded", "loaded"},
                        Case{" [No readable text body.", "loaded"},
                        Case{"[no readable text body.", "loaded"},
                        Case{"", "loaded"},
                        Case{"Hello", "loaded"}}) {
    EXPECT_EQ(db::mail_review::body_state(mail(1, c.body)), c.state) << c.body;
  }
}

TEST_F(MailLedger, RecordingTwiceRefreshesContentAndKeepsTheAnalysisColumns) {
  ASSERT_EQ(outcome(await(db().record_messages("account", "INBOX", 7, mail(5, "first")))), "ok");
  const std::string key = key_of("INBOX", 5);
  // The header copy keeps a body field set to "", hence the expected text ending in "|". Were the
  // field absent, json_extract would give NULL and blank out the whole joined value.
  EXPECT_EQ(row(key, "analysis_state||'|'||body_state||'|'||json_extract(header_json,'$.body')"), "pending|loaded|");
  // Every column gets a value that differs from what a fresh record would leave, so an unwanted
  // overwrite shows. synced_at=0 and body_error='x' are there for the opposite reason: the second
  // recording has to replace them.
  sql("UPDATE mail_ledger SET analysis_state='done',analysis_json='{}',summary_owner='run',claimed_run='c',"
      "notification_job='j',notification_snapshot='s',reminded_at=3,body_error='x',synced_at=0");
  // The lower-case "inbox" must find the row stored as "INBOX"; a key that kept the case would
  // give two rows below.
  ASSERT_EQ(outcome(await(db().record_messages("account", "inbox", 7, mail(5, "[No readable text body.]")))), "ok");
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger"), "1");
  EXPECT_EQ(row(key, "json_extract(message_json,'$.body')||'|'||body_state||'|'||(body_error IS NULL)||'|'||"
                     "(synced_at>0)"),
            "[No readable text body.]|no_text|1|1");
  // Joined without separators: done, {}, run, c, j, s, 3 and INBOX. The last part shows that the
  // mailbox keeps its first spelling.
  EXPECT_EQ(row(key, "analysis_state||analysis_json||summary_owner||claimed_run||notification_job||"
                     "notification_snapshot||reminded_at||mailbox"),
            "done{}runcjs3INBOX");
  // Another mailbox name is taken as written.
  ASSERT_EQ(outcome(await(db().record_messages("account", "Archive", 7, mail(5)))), "ok");
  ASSERT_EQ(outcome(await(db().record_messages("account", "archive", 7, mail(5)))), "ok");
  // One row for INBOX in both spellings, plus one each for "Archive" and "archive", whose case
  // counts.
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_ledger"), "3");
}

TEST_F(MailLedger, HeadersFillMembersAndMarkTheUnreturnedMissing) {
  member_rows({1, 2, 3, 4});
  // UID 1 starts from a failed load, so a returned header has to both reset the state and clear
  // the old error.
  sql("UPDATE mail_ledger SET body_state='failed',body_error='标题读取失败：timeout' WHERE uid=1");
  sql("UPDATE mail_ledger SET message_json='{}',body_state='loaded' WHERE uid=3");
  // Not a member: left alone.
  sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES(?1,'account','INBOX',7,9)",
      {key_of("INBOX", 9)});
  // Two headers for the same UID: the first one in the list wins, as the stored subject shows.
  auto first = mail(1);
  first.subject = "first";
  auto second = mail(1);
  second.subject = "second";
  // UIDs 1, 2, 3 and 9 are asked for. 1 and 2 come back, 3 does not but has a stored mail, and 9
  // comes back without being a member. UID 4 is held over for the second call.
  ASSERT_EQ(outcome(await(db().store_mail_headers("run", "account", "INBOX", 7, {1, 2, 3, 9},
                                                  {first, second, mail(2), mail(9)}))),
            "ok");
  EXPECT_EQ(row(key_of("INBOX", 1), "json_extract(header_json,'$.subject')||'|'||body_state||'|'||"
                                    "COALESCE(body_error,'-')"),
            "first|not_loaded|-");
  EXPECT_EQ(row(key_of("INBOX", 2), "body_state"), "not_loaded");
  // A stored mail is never "missing"; a member not returned without one is.
  EXPECT_EQ(row(key_of("INBOX", 3), "body_state||COALESCE(body_error,'-')"), "loaded-");
  EXPECT_EQ(row(key_of("INBOX", 9), "COALESCE(header_json,'none')"), "none");
  ASSERT_EQ(outcome(await(db().store_mail_headers("run", "account", "INBOX", 7, {4}, {}))), "ok");
  EXPECT_EQ(row(key_of("INBOX", 4), "body_state||'|'||body_error"), "missing|邮件已从服务器移除");
  EXPECT_EQ(outcome(await(db().store_mail_headers("run", "account", "INBOX", 7, {}, {}))), "ok");
}

TEST_F(MailLedger, BodyLoadsStoreTheirOutcomeOnlyForMembers) {
  member_rows({1, 2});
  const std::string one = key_of("INBOX", 1);
  // No mail is stored yet, so the failure text is all the row has to show.
  ASSERT_EQ(outcome(await(db().store_mail_body("run", one, BodyLoad{BodyLoad::Failed{"boom"}}))), "ok");
  EXPECT_EQ(row(one, "body_state||'|'||body_error"), "failed|boom");
  // The state is taken from the delivered body, whose opening matches the undecodable prefix, and
  // the earlier error "boom" is cleared.
  ASSERT_EQ(outcome(await(db().store_mail_body("run", one, BodyLoad{mail(1, "[Text body could not be decoded.]")}))),
            "ok");
  EXPECT_EQ(row(one, "body_state||'|'||(body_error IS NULL)||'|'||json_extract(header_json,'$.body')"),
            "unreadable|1|");
  // With the full mail stored, a failure shows with its text and the mail
  // stays; so does "missing".
  ASSERT_EQ(outcome(await(db().store_mail_body("run", one, BodyLoad{BodyLoad::Failed{"前缀：later"}}))), "ok");
  EXPECT_EQ(row(one, "body_state||'|'||body_error||'|'||(message_json IS NOT NULL)"), "failed|前缀：later|1");
  // Unlike the header call, which leaves a member with a stored mail alone, a body load that finds
  // the mail gone marks it missing even though message_json stays.
  ASSERT_EQ(outcome(await(db().store_mail_body("run", one, BodyLoad{BodyLoad::Missing{}}))), "ok");
  EXPECT_EQ(row(one, "body_state||'|'||body_error||'|'||(message_json IS NOT NULL)"), "missing|邮件已从服务器移除|1");
  // A run that was cleared away: refused, nothing written.
  sql("DELETE FROM mail_reviews");
  const std::string two = key_of("INBOX", 2);
  EXPECT_EQ(outcome(await(db().store_mail_body("run", two, BodyLoad{mail(2)}))), "回顾记录已清理，停止加载");
  // Member 2 was untouched until now, so the defaults prove that the refused call wrote neither
  // state nor mail.
  EXPECT_EQ(row(two, "body_state||COALESCE(message_json,'-')"), "not_loaded-");
}

}  // namespace
