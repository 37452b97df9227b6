// The mail review calls on a real database: progress counts, the member
// page and its filters, one member, and the guarded run save.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/review_item.h"
#include "domain/mail_review/review_run.h"
#include "domain/model/clock.h"
#include "domain/record/record.h"
#include "storage/db/mail_review.h"
#include "storage/db_fixture.h"
#include "support/mail_analysis.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::mail_policy::Analysis;
using tovu::domain::mail_policy::MailMessage;
using tovu::domain::mail_policy::Purpose;
using tovu::domain::mail_review::ReviewItem;
using tovu::domain::mail_review::ReviewRun;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;
using tovu::testing::TempDir;

namespace record = tovu::domain::record;

// The attempt name is what update_review compares before writing. The timestamps are 1, far below
// any real clock value, so a write that stamps the current time is easy to tell from the stored
// copy.
ReviewRun run(const std::string& id) {
  ReviewRun r;
  r.id = id;
  r.attempt = "attempt-1";
  r.source_id = "mail";
  r.source_name = "Mail";
  r.from = "2024-01-01";
  r.through = "2024-01-31";
  r.account = "account";
  r.mailbox = "INBOX";
  r.state = "running";
  r.created_at = 1;
  r.updated_at = 1;
  return r;
}

using tovu::testing::analysis;
using tovu::testing::promotion;
using tovu::testing::verification;

MailMessage message(std::uint32_t uid, const std::string& body = "Hello there") {
  return MailMessage{uid, "Subject", "sender@example.com", "Mon, 1 Jan 2024 10:00:00 +0000", body};
}

// The database is opened in SetUp, after the temporary directory exists, which is why the handle
// is optional. A run named "run" is in place before each test body starts.
class MailReviewCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handle must be filled before store_run, which writes through it.
    handle_.emplace(open_database(file()));
    store_run(run("run"));
  }
  void TearDown() override { close_database(*handle_); }
  std::filesystem::path file() const { return dir_ / "tovu.sqlite"; }

  // Runs one statement on the database's own connection. A parameter whose text is exactly "NULL"
  // is bound as SQL NULL, so that word cannot be stored as text through this helper. The assertion
  // ends just this helper on failure, not the calling test.
  void sql(const std::string& text, std::initializer_list<std::string> params = {}) {
    // An initializer_list does not own its elements; the vector lets the closure carry its own
    // copies.
    std::vector<std::string> values(params);
    auto done = handle_->call_blocking([text, values](db::Connection& c) -> tovu::Result<void> {
      auto statement = db::Statement::prepare(c, text);
      if (!statement) return tovu::fail(statement.error().message);
      // SQLite numbers parameters from 1, so values[0] goes to ?1.
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == "NULL") {
          (void)statement->bind_null(static_cast<int>(i + 1));
        } else {
          (void)statement->bind_text(static_cast<int>(i + 1), values[i]);
        }
      }
      return statement->run();
    });
    ASSERT_EQ(outcome(done), "ok") << text;
  }
  void store_run(const ReviewRun& r) {
    // Storing the same id again replaces just the data column. Tests use this to put a run into a
    // chosen state without passing through the guard of update_review.
    sql("INSERT INTO mail_reviews VALUES(?1,'mail',1,?2) ON CONFLICT(id) DO UPDATE SET data=excluded.data",
        {r.id, record::to_text(r, tovu::domain::mail_review::review_run_table())});
  }
  // A ledger row with the given analysis (none: NULL) and a membership of
  // "run".
  void add_member(const std::string& key, std::uint32_t uid, const std::string& state,
                  const std::optional<Analysis>& a, const std::optional<MailMessage>& m = std::nullopt,
                  const std::string& run_id = "run") {
    using tovu::domain::mail_policy::analysis_table;
    using tovu::domain::mail_policy::mail_message_table;
    // When the row conflicts with a stored one, the stored row stays as it is and its new analysis
    // and message are dropped; the membership below is still added. That allows one mail to belong
    // to several runs.
    sql("INSERT OR IGNORE INTO mail_ledger(key,account,mailbox,uid_validity,uid,message_json,"
        "analysis_state,analysis_json) VALUES(?1,'account','INBOX',7,?2,?3,?4,?5)",
        {key, std::to_string(uid), m ? record::to_text(*m, mail_message_table()) : "NULL", state,
         a ? record::to_text(*a, analysis_table()) : "NULL"});
    sql("INSERT INTO mail_review_members VALUES(?1,?2)", {run_id, key});
  }
  // Returns the UIDs in page order, so tests can check order and content together. It returns a
  // value and therefore cannot use ASSERT macros: a failed page is recorded as a test failure and
  // gives an empty list.
  std::vector<std::uint32_t> page_uids(std::optional<std::string> category,
                                       std::optional<std::uint32_t> before) {
    auto page = await(handle_->review_member_items("run", std::move(category), before));
    EXPECT_EQ(outcome(page), "ok");
    std::vector<std::uint32_t> uids;
    if (page) {
      for (const auto& entry : *page) uids.push_back(entry.uid);
    }
    return uids;
  }

  // Declared before the handle so that it is destroyed after it; the directory outlives the
  // database object that uses a file in it.
  TempDir dir_;
  std::optional<db::Database> handle_;
};

