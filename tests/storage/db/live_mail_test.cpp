// Live mail decisions on a real database: the claim that gives every new
// mail one decision, and the finish that settles it with its analysis.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/record/record.h"
#include "storage/db/live_mail.h"
#include "storage/db/store_fixture.h"
#include "support/mail_analysis.h"

namespace {

namespace mail_policy = tovu::domain::mail_policy;
using tovu::storage::db::live_mail::Claim;
using tovu::testing::await;
using tovu::testing::outcome;
using tovu::testing::quoted;

// Writes an analysis through the domain's own field table, so the ledger rows below carry the text
// form that the store is expected to read back.
std::string text_of(const mail_policy::Analysis& analysis) {
  return tovu::domain::record::to_text(analysis, mail_policy::analysis_table());
}

class LiveMail : public tovu::testing::StoreTest {
 protected:
  // A ledger row with the given owner, notification job, analysis and state.
  void ledger(const std::string& key, const std::string& state, const std::string& owner = "NULL",
              const std::string& job = "NULL", const std::string& analysis = "NULL") {
    // Rises with every row, so no two rows share a uid although account, mailbox and uid_validity
    // are the same for all of them.
    static int uid = 0;
    // The key and the state are quoted here, but owner, job and analysis go in as SQL expressions.
    // A caller passes NULL as it is and a text with its own quotes, such as "'run-1'".
    sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid,analysis_state,summary_owner,"
        "notification_job,analysis_json) VALUES(" +
        quoted(key) + ",'a','INBOX',1," + std::to_string(++uid) + "," + quoted(state) + "," + owner + "," + job +
        "," + analysis + ")");
  }
  std::string decision(const std::string& key) {
    return value("SELECT state FROM live_mail_decisions WHERE key=" + quoted(key));
  }
  // Joins state, error, owner and summary with bars and shows NULL as empty text. "done||live|A
  // sale" thus reads as done, no error, owner "live" and the summary "A sale".
  std::string ledger_row(const std::string& key) {
    return value("SELECT analysis_state||'|'||COALESCE(error,'')||'|'||COALESCE(summary_owner,'')||'|'||"
                 "COALESCE(json_extract(analysis_json,'$.summary'),'') FROM mail_ledger WHERE key=" +
                 quoted(key));
  }
  std::string visibility(const std::string& key) {
    return value("SELECT kind FROM mail_visibility WHERE key=" + quoted(key));
  }
};

TEST_F(LiveMail, TheClaimDecidesOnceFromTheLedgerRow) {
  struct Case {
    const char* key;
    const char* state;  // ledger analysis_state
    std::string owner, job, analysis;
    Claim answer;
  };
  // A done row is decided by its stored analysis: verification and promotion keep their names,
  // "action" becomes ordinary, and one whose summary is a number can't be read and gives uncertain
  // instead of an error. A notification job makes a pending mail ordinary, but a working row is
  // uncertain with or without one. Only the last row, pending with no job and no analysis, is
  // really claimed, which the true shows.
  const Case cases[] = {
      {"reviewed-code", "done", "'run-1'", "NULL", quoted(text_of(tovu::testing::verification())),
       {"verification", false}},
      {"reviewed-sale", "done", "'run-1'", "NULL", quoted(text_of(tovu::testing::promotion())), {"promotion", false}},
      {"reviewed", "done", "'run-1'", "NULL", quoted(text_of(tovu::testing::analysis("action"))),
       {"ordinary", false}},
      {"unreadable", "done", "'live'", "NULL", "'{\"summary\":1}'", {"uncertain", false}},
      {"notified", "pending", "NULL", "'job-1'", "NULL", {"ordinary", false}},
      {"notified-working", "working", "NULL", "'job-1'", "NULL", {"uncertain", false}},
      {"working", "working", "NULL", "NULL", "NULL", {"uncertain", false}},
      {"new", "pending", "NULL", "NULL", "NULL", {"processing", true}},
  };
  for (const Case& c : cases) {
    ledger(c.key, c.state, c.owner, c.job, c.analysis);
    auto claim = await(db().begin_live_mail_decision(c.key));
    ASSERT_EQ(outcome(claim), "ok") << c.key;
    EXPECT_EQ(*claim, c.answer) << c.key;
    EXPECT_EQ(decision(c.key), c.answer.state) << c.key;
  }
  // A decision is written with the same time in both columns, so no row may differ yet.
  EXPECT_EQ(value("SELECT COUNT(*) FROM live_mail_decisions WHERE created_at<>updated_at"), "0");

  // A second claim answers the stored decision and claims nothing.
  auto again = await(db().begin_live_mail_decision("new"));
  ASSERT_EQ(outcome(again), "ok");
  EXPECT_EQ(*again, (Claim{"processing", false}));

  // A mail the ledger does not know cannot be claimed.
  EXPECT_EQ(outcome(await(db().begin_live_mail_decision("unknown"))), "Query returned no rows");
  // The failed claim must not leave a decision row behind.
  EXPECT_EQ(decision("unknown"), "<no row>");
}

