// A review run's steps on its member mails, on a real database: claims
// between runs, the outcome under the claim, the summary owner, the
// language cache's guards and the member list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mail_policy/records.h"
#include "domain/mail_review/keys.h"
#include "domain/record/record.h"
#include "review_fixture.h"
#include "domain/mail_review/review_item.h"
#include "storage/db/mail_review.h"
#include "storage/db/mail_review_steps.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::mail_policy::Analysis;
using tovu::testing::analysis;
using tovu::testing::await;
using tovu::testing::mail;
using tovu::testing::review_run;

// Only the uid varies, so one uid gives the same key in each test and for both runs. The tests use
// this key to find the rows that add_member made.
std::string key_of(std::uint32_t uid) { return tovu::domain::mail_review::identity("account", "INBOX", 7, uid); }

class ReviewSteps : public tovu::testing::ReviewStoreTest {
 protected:
  // Gtest calls only the most derived SetUp, so the base one has to be called here, ahead of the
  // first store_run. Both runs exist before a test body begins, and a test may add members to
  // either.
  void SetUp() override {
    ReviewStoreTest::SetUp();
    store_run(review_run("run-a"));
    store_run(review_run("run-b"));
  }
  // SQL NULL comes back as the text NULL, which keeps an unset column apart from one that holds an
  // empty string. The column name is pasted into the statement because a bound parameter can stand
  // only for a value, so callers pass a literal name.
  std::string column(const std::string& name, std::uint32_t uid) {
    return value("SELECT COALESCE(" + name + ",'NULL') FROM mail_ledger WHERE key='" + key_of(uid) + "'");
  }
  // The cache tests pass this text as the analysis a translation was made from. It has to match
  // the ledger's analysis_json, or the write is refused.
  std::string text_of(const Analysis& a) {
    return tovu::domain::record::to_text(a, tovu::domain::mail_policy::analysis_table());
  }
  // Used as the base message of a translation, and as a value to put into header_json by hand.
  std::string mail_text(std::uint32_t uid) {
    return tovu::domain::record::to_text(mail(uid), tovu::domain::mail_policy::mail_message_table());
  }
};

TEST_F(ReviewSteps, ClaimsHoldOneRunAtATime) {
  add_member("run-a", 1, "pending", std::nullopt);  // neither message nor header
  add_member("run-a", 2, "pending", std::nullopt, mail(2));
  // Both runs now hold the same key, so they compete for a single ledger row.
  add_member("run-b", 2, "pending", std::nullopt, mail(2), key_of(2));

  EXPECT_EQ(await(db().claim_analysis(key_of(1), "run-a")), false);
  // A refused claim must leave no trace: the state does not become working and no run is noted.
  EXPECT_EQ(column("analysis_state", 1), "pending");
  EXPECT_EQ(column("claimed_run", 1), "NULL");

  EXPECT_EQ(await(db().claim_analysis(key_of(2), "run-a")), true);
  EXPECT_EQ(await(db().claim_analysis(key_of(2), "run-b")), false);  // working
  EXPECT_EQ(column("claimed_run", 2), "run-a");
  // Only the claiming run lands its outcome.
  ASSERT_TRUE(await(db().finish_analysis(analysis("important"), key_of(2), "run-b")));
  // The finish by run-b returned without an error and still changed nothing. Success of
  // finish_analysis therefore does not mean that the outcome landed, and the state has to be read
  // back.
  EXPECT_EQ(column("analysis_state", 2), "working");
  ASSERT_TRUE(await(db().finish_analysis(analysis("important"), key_of(2), "run-a")));
  EXPECT_EQ(column("analysis_state", 2), "done");
  // Nobody owned the summary before, so the finishing run takes it. The claim is given up with the
  // same finish, which leaves claimed_run NULL again.
  EXPECT_EQ(column("summary_owner", 2), "run-a");
  EXPECT_EQ(column("claimed_run", 2), "NULL");
  EXPECT_EQ(await(db().claim_analysis(key_of(2), "run-b")), false);  // done
}

