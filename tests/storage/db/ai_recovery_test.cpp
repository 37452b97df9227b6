// Mails whose AI classification is outstanding, and storing a mail's
// classification, on a real file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/records.h"
#include "domain/record/record.h"
#include "storage/db/ai_recovery.h"
#include "storage/db/store_fixture.h"

namespace {

namespace db = tovu::storage::db;
namespace ai_recovery = tovu::storage::db::ai_recovery;
using tovu::domain::mail_policy::Analysis;
using tovu::domain::model::jobs::EventRecord;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::event_record;
using tovu::testing::pending_job;
using tovu::testing::StoreTest;

// The purpose is what makes this mail a promotion for the visibility tests below; the category
// alone doesn't say so.
Analysis promotion() {
  Analysis analysis;
  analysis.category = "low";
  analysis.basis = "body";
  analysis.summary = "sale";
  analysis.purpose = tovu::domain::mail_policy::Purpose{"promotion", "50% off", false};
  return analysis;
}

// No purpose is set, which is the case where a mail is decided as ordinary and stays visible.
Analysis ordinary() {
  Analysis analysis;
  analysis.category = "important";
  analysis.basis = "body";
  analysis.summary = "meeting moved";
  return analysis;
}

// Mail event e1 (mail "m1") of an enabled, summarising source, in job "j"
// held by attempt "A"; the mail's decision waits as "uncertain" and its
// ledger row as "pending".
class AiRecovery : public StoreTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the statements below already use the store.
    StoreTest::SetUp();
    sql("INSERT INTO sources(id,data) VALUES('src','{\"enabled\":true,\"summary_enabled\":true}')");
    sql("INSERT INTO live_mail_decisions VALUES('m1','uncertain',1,1)");
    // The analysis columns are left out, so the row starts from the table's defaults: state
    // pending, with no analysis and no owner.
    sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('m1','a','INBOX',1,1)");
    event_ = event_record("e1", 1);
    event_.mail_identity = "m1";
    put_event(event_);
    Job job = pending_job("j");
    job.event_ids = {"e1"};
    // This matches the default attempt of apply(), so a test that passes no attempt speaks for the
    // holder of the job.
    job.summary_retry.attempt_id = "A";
    job.summary_retry.started_at = 1;
    put(job);
  }

  // The three possible results become one text: the error message, "filtered" when the job was
  // left without visible mail, or "goes on". Without an event argument the mail event e1 is used.
  std::string apply(Analysis analysis, const std::string& attempt = "A",
                    std::optional<EventRecord> event = std::nullopt) {
    auto answer = await(db().apply_classification(
        ai_recovery::Classification{std::move(analysis), "j", attempt, event.value_or(event_)}));
    if (!answer) return answer.error().message;
    return *answer ? "filtered" : "goes on";
  }
  // A ledger row that nobody has claimed shows "-" as its owner, so the fresh row reads "pending
  // -".
  std::string ledger() { return value("SELECT analysis_state||' '||COALESCE(summary_owner,'-') FROM mail_ledger"); }
  std::string decision() { return value("SELECT state FROM live_mail_decisions"); }
  std::string unclassified(const Job& job) {
    auto answer = on_thread([job](db::Connection& c) { return ai_recovery::unclassified(c, job); });
    if (!answer) return answer.error().message;
    return *answer ? "true" : "false";
  }
  std::string pending(std::optional<std::string> identity) {
    auto answer = await(db().classification_pending(std::move(identity)));
    if (!answer) return answer.error().message;
    return *answer ? "true" : "false";
  }

  EventRecord event_;
};