TEST_F(LiveMail, TheFinishSettlesAProcessingDecisionOnce) {
  ledger("k", "pending");
  // The finish only settles a decision that stands at "processing", so the claim has to come
  // first.
  ASSERT_TRUE(await(db().begin_live_mail_decision("k")));
  const auto sale = tovu::testing::promotion();
  ASSERT_EQ(outcome(await(db().finish_live_mail_decision("k", "promotion", sale))), "ok");
  EXPECT_EQ(decision("k"), "promotion");
  // The row had no owner, so the finish enters "live"; an owner that is already there is kept, as
  // the next test shows.
  EXPECT_EQ(ledger_row("k"), "done||live|A sale");
  EXPECT_EQ(visibility("k"), "promotion");

  // Twice: neither the decision nor the analysis nor the visibility moves.
  sql("DELETE FROM mail_visibility");
  // A different decision and a different analysis are passed, so any write would be visible. The
  // deleted visibility row serves the same end, as it would come back. The repeat still answers
  // ok.
  ASSERT_EQ(outcome(await(db().finish_live_mail_decision("k", "ordinary", tovu::testing::analysis("action", "Other")))),
            "ok");
  EXPECT_EQ(decision("k"), "promotion");
  EXPECT_EQ(ledger_row("k"), "done||live|A sale");
  EXPECT_EQ(visibility("k"), "<no row>");
}

TEST_F(LiveMail, TheFinishStoresTheAnalysisOnlyWhereItIsAwaited) {
  // A failed analysis is replaced and its error cleared; a review's owner
  // stays.
  ledger("failed", "failed", "'run-7'");
  sql("UPDATE mail_ledger SET error='timeout' WHERE key='failed'");
  ledger("working", "working", "'run-8'");
  for (const char* key : {"failed", "working"}) {
    // The decision is inserted by hand because a claim on a working ledger row would answer
    // "uncertain" and leave nothing to finish.
    sql(std::string("INSERT INTO live_mail_decisions VALUES('") + key + "','processing',1,1)");
    ASSERT_EQ(outcome(await(db().finish_live_mail_decision(key, "verification", tovu::testing::verification()))),
              "ok")
        << key;
    EXPECT_EQ(decision(key), "verification") << key;
  }
  EXPECT_EQ(ledger_row("failed"), "done||run-7|Your login code");
  EXPECT_EQ(visibility("failed"), "verification");
  // The decision is settled, but the ledger row is still being worked on under "run-8", so its
  // state and empty summary stay and no visibility is written.
  EXPECT_EQ(ledger_row("working"), "working||run-8|");
  EXPECT_EQ(visibility("working"), "<no row>");

  // Without a ledger row the whole finish rolls back.
  sql("INSERT INTO live_mail_decisions VALUES('orphan','processing',1,1)");
  EXPECT_EQ(outcome(await(db().finish_live_mail_decision("orphan", "ordinary", tovu::testing::analysis("low")))),
            "Query returned no rows");
  // Still "processing", so the change of the decision was undone together with the failed ledger
  // step, and the mail can be finished again below.
  EXPECT_EQ(decision("orphan"), "processing");
  // Without an analysis only the decision changes.
  ASSERT_EQ(outcome(await(db().finish_live_mail_decision("orphan", "discarded", std::nullopt))), "ok");
  EXPECT_EQ(decision("orphan"), "discarded");
}

}  // namespace