TEST_F(MailReviewCalls, ProgressCountsMembersByAnalysisState) {
  auto empty = await(handle_->review_progress("run"));
  ASSERT_EQ(outcome(empty), "ok");
  // A run without members gives zeros rather than an error, and so does an unknown run id at the
  // end of the test.
  EXPECT_EQ(*empty, (db::mail_review::ReviewCounts{0, 0, 0}));
  // One member per state, so a state can add at most 1 to a count. The result {5, 2, 1} then means
  // that the first figure takes in all five states, the second two of them and the third one.
  add_member("a", 1, "done", analysis("important"));
  add_member("b", 2, "expired", std::nullopt);
  add_member("c", 3, "failed", std::nullopt);
  add_member("d", 4, "pending", std::nullopt);
  add_member("e", 5, "working", std::nullopt);
  auto counts = await(handle_->review_progress("run"));
  ASSERT_EQ(outcome(counts), "ok");
  EXPECT_EQ(*counts, (db::mail_review::ReviewCounts{5, 2, 1}));
  // Another run's members do not count.
  EXPECT_EQ(*await(handle_->review_progress("other")), (db::mail_review::ReviewCounts{0, 0, 0}));
}

TEST_F(MailReviewCalls, PageIsNewestFirstBelowAnExclusiveBound) {
  // Inserted in ascending order, so the descending pages below cannot come from insertion order.
  // The bound itself is left out: before 4 gives 3, 2, 1, and before 1 gives an empty page, not an
  // error.
  for (std::uint32_t uid = 1; uid <= 5; ++uid) add_member("k" + std::to_string(uid), uid, "pending", std::nullopt);
  EXPECT_EQ(page_uids(std::nullopt, std::nullopt), (std::vector<std::uint32_t>{5, 4, 3, 2, 1}));
  EXPECT_EQ(page_uids(std::nullopt, 4), (std::vector<std::uint32_t>{3, 2, 1}));
  EXPECT_EQ(page_uids(std::nullopt, 1), (std::vector<std::uint32_t>{}));
}