TEST_F(AiRecovery, AQueuedJobWaitsWhileOneOfItsMailsIsUnclassified) {
  Job job = stored("j");
  job.status = "queued";
  EXPECT_EQ(unclassified(job), "true");
  EXPECT_EQ(pending("m1"), "true");
  // These kinds don't wait for a classification, even though the job still lists the unclassified
  // mail e1.
  for (const char* kind : {"reminder", "webhook_batch", "mail_notice", "speak"}) {
    Job other = job;
    other.kind = kind;
    EXPECT_EQ(unclassified(other), "false") << kind;
  }
  job.kind = "briefing";
  EXPECT_EQ(unclassified(job), "true");

  // The state alone isn't enough: "done" counts only together with a stored analysis, so the job
  // goes on waiting until analysis_json is filled.
  sql("UPDATE mail_ledger SET analysis_state='done'");  // without an analysis: still waits
  EXPECT_EQ(unclassified(job), "true");
  sql("UPDATE mail_ledger SET analysis_json='{}'");
  EXPECT_EQ(unclassified(job), "false");
  EXPECT_EQ(pending("m1"), "false");

  sql("UPDATE mail_ledger SET analysis_state='pending',analysis_json=NULL");
  // The ledger row is outstanding again, but the live decision is no longer uncertain. Both
  // conditions have to hold for a job to wait.
  sql("UPDATE live_mail_decisions SET state='ordinary'");
  EXPECT_EQ(unclassified(job), "false");
  EXPECT_EQ(pending("m1"), "false");
  // An event without a mail identity has nothing to wait for, so the answer is false and not an
  // error.
  EXPECT_EQ(pending(std::nullopt), "false");
}

TEST_F(AiRecovery, AClassificationIsStoredForTheHoldingAttemptOnly) {
  // Two altered events for the cases below: one is e1 without its mail identity, the other has an
  // id that the job doesn't list.
  EventRecord no_identity = event_;
  no_identity.mail_identity.reset();
  EventRecord other_event = event_record("e9", 1);
  struct Case {
    const char* name;
    std::string setup;
    std::string attempt;
    std::optional<EventRecord> event;
    std::string answer;
  } cases[] = {
      {"another attempt", "", "B", std::nullopt, std::string(ai_recovery::kClassificationStale)},
      {"an event of another job", "", "A", other_event,
       std::string(ai_recovery::kClassificationStale)},
      {"a handled job", "UPDATE jobs SET data=json_set(data,'$.handled',json('true'))", "A",
       std::nullopt, std::string(ai_recovery::kClassificationStale)},
      {"a queued job", "UPDATE jobs SET data=json_set(data,'$.status','queued')", "A", std::nullopt,
       std::string(ai_recovery::kClassificationStale)},
      {"summaries off", "UPDATE sources SET data='{\"enabled\":true,\"summary_enabled\":false}'", "A",
       std::nullopt, std::string(ai_recovery::kSourceStopped)},
      {"source removed", "DELETE FROM sources", "A", std::nullopt, std::string(db::kNoRows)},
      {"no mail identity", "", "A", no_identity, std::string(ai_recovery::kNoMailIdentity)},
      {"ledger row busy", "UPDATE mail_ledger SET analysis_state='running'", "A", std::nullopt,
       std::string(ai_recovery::kMailBusy)},
      {"ledger row removed", "DELETE FROM mail_ledger", "A", std::nullopt, std::string(db::kNoRows)},
  };
  const Job job = stored("j");
  const std::string job_row = value("SELECT data FROM jobs");
  // Each case breaks one precondition and must be refused without a trace in the job, the
  // visibility table or the live decision.
  for (const Case& c : cases) {
    if (!c.setup.empty()) sql(c.setup);
    // Read after the set-up, because some set-ups edit the job themselves; only changes made by
    // the refused call should count.
    const std::string before = value("SELECT data FROM jobs");
    EXPECT_EQ(apply(promotion(), c.attempt, c.event), c.answer) << c.name;
    EXPECT_EQ(value("SELECT data FROM jobs"), before) << c.name;
    EXPECT_EQ(value("SELECT COUNT(*) FROM mail_visibility"), "0") << c.name;
    EXPECT_EQ(decision(), "uncertain") << c.name;
    // Back to the starting rows.
    sql("DELETE FROM sources; DELETE FROM mail_ledger; DELETE FROM jobs;"
        "INSERT INTO sources(id,data) VALUES('src','{\"enabled\":true,\"summary_enabled\":true}');"
        "INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('m1','a','INBOX',1,1)");
    // The job is written back from the copy taken before the loop. Visibility and decision rows
    // need no reset, since the checks above require that no case changes them.
    put(job);
  }
  // Confirms that the reset really restores the starting row, so the cases don't build on one
  // another.
  EXPECT_EQ(value("SELECT data FROM jobs"), job_row);
}

