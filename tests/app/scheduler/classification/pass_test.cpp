// The classification pass of a summary attempt on a started core: the
// job's undecided mails reviewed through the chat fake in order, the
// attempt kept alive while a review waits, and every way the pass stops.
#include "app/scheduler/classification/pass.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/core/summary_guard.h"
#include "app/scheduler/worker_fixture.h"
#include "base/json/write.h"
#include "storage/db/database.h"
#include "storage/db/summary.h"

namespace tovu::app::scheduler::classification {
namespace {

using namespace std::chrono_literals;
using testing::fakes::ChatFake;
using testing::fakes::Reply;

// Builds the JSON text the chat fake returns as a completion. Without a purpose it describes an
// important mail; with one it describes a low mail of that purpose, such as "promotion". The tests
// pass evidence that occurs word for word in the mail's body.
std::string answer(const std::string& evidence, std::optional<std::string> purpose = std::nullopt) {
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = "希望周五前确认合同";
  value["reason"] = "需要回复";
  value["evidence"] = evidence;
  json::Value presentation = json::Value::object();
  presentation["event_id"] = "";
  presentation["title"] = "合同确认";
  presentation["sender"] = "张三 <z@example.com>";
  presentation["body"] = "";
  value["presentation"] = presentation;
  // Overwrites the three fields set above and adds the purpose, which quotes the same evidence as
  // the answer itself.
  if (purpose) {
    value["category"] = "low";
    value["summary"] = "商家促销广告";
    value["reason"] = "营销邮件";
    json::Value kind = json::Value::object();
    kind["kind"] = *purpose;
    kind["evidence"] = evidence;
    kind["substantive_notice"] = false;
    value["purpose"] = kind;
  }
  return json::write_compact(value);
}

class ClassificationTest : public testing::WorkerTest {
 protected:
  ClassificationTest() {
    source("t-mail");
    // The tests use the mail keys m1 and m2 again and again, so each begins with no mail rows.
    sql("DELETE FROM live_mail_decisions; DELETE FROM mail_ledger; DELETE FROM mail_visibility;");
  }

  // With an identity the mail gets a decision still in processing and a ledger row under that key.
  // Without one it is a bare event with no mail rows behind it.
  domain::model::jobs::EventRecord mail(const std::string& id, const std::string& body,
                                        std::optional<std::string> identity) {
    auto event = event_of(id, "t-mail", "mail", "张三 <z@example.com>", "合同确认", body, identity);
    if (identity) {
      sql("INSERT INTO live_mail_decisions VALUES('" + *identity + "','processing',1,1)");
      // The rows share account, mailbox and validity, so the counter gives each mail of a test its
      // own uid: 1, then 2.
      sql("INSERT INTO mail_ledger(key,account,mailbox,uid_validity,uid) VALUES('" + *identity + "','a','INBOX',1," +
          std::to_string(++uid_) + ")");
    }
    return event;
  }
  // The job of the events, held by a running attempt.
  Attempt attempt_for(const std::vector<domain::model::jobs::EventRecord>& events) {
    Job job;
    job.id = "j";
    job.source_id = "t-mail";
    job.kind = "event";
    job.status = "pending_summary";
    job.priority = "normal";
    job.sensitivity = "normal";
    for (const auto& event : events) job.event_ids.push_back(event.id);
    job.created_at = 1;
    put(job);
    // The job must be stored first, since the attempt is begun by its id. The attempt id that
    // comes back is what the pass is later run under.
    auto claim = harness.run(core.db().begin_summary_attempt("j", job.event_ids, domain::model::now_ms()));
    EXPECT_TRUE(claim && *claim);
    return Attempt{"j", (*claim)->attempt_id};
  }
  // By default the fingerprint is taken just before the run, so the settings count as unchanged,
  // and the 30 s heartbeat is far longer than a review by the fake. The last test passes its own
  // values for both.
  Outcome classify(const Attempt& attempt, std::vector<domain::model::jobs::EventRecord> events,
                   std::optional<std::string> fingerprint = std::nullopt,
                   runtime::Clock::duration heartbeat = 30s) {
    std::string print = fingerprint ? *fingerprint : harness.run(core::summary_fingerprint(core));
    return harness.run(run(core, attempt, std::move(print), std::move(events), heartbeat));
  }
  // Gives "-" when the read fails or finds no value, so a comparison with a state name fails
  // plainly.
  std::string ledger(const std::string& key) {
    auto state = core.db().call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_text(c, "SELECT analysis_state FROM mail_ledger WHERE key=?1", {key});
    });
    return state && *state ? **state : "-";
  }
  int uid_ = 0;
};