// Order matters here: claim, sweep, then the late finish. The sweep turns the working row into a
// failed one, so the run that claimed it no longer has a claim under which its analysis could
// land.
TEST_F(ReviewSteps, FinishAfterTheSweepReleasedTheClaimChangesNothing) {
  add_member("run-a", 1, "pending", std::nullopt, mail(1));
  ASSERT_EQ(await(db().claim_analysis(key_of(1), "run-a")), true);
  ASSERT_TRUE(await(db().recover_interrupted()));
  ASSERT_TRUE(await(db().finish_analysis(analysis("important"), key_of(1), "run-a")));
  // The row keeps what the sweep wrote. Had the late finish landed, the state would be done and
  // analysis_json would hold the important analysis.
  EXPECT_EQ(column("analysis_state", 1), "failed");
  EXPECT_EQ(column("analysis_json", 1), "NULL");
  EXPECT_EQ(column("error", 1), "上次分析中断，可重试");
}

// Starts from a failed row that still carries an analysis, which also shows that a failed mail can
// be claimed again.
TEST_F(ReviewSteps, AFailureClearsAnEarlierAnalysis) {
  add_member("run-a", 1, "failed", analysis("important"), mail(1));
  ASSERT_EQ(await(db().claim_analysis(key_of(1), "run-a")), true);
  // A string in place of an Analysis is the failure outcome, and its text ends up in the error
  // column.
  ASSERT_TRUE(await(db().finish_analysis(std::string("AI 服务认证失败"), key_of(1), "run-a")));
  EXPECT_EQ(column("analysis_state", 1), "failed");
  EXPECT_EQ(column("analysis_json", 1), "NULL");
  EXPECT_EQ(column("error", 1), "AI 服务认证失败");
  // Only a successful finish takes the summary; after a failure it stays without an owner.
  EXPECT_EQ(column("summary_owner", 1), "NULL");
}

// The counterpart of the claims test, where a NULL owner became run-a. Here the owner is set
// before the claim, and a finish by run-a must not replace it, whether it is another run or the
// value live.
TEST_F(ReviewSteps, TheFirstSummaryOwnerIsKept) {
  for (const std::string owner : {"live", "run-b"}) {
    SCOPED_TRACE(owner);
    // Each pass reuses uid 1, so both tables are emptied first. That also lets the update of
    // summary_owner go without a WHERE, since a single row is left.
    sql("DELETE FROM mail_review_members");
    sql("DELETE FROM mail_ledger");
    add_member("run-a", 1, "pending", std::nullopt, mail(1));
    sql("UPDATE mail_ledger SET summary_owner=?1", {owner});
    ASSERT_EQ(await(db().claim_analysis(key_of(1), "run-a")), true);
    ASSERT_TRUE(await(db().finish_analysis(analysis("important"), key_of(1), "run-a")));
    EXPECT_EQ(column("summary_owner", 1), owner);
  }
}

TEST_F(ReviewSteps, ADoneOutcomeRecordsVisibilityEvenWithoutAMail) {
  // The claim needs a stored mail; the mail is gone by the finish.
  add_member("run-a", 1, "pending", std::nullopt, mail(1));
  ASSERT_EQ(await(db().claim_analysis(key_of(1), "run-a")), true);
  // This has to follow the claim, which would be refused with both columns NULL. The finish then
  // has only the analysis to take the kind from.
  sql("UPDATE mail_ledger SET message_json=NULL,header_json=NULL");
  auto finished = await(db().finish_analysis(tovu::testing::promotion(), key_of(1), "run-a"));
  ASSERT_TRUE(finished) << finished.error().message;
  EXPECT_EQ(value("SELECT kind FROM mail_visibility WHERE key='" + key_of(1) + "'"), "promotion");
}

// Each state is tried on a row of its own, with uid counting up from 1 so that the keys never
// collide.
TEST_F(ReviewSteps, FailMovesOnlyPendingOrFailedRows) {
  struct Case {
    std::string state;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"pending", "failed"}, {"failed", "failed"}, {"working", "working"}, {"done", "done"}, {"expired", "expired"}};
  std::uint32_t uid = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    add_member("run-a", uid, c.state, std::nullopt, mail(uid));
    // Every row, whatever its state, is given a claim by run-b. The check after the call then
    // shows that fail_analysis neither clears nor takes over a claim, even when it moves pending
    // to failed.
    sql("UPDATE mail_ledger SET claimed_run='run-b' WHERE key=?1", {key_of(uid)});
    // The call succeeds for working, done and expired rows too, though it leaves them as they
    // were.
    ASSERT_TRUE(await(db().fail_analysis(key_of(uid), "邮件已移除或暂时无法读取，可重试")));
    EXPECT_EQ(column("analysis_state", uid), c.after);
    EXPECT_EQ(column("claimed_run", uid), "run-b");
    ++uid;
  }
}