TEST_F(MailReviewCalls, CategoryAndPromotionFiltersLeaveEntriesOut) {
  // Without an analysis there is no category to match, so this member shows in the unfiltered page
  // and in none of the filtered ones.
  add_member("none", 1, "pending", std::nullopt);
  add_member("action", 2, "done", analysis("action"));
  add_member("low", 3, "done", analysis("low"));
  add_member("promotion", 4, "done", promotion(), message(4));
  add_member("recorded", 5, "done", analysis("low"));
  // This member's own analysis says "low"; the visibility row alone hides it. It is therefore
  // absent from the "low" page as well, which holds just UID 3.
  sql("INSERT INTO mail_visibility VALUES('recorded','promotion')");
  // Without a category, members without an analysis stay; promotions never do.
  EXPECT_EQ(page_uids(std::nullopt, std::nullopt), (std::vector<std::uint32_t>{3, 2, 1}));
  EXPECT_EQ(page_uids("low", std::nullopt), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(page_uids("action", std::nullopt), (std::vector<std::uint32_t>{2}));
  // Categories are compared with their case, and an unknown one gives an empty page.
  EXPECT_EQ(page_uids("Action", std::nullopt), (std::vector<std::uint32_t>{}));
}

TEST_F(MailReviewCalls, PageHoldsAtMost51AcceptedEntries) {
  // 80 members, every third a promotion that does not count.
  for (std::uint32_t uid = 1; uid <= 80; ++uid) {
    // UIDs 3, 6 and so on up to 78 are hidden: 26 of 80, which leaves 54 that may show, three more
    // than a page holds.
    const bool hidden = uid % 3 == 0;
    add_member("k" + std::to_string(uid), uid, "done", hidden ? promotion() : analysis("important"),
               message(uid));
  }
  // The page takes 51 of the 54 visible mails, newest first, and so leaves out 1, 2 and 4 and ends
  // at 5. Limiting the rows before filtering would stop at UID 30 with just 34 entries. Below the
  // bound of 10, the visible ones are 8, 7, 5, 4, 2 and 1, hence 6.
  const auto uids = page_uids(std::nullopt, std::nullopt);
  ASSERT_EQ(uids.size(), 51u);
  EXPECT_EQ(uids.front(), 80u);
  for (auto uid : uids) EXPECT_NE(uid % 3, 0u) << uid;
  // The page reached below 80 - 51 because left-out rows do not count.
  EXPECT_LT(uids.back(), 80u - 51u);
  // Fewer than 51 passing entries: all of them.
  EXPECT_EQ(page_uids(std::nullopt, 10).size(), 6u);
}

TEST_F(MailReviewCalls, VerificationMailIsMaskedAndNothingIsWrittenBack) {
  add_member("code", 9, "done", verification(), message(9, "Your code is 123456"));
  // Builds the header from the message with an empty body, the same shape that recording a mail
  // leaves in the ledger.
  sql("UPDATE mail_ledger SET header_json=json_set(message_json,'$.body',''),body_state='loaded'");
  auto entry = await(handle_->review_original("code", "run"));
  ASSERT_EQ(outcome(entry), "ok");
  ASSERT_TRUE(entry->analysis);
  // The stored analysis still contains "action", as the raw column shows further down; the lower
  // category exists just in the answer.
  EXPECT_EQ(entry->analysis->category, "low");
  EXPECT_EQ(entry->analysis->summary, "历史验证码通知，不会自动复制。");
  ASSERT_TRUE(entry->analysis->purpose);
  EXPECT_EQ(*entry->analysis->purpose, (Purpose{"verification_code", "Quoted", false}));
  EXPECT_EQ(entry->key, "code");
  EXPECT_EQ(entry->uid, 9u);
  EXPECT_EQ(entry->state, "done");
  ASSERT_TRUE(entry->message);
  // This call masks the analysis but hands out the mail body as stored, code included. The page
  // call differs, as the next test shows.
  EXPECT_EQ(entry->message->body, "Your code is 123456");
  ASSERT_TRUE(entry->header);
  EXPECT_EQ(entry->header->body, "");
  EXPECT_EQ(entry->body_state, "loaded");
  EXPECT_NE(scalar(file(), "SELECT analysis_json FROM mail_ledger WHERE key='code'").find("action"),
            std::string::npos);
  // An analysis in English gets the English mask.
  sql("UPDATE mail_reviews SET data=json_set(data,'$.output_language','en')");
  // The run was switched to English just above and the analysis is switched here, so both agree on
  // the language when the entry is read again.
  Analysis english = verification();
  english.output_language = "en";
  sql("UPDATE mail_ledger SET analysis_json=?1 WHERE key='code'",
      {record::to_text(english, tovu::domain::mail_policy::analysis_table())});
  auto masked = await(handle_->review_original("code", "run"));
  ASSERT_EQ(outcome(masked), "ok");
  EXPECT_EQ(masked->analysis->summary,
            "Historical verification code notification; it will not be copied automatically.");
}

// The list a review page is sent never shows a verification mail's code:
// not in the subject, the body, nor anything the analysis or its
// presentation says, while an ordinary mail keeps its numbers.
TEST_F(MailReviewCalls, ThePageMasksAVerificationMailsCodeEverywhere) {
  // The code is planted in each text that is checked later, so a field the mask forgets fails on
  // its own line.
  Analysis code = verification();
  code.reason = "The mail gives 640319 to sign in";
  code.evidence = "Your verification code is 640319";
  code.presentation = tovu::domain::model::jobs::MailPresentation{"", "Your code is 640319", "Bank", "Use 640319."};
  MailMessage mail = message(9, "Your verification code is 640319. It expires in 5 minutes.");
  mail.subject = "Your code is 640319";
  add_member("code", 9, "done", code, mail);
  // The bill carries the very same digits as the code. They must survive here, which shows that
  // masking depends on what the mail is for and not on the number alone.
  Analysis bill = analysis("action", "Pay 640319 by Friday");
  bill.presentation = tovu::domain::model::jobs::MailPresentation{"", "Invoice 640319", "Bank", ""};
  MailMessage invoice = message(8, "Invoice 640319 is due.");
  invoice.subject = "Invoice 640319";
  add_member("bill", 8, "done", bill, invoice);
  sql("UPDATE mail_ledger SET header_json=json_set(message_json,'$.body',''),body_state='loaded'");

  auto page = await(handle_->review_member_items("run", std::nullopt, std::nullopt));
  ASSERT_EQ(outcome(page), "ok");
  // Newest first puts the verification mail, UID 9, at the front and the bill, UID 8, at the back.
  ASSERT_EQ(page->size(), 2u);
  ReviewItem masked = page->front();
  // These are all optional values, so they are checked together before the lines below dereference
  // them.
  ASSERT_TRUE(masked.analysis && masked.analysis->presentation && masked.message && masked.header);
  const auto& shown = *masked.analysis;
  EXPECT_EQ(shown.presentation->title, "Your code is ••••••");
  EXPECT_EQ(shown.presentation->body, "Use ••••••.");
  EXPECT_EQ(masked.message->subject, "Your code is ••••••");
  EXPECT_EQ(masked.header->subject, "Your code is ••••••");
  // Six dots replace the six digits, while the "5" in "5 minutes" stays: other numbers in the mail
  // are not touched.
  EXPECT_EQ(masked.message->body, "Your verification code is ••••••. It expires in 5 minutes.");
  EXPECT_EQ(shown.reason, "The mail gives •••••• to sign in");
  EXPECT_EQ(shown.evidence, "Your verification code is ••••••");
  EXPECT_EQ(shown.purpose->evidence, "Your verification code is ••••••");
  EXPECT_EQ(shown.summary, "历史验证码通知，不会自动复制。");
  // Searching the whole serialized entry also covers fields that have no check of their own above.
  const std::string json = record::to_text(masked, tovu::domain::mail_review::review_item_table());
  EXPECT_EQ(json.find("640319"), std::string::npos) << json;

  const ReviewItem& ordinary = page->back();
  EXPECT_EQ(ordinary.analysis->presentation->title, "Invoice 640319");
  EXPECT_EQ(ordinary.message->body, "Invoice 640319 is due.");

  // The runner reads the mail as stored; nothing is written back.
  auto stored = await(handle_->review_original("code", "run"));
  ASSERT_EQ(outcome(stored), "ok");
  EXPECT_EQ(stored->message->subject, "Your code is 640319");
  EXPECT_NE(scalar(file(), "SELECT analysis_json FROM mail_ledger WHERE key='code'").find("640319"),
            std::string::npos);
}

TEST_F(MailReviewCalls, StoredTextsThatDoNotReadTable) {
  add_member("m", 1, "done", analysis("important"));
  struct Case {
    const char* column;
    const char* text;
    bool fails;
  };
  // An analysis that does not read is treated as absent, and both calls still succeed. A message
  // or header that does not read is an error, even when it is valid JSON such as "{}" without the
  // expected fields.
  for (const Case& c : {Case{"analysis_json", "{\"bad\":1}", false}, Case{"message_json", "not json", true},
                        Case{"header_json", "{}", true}}) {
    // Resets all three columns first, so that each case has exactly one broken text.
    sql("UPDATE mail_ledger SET message_json=NULL,header_json=NULL,analysis_json=?1 WHERE key='m'",
        {record::to_text(analysis("important"), tovu::domain::mail_policy::analysis_table())});
    // The column name is joined into the statement because SQL parameters can stand for values but
    // not for names.
    sql(std::string("UPDATE mail_ledger SET ") + c.column + "=?1 WHERE key='m'", {c.text});
    auto entry = await(handle_->review_original("m", "run"));
    EXPECT_EQ(!entry, c.fails) << c.column << ": " << outcome(entry);
    if (entry) {
      EXPECT_FALSE(entry->analysis) << c.column;
    }
    auto page = await(handle_->review_member_items("run", std::nullopt, std::nullopt));
    // One unreadable message or header fails the entire page, not just its own entry.
    EXPECT_EQ(!page, c.fails) << c.column;
  }
  auto missing = await(handle_->review_original("nobody", "run"));
  EXPECT_EQ(outcome(missing), "Query returned no rows");
}

TEST_F(MailReviewCalls, UpdateReviewKeepsAnotherAttemptsRecordAndACancelledState) {
  using tovu::domain::mail_review::review_run_table;
  // Reads the record from the database file at each call, so the comparisons see what was really
  // written and not a copy in memory.
  const auto stored = [&] {
    return *record::from_text(scalar(file(), "SELECT data FROM mail_reviews WHERE id='run'"),
                              review_run_table());
  };
  ReviewRun update = run("run");
  update.completed = 3;
  update.state = "partial";
  // Taken before the write, so the stored time can be compared against it without knowing the
  // exact value.
  const auto before = tovu::domain::model::now_ms();
  ASSERT_EQ(outcome(await(handle_->update_review(update))), "ok");
  // The write carries the time it was made, whatever the copy said.
  EXPECT_GE(stored().updated_at, before);
  // Takes over the stored time so that the comparison below covers all the other fields exactly.
  update.updated_at = stored().updated_at;
  EXPECT_EQ(stored(), update);

  // A copy from another attempt is answered with "ok" but changes nothing: completed stays 3
  // instead of going back to 1, and the update time is not renewed either.
  ReviewRun stale = update;
  stale.attempt = "attempt-0";
  stale.completed = 1;
  ASSERT_EQ(outcome(await(handle_->update_review(stale))), "ok");
  EXPECT_EQ(stored(), update);

  ReviewRun cancelled = update;
  cancelled.state = "cancelled";
  // Written directly, as if the run had been cancelled while a worker still held its older copy.
  store_run(cancelled);
  ReviewRun finished = update;
  finished.state = "completed";
  finished.completed = 9;
  ASSERT_EQ(outcome(await(handle_->update_review(finished))), "ok");
  // Just the state is protected. The late write still brings its count of 9 and a new time, so the
  // expected record is the finished one with "cancelled" put back.
  finished.state = "cancelled";
  finished.updated_at = stored().updated_at;
  EXPECT_EQ(stored(), finished);

  // An unknown run is an error, unlike the stale attempt above, which is passed over quietly.
  EXPECT_EQ(outcome(await(handle_->update_review(run("nowhere")))), "Query returned no rows");
}

}  // namespace