TEST_F(AiRecovery, TheAnalysisDecidesTheMailsVisibilityAndLiveDecision) {
  // The job keeps a notification beside the mail, so it goes on without it.
  EventRecord notice = event_record("e2", 2);
  // The second event isn't a mail, so filtering the promotion out still leaves the job something
  // to report.
  notice.source_kind = "notification";
  put_event(notice);
  Job job = stored("j");
  job.event_ids = {"e1", "e2"};
  put(job);
  EXPECT_EQ(apply(promotion()), "goes on");
  // The row had no owner, so the live path becomes its owner when it stores the analysis.
  EXPECT_EQ(ledger(), "done live");
  EXPECT_EQ(value("SELECT analysis_json FROM mail_ledger"),
            tovu::domain::record::to_text(promotion(), tovu::domain::mail_policy::analysis_table()));
  EXPECT_EQ(value("SELECT kind FROM mail_visibility WHERE key='m1'"), "promotion");
  EXPECT_EQ(decision(), "promotion");
  // The decision was seeded with time 1, so any other value shows that the change was stamped.
  EXPECT_NE(value("SELECT updated_at FROM live_mail_decisions"), "1");

  // A second classification finds the mail analysed: nothing of it is stored.
  EXPECT_EQ(apply(ordinary()), "goes on");
  // The later, ordinary analysis is accepted without an error but changes neither the decision nor
  // the stored text: the first finished analysis stands.
  EXPECT_EQ(decision(), "promotion");
  EXPECT_EQ(value("SELECT analysis_json FROM mail_ledger"),
            tovu::domain::record::to_text(promotion(), tovu::domain::mail_policy::analysis_table()));
}

TEST_F(AiRecovery, AJobLeftWithoutVisibleMailIsCancelledAsFiltered) {
  // Here e1 is the job's only event, so hiding it leaves nothing to report, and the answer tells
  // the caller to stop.
  EXPECT_EQ(apply(promotion()), "filtered");
  const Job job = stored("j");
  EXPECT_EQ(job.status, "cancelled");
  EXPECT_EQ(job.wait_reason, std::string(ai_recovery::kFilteredReason));
  // Cancelling also releases the attempt, so "A" no longer holds the job.
  EXPECT_FALSE(job.summary_retry.attempt_id);
  EXPECT_EQ(value("SELECT kind FROM mail_visibility WHERE key='m1'"), "promotion");
}

TEST_F(AiRecovery, AFailedAnalysisIsReplacedAndAnOrdinaryMailIsDecidedSo) {
  // A failed analysis may be replaced, unlike a finished or a running one. The row already belongs
  // to "review", and that owner must survive the new result.
  sql("UPDATE mail_ledger SET analysis_state='failed',error='timeout',summary_owner='review'");
  EXPECT_EQ(apply(ordinary()), "goes on");
  EXPECT_EQ(ledger(), "done review");
  // The old "timeout" has to go, or the row would read as done and failed at once.
  EXPECT_EQ(value("SELECT COALESCE(error,'none') FROM mail_ledger"), "none");
  EXPECT_EQ(decision(), "ordinary");
  // An ordinary mail gets no visibility row; only the live decision records the outcome.
  EXPECT_EQ(value("SELECT COUNT(*) FROM mail_visibility"), "0");
}

}  // namespace