// Only a pending or failed mail of which nothing is stored is settled as
// unreadable; a claimed one (working) and one with a header stay, and an
// unreadable one is claimed by no run.
TEST_F(ReviewSteps, AMailIsSettledUnreadableOnlyWithoutAnythingStored) {
  // The flag stored says whether the row gets a mail. With it, pending and failed rows keep their
  // state; without it, those two are the only ones that become unreadable.
  struct Case {
    std::string state;
    bool stored;
    std::string after;
  };
  const std::vector<Case> cases = {{"pending", false, "unreadable"}, {"failed", false, "unreadable"},
                                   {"working", false, "working"},    {"done", false, "done"},
                                   {"expired", false, "expired"},    {"pending", true, "pending"},
                                   {"failed", true, "failed"}};
  const std::string reason = "标题读取失败：邮件头超过读取上限，无法完整读取标题";
  std::uint32_t uid = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state + (c.stored ? " with a header" : ""));
    add_member("run-a", uid, c.state, std::nullopt, c.stored ? std::optional(mail(uid)) : std::nullopt);
    ASSERT_TRUE(await(db().settle_unreadable(key_of(uid), reason)));
    EXPECT_EQ(column("analysis_state", uid), c.after);
    // The reason is written only together with the new state. A row that is left alone keeps a
    // NULL error.
    EXPECT_EQ(column("error", uid), c.after == "unreadable" ? reason : "NULL");
    ++uid;
  }
  // Uid 1 was the first case and is unreadable by now. Giving it a header removes the other ground
  // for refusing a claim, so the refusal below can come only from the state. The parameters are
  // numbered, so the key is passed first although the text stands first in the statement.
  sql("UPDATE mail_ledger SET header_json=?2 WHERE key=?1", {key_of(1), mail_text(1)});
  EXPECT_EQ(await(db().claim_analysis(key_of(1), "run-a")), false);
  EXPECT_EQ(column("analysis_state", 1), "unreadable");
}