TEST_F(ClassificationTest, MailsAreClassifiedInOrderAndAFailureKeepsWhatWasStored) {
  auto first = mail("e1", "请在周五前确认合同。", "m1");
  auto second = mail("e2", "请在周五前确认合同。", "m2");
  const Attempt attempt = attempt_for({first, second});
  // The replies are used up in order: the first mail gets the completion, the second the 401.
  chat.answer(ChatFake::completion(answer("请在周五前确认合同")));
  chat.answer(Reply::json(R"({"error":{"message":"no"}})", 401));
  auto outcome = classify(attempt, {first, second});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind, domain::summary_retry::SummaryFailureKind::authentication);
  EXPECT_EQ(ledger("m1"), "done");
  EXPECT_EQ(ledger("m2"), "pending");
  // One request for each mail, so the refused one was not sent again within the pass.
  EXPECT_EQ(chat.requests().size(), 2u);
}

TEST_F(ClassificationTest, NothingToClassifyOrAJobThatMovedOnCallsNoAi) {
  auto webhook = mail("e0", "正文", std::nullopt);
  webhook.source_kind = "webhook";
  auto nameless = mail("e1", "正文", std::nullopt);
  // This mail could be reviewed, so in the first call below only the job's status keeps the chat
  // from being asked.
  auto open = mail("e2", "请在周五前确认合同。", "m2");
  const Attempt attempt = attempt_for({webhook, nameless, open});
  // The status is held both in a column and in the JSON record, and both are changed so that they
  // agree.
  sql("UPDATE jobs SET status='queued',data=json_set(data,'$.status','queued')");
  auto moved = classify(attempt, {webhook, nameless, open});
  ASSERT_TRUE(moved);
  EXPECT_FALSE(*moved);
  // Neither event is a mail with an identity, so the list holds nothing to review. Like the job
  // that moved on, this ends with false and no error.
  auto nothing = classify(attempt, {webhook, nameless});
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);
  EXPECT_TRUE(chat.requests().empty());
}

TEST_F(ClassificationTest, AFilteredOnlyMailCancelsTheJob) {
  auto sale = mail("e1", "全场五折，今日有效。", "m1");
  const Attempt attempt = attempt_for({sale});
  chat.answer(ChatFake::completion(answer("全场五折", "promotion")));
  auto outcome = classify(attempt, {sale});
  ASSERT_TRUE(outcome) << outcome.error().message;
  // True here means that the pass settled the job itself, by cancelling it.
  EXPECT_TRUE(*outcome);
  EXPECT_EQ(stored("j").status, "cancelled");
}

TEST_F(ClassificationTest, AReviewKeepsTheAttemptAliveAndIsDroppedWhenTheCredentialsChange) {
  auto letter = mail("e1", "请在周五前确认合同。", "m1");
  const Attempt attempt = attempt_for({letter});
  // Read before the review starts, as the value the heartbeat has to move forward.
  const std::int64_t started = *stored("j").summary_retry.started_at;
  testing::fakes::Gate gate;
  Reply held = ChatFake::completion(answer("请在周五前确认合同"));
  held.hold = gate;
  chat.answer(held);
  // Taken before the settings change below, so the pass holds a fingerprint that no longer matches
  // when the reply arrives.
  const std::string print = harness.run(core::summary_fingerprint(core));
  std::optional<Outcome> outcome;
  // The call blocks until the review ends, so it needs its own thread while the test looks at the
  // job. Beats at 30, 60 and 90 ms fit into the 100 ms sleep.
  std::thread reviewer([&] { outcome = classify(attempt, {letter}, print, 30ms); });
  // Three beats pass while the review waits.
  ASSERT_TRUE(eventually([&] { return !chat.requests().empty(); }));
  std::this_thread::sleep_for(100ms);
  const Job waiting = stored("j");
  EXPECT_EQ(waiting.content.stage, std::string(kStage));
  EXPECT_GT(*waiting.summary_retry.started_at, started);
  // Changed while the reply is still held, so the answer comes back under other settings. The lock
  // is let go at the end of the statement, before the gate opens.
  core.settings().lock_anyway()->summary.style = "detailed";
  gate.open();
  // The thread writes the outcome without a lock; only after the join may it be read here.
  reviewer.join();
  // Put back before the assertion below, which would leave the test early on failure.
  core.settings().lock_anyway()->summary.style = "standard";
  // The outer optional says that the thread stored an outcome, the inner result that the pass
  // failed.
  ASSERT_TRUE(outcome && !*outcome);
  EXPECT_EQ((*outcome).error().message, kCredentialsChanged);
  // The answer itself was well formed, yet nothing of it was stored.
  EXPECT_EQ(ledger("m1"), "pending");
}

}  // namespace
}  // namespace tovu::app::scheduler::classification