// Three results must stay apart: success with an empty optional when no analysis is stored,
// success with the record, and an error when the stored text cannot be read or the key is unknown.
TEST_F(ReviewSteps, StoredAnalysisReadsNoneTheRecordOrFails) {
  add_member("run-a", 1, "pending", std::nullopt, mail(1));
  add_member("run-a", 2, "done", analysis("action", "Pay"), mail(2));
  add_member("run-a", 3, "done", std::nullopt, mail(3));
  // Valid JSON of the wrong shape: summary is a number where the record has text, so reading it
  // fails instead of giving an empty analysis.
  sql("UPDATE mail_ledger SET analysis_json='{\"summary\":1}' WHERE key=?1", {key_of(3)});

  auto none = await(db().stored_analysis(key_of(1)));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  auto some = await(db().stored_analysis(key_of(2)));
  // The first test is for the call, the second for the optional inside it; both must hold before
  // the summary is read.
  ASSERT_TRUE(some && *some);
  EXPECT_EQ((*some)->summary, "Pay");
  EXPECT_FALSE(await(db().stored_analysis(key_of(3))));
  auto missing = await(db().stored_analysis("no-such-key"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, db::kNoRows);
}

TEST_F(ReviewSteps, TheCacheKeepsOneRowPerLanguageWhileItsBasesHold) {
  const Analysis chinese = analysis("important", "中文摘要");
  add_member("run-a", 1, "done", chinese, mail(1));
  Analysis english = chinese;
  english.output_language = "en";
  english.summary = "First";
  // Taken from the Chinese analysis, since the base is what the ledger holds and not the
  // translation being stored.
  const std::string base = text_of(chinese);

  // A stale base message or analysis stores nothing.
  EXPECT_EQ(await(db().cache_translation(english, key_of(1), base, mail_text(2))), false);
  EXPECT_EQ(await(db().cache_translation(english, key_of(1), text_of(analysis("low")), mail_text(1))), false);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_language_cache"), "0");

  EXPECT_EQ(await(db().cache_translation(english, key_of(1), base, mail_text(1))), true);
  english.summary = "Second";
  // Same key and language as the call before, so the row is replaced: the count stays 1 and the
  // summary reads Second.
  EXPECT_EQ(await(db().cache_translation(english, key_of(1), base, mail_text(1))), true);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_language_cache"), "1");
  EXPECT_EQ(value("SELECT json_extract(analysis_json,'$.summary') FROM mail_language_cache"), "Second");
  EXPECT_EQ(value("SELECT language FROM mail_language_cache"), "en");
  // The cache row keeps the ledger's own texts.
  EXPECT_EQ(value("SELECT base_analysis=l.analysis_json AND base_message=l.message_json FROM "
                  "mail_language_cache c JOIN mail_ledger l USING(key)"),
            "1");

  // The analysis was replaced after the translation began.
  sql("UPDATE mail_ledger SET analysis_json=?1", {text_of(analysis("low", "Replaced"))});
  english.summary = "Third";
  EXPECT_EQ(await(db().cache_translation(english, key_of(1), base, mail_text(1))), false);
  // A refused write does not remove the earlier translation either; the row with Second is still
  // there.
  EXPECT_EQ(value("SELECT json_extract(analysis_json,'$.summary') FROM mail_language_cache"), "Second");

  // Neither message nor header stored.
  sql("UPDATE mail_ledger SET analysis_json=?1,message_json=NULL,header_json=NULL", {base});
  // The ledger's analysis was put back to the base, so the missing mail alone is the ground for
  // this refusal.
  EXPECT_EQ(await(db().cache_translation(english, key_of(1), base, mail_text(1))), false);
}

// A failed translation fails the mail for runs of its language alone, with
// its text, while the ledger's analysis and mail are the ones it was of;
// the analysis stays, and a translation kept later replaces the failure.
TEST_F(ReviewSteps, AFailedTranslationFailsTheMailInItsLanguageWhileItsBasesHold) {
  tovu::domain::mail_review::ReviewRun english_run = review_run("run-en");
  english_run.output_language = "en";
  store_run(english_run);
  const Analysis chinese = analysis("important", "中文摘要");
  add_member("run-a", 1, "done", chinese, mail(1));
  // Adds the mail to the English run without touching its ledger row, so both runs look at one
  // analysis.
  sql("INSERT INTO mail_review_members VALUES('run-en',?1)", {key_of(1)});
  const std::string base = text_of(chinese);
  // Gives the state and error as one run sees them, with a dash for no error. It relies on the run
  // having a single member.
  const auto state_in = [&](const std::string& run_id) {
    return value("SELECT analysis_state || ' ' || COALESCE(error,'-') FROM mail_review_localized WHERE run_id='" +
                 run_id + "'");
  };
  // Minus one stands for a failed query, so an error cannot pass for a count of zero.
  const auto failed_in = [&](const std::string& run_id) {
    auto counts = await(db().review_progress(run_id));
    return counts ? counts->failed : -1;
  };
  // The ledger says done, but in Chinese; with no translation yet, the English run sees the mail
  // as pending.
  EXPECT_EQ(state_in("run-en"), "pending -");

  // A stale base message or analysis stores nothing.
  EXPECT_EQ(await(db().fail_translation("语言整理格式无效", "en", key_of(1), base, mail_text(2))), false);
  EXPECT_EQ(await(db().fail_translation("语言整理格式无效", "en", key_of(1), text_of(analysis("low")), mail_text(1))),
            false);
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_language_cache"), "0");

  EXPECT_EQ(await(db().fail_translation("语言整理格式无效", "en", key_of(1), base, mail_text(1))), true);
  EXPECT_EQ(state_in("run-en"), "failed 语言整理格式无效");
  EXPECT_EQ(failed_in("run-en"), 1);
  EXPECT_EQ(state_in("run-a"), "done -");
  EXPECT_EQ(failed_in("run-a"), 0);
  EXPECT_EQ(column("analysis_state", 1) + " " + column("error", 1), "done NULL");
  auto members = await(db().member_states("run-en"));
  ASSERT_TRUE(members);
  // The member list agrees with the localized view: failed for this run, while the ledger row
  // itself still says done.
  EXPECT_EQ(*members, (std::vector<db::mail_review::MemberState>{{key_of(1), 1, "failed", true}}));
  auto stored = await(db().stored_analysis(key_of(1)));
  ASSERT_TRUE(stored && *stored);
  EXPECT_EQ((*stored)->summary, "中文摘要");

  Analysis english = chinese;
  english.output_language = "en";
  english.summary = "Presented";
  EXPECT_EQ(await(db().cache_translation(english, key_of(1), base, mail_text(1))), true);
  EXPECT_EQ(state_in("run-en"), "done -");
  EXPECT_EQ(value("SELECT json_extract(analysis_json,'$.summary') FROM mail_review_localized WHERE run_id='run-en'"),
            "Presented");

  // Failed again, then the analysis replaced: the failure was of the old one.
  EXPECT_EQ(await(db().fail_translation("语言整理内容无效", "en", key_of(1), base, mail_text(1))), true);
  EXPECT_EQ(state_in("run-en"), "failed 语言整理内容无效");
  sql("UPDATE mail_ledger SET analysis_json=?1", {text_of(analysis("low", "Replaced"))});
  // Changing the ledger is enough. The kept failure belongs to the old analysis, so the mail
  // counts as pending again and not as failed.
  EXPECT_EQ(state_in("run-en"), "pending -");
  EXPECT_EQ(failed_in("run-en"), 0);
}

// A store whose language cache was made before failed translations were
// kept gains their column when it is opened.
TEST_F(ReviewSteps, AnOlderLanguageCacheGainsTheFailuresColumn) {
  add_member("run-a", 1, "done", analysis("important", "中文摘要"), mail(1));
  sql("DROP TABLE mail_language_cache");
  // This form has no error column and does not allow a NULL analysis_json; the failure written at
  // the end has to succeed on a store that began this way.
  sql("CREATE TABLE mail_language_cache(key TEXT NOT NULL REFERENCES mail_ledger(key) ON DELETE CASCADE,language "
      "TEXT NOT NULL,base_analysis TEXT NOT NULL,base_message TEXT,analysis_json TEXT NOT NULL,PRIMARY "
      "KEY(key,language))");
  // The upgrade runs on opening, so the same file is closed and opened again. The explicit close
  // is needed because emplace receives the newly opened database before it destroys the old
  // handle, and both would otherwise be open at once.
  tovu::testing::close_database(*handle_);
  handle_.emplace(tovu::testing::open_database(file()));
  EXPECT_EQ(value("SELECT COUNT(*) FROM pragma_table_info('mail_language_cache') WHERE name='error'"), "1");
  EXPECT_EQ(await(db().fail_translation("语言整理格式无效", "en", key_of(1), text_of(analysis("important", "中文摘要")),
                                        mail_text(1))),
            true);
}

TEST_F(ReviewSteps, MembersComeInUidOrderWithTheirStateForTheRunsLanguage) {
  // A run without members gives an empty list, not an error.
  EXPECT_EQ(await(db().member_states("run-a")), std::vector<db::mail_review::MemberState>{});
  Analysis english = analysis("important");
  english.output_language = "en";
  // The uids go in as 30, 4, 12, 20, so an ascending result cannot come from the order of
  // insertion.
  add_member("run-a", 30, "failed", std::nullopt, mail(30));
  add_member("run-a", 4, "done", english, mail(4));  // another language: pending for this run
  add_member("run-a", 12, "pending", std::nullopt);
  add_member("run-a", 20, "done", analysis("low"), std::nullopt);
  sql("UPDATE mail_ledger SET header_json=?1 WHERE uid=20", {mail_text(20)});

  auto members = await(db().member_states("run-a"));
  ASSERT_TRUE(members);
  // The last field is true only where a message is stored: uid 20 has just a header and uid 12 has
  // nothing, so both are false.
  const std::vector<db::mail_review::MemberState> expected = {
      {key_of(4), 4, "pending", true},
      {key_of(12), 12, "pending", false},
      {key_of(20), 20, "done", false},
      {key_of(30), 30, "failed", true},
  };
  EXPECT_EQ(*members, expected);

  // The raw row: the ledger's own state and analysis.
  auto raw = await(db().ledger_item(key_of(4)));
  ASSERT_TRUE(raw);
  // The same mail was pending in the member list, because that list judges by the run's language
  // and ledger_item does not.
  EXPECT_EQ(raw->state, "done");
  ASSERT_TRUE(raw->analysis);
  EXPECT_EQ(raw->analysis->output_language, "en");
  ASSERT_TRUE(raw->message);
  EXPECT_EQ(raw->message->uid, 4u);
  auto missing = await(db().ledger_item("no-such-key"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, db::kNoRows);
}

}  // namespace
