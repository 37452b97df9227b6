// What the status snapshot reads of coding agents and automations: the
// recent and check lists of agent activity and the latest automation run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/agent/signal.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "storage/db/agents.h"
#include "storage/db/queries/queries_fixture.h"

namespace {

namespace agent = tovu::domain::agent;
using tovu::domain::model::jobs::AutomationRun;
using tovu::domain::model::jobs::Job;
using tovu::testing::await;
using tovu::testing::compact;

// Times here are in milliseconds, so an activity 1.5 hours back lies 5,400,000 before now_.
constexpr std::int64_t kHour = 3'600'000;

// Writes agent_activity rows straight into the table with SQL and reads them back through the
// store's asynchronous calls. now_ is taken once per test, so all rows and bounds of a test are
// measured from one instant, and two rows given the same hours get exactly the same time.
class SnapshotReads : public tovu::testing::QueriesTest {
 protected:
  std::int64_t now_ = tovu::domain::model::now_ms();

  // One activity row of `session`, `hours` ago.
  void activity(const std::string& id, const std::string& session, double hours, bool pending,
                agent::Client client = agent::Client::claude, agent::Kind kind = agent::Kind::finished,
                bool dismissed = false, const std::string& job_id = "",
                std::optional<std::string> terminal = std::nullopt) {
    agent::Signal signal;
    signal.terminal = std::move(terminal);
    signal.client = client;
    signal.kind = kind;
    signal.project = "Project";
    signal.project_id = std::string(64, 'a');
    // The document's session carries a ten-character prefix that the session column lacks. The
    // lists show only the first eight characters, "abcdefgh" for each row, so the tests tell rows
    // apart by id.
    signal.session = "abcdefghij" + session;
    signal.event_id = std::string(64, 'e');
    // The same value goes into the document and the occurred_at column, so the two cannot disagree
    // about a row's age.
    signal.occurred_at = now_ - static_cast<std::int64_t>(hours * kHour);
    std::string data;
    signal.to_json_text(data);
    // An empty job_id is stored as NULL, meaning no job, not as an empty text. closed stays 0 and
    // the fingerprint is the same for each row, so no test here may depend on either.
    sql("INSERT INTO agent_activity(id,session,occurred_at,pending,closed,dismissed,job_id,data,"
        "fingerprint) VALUES(" +
        tovu::testing::quoted(id) + "," + tovu::testing::quoted(session) + "," + std::to_string(signal.occurred_at) + "," +
        (pending ? "1" : "0") + ",0," + (dismissed ? "1" : "0") + "," +
        (job_id.empty() ? "NULL" : tovu::testing::quoted(job_id)) + "," + tovu::testing::quoted(data) + ",'f')");
  }
  // The ids of the recent list, then " | ", then those of the check list.
  std::string lists() {
    // A failed call gives the bare error message, without the "|" that each successful answer has,
    // even one with two empty lists. AnUnreadableActivityFailsTheLists relies on that difference.
    auto answer = await(db().agent_activity_lists());
    if (!answer) return answer.error().message;
    std::string out;
    for (const auto& item : answer->recent) out += *item.find("id")->as_string() + " ";
    out += "|";
    for (const auto& item : answer->checks) out += " " + *item.find("id")->as_string();
    return out;
  }
};

// Pending old-pending stays at 30 hours while old-done of the same age drops out. Of the settled
// rows each session keeps its latest, and on equal times the later insert wins, as s4-second does.
TEST_F(SnapshotReads, TheRecentListKeepsPendingRowsAndTheLatestOfEachSession) {
  activity("old-pending", "s1", 30, true);
  activity("old-done", "s2", 30, false);
  activity("s3-older", "s3", 2, false);
  activity("s3-newer", "s3", 1, false);
  activity("s4-first", "s4", 1.5, false, agent::Client::codex);
  activity("s4-second", "s4", 1.5, false, agent::Client::codex);  // same time, later row
  activity("dismissed", "s5", 0.5, false, agent::Client::cursor, agent::Kind::finished, true);
  activity("test", "s6", 3, false, agent::Client::claude, agent::Kind::test);
  activity("mcp", "s7", 4, false, agent::Client::mcp);
  Job job = message("job", 1);
  job.ready_at = now_ + 1500;
  put(job);
  activity("with-job", "s8", 5, false, agent::Client::gemini, agent::Kind::finished, false, "job");
  // The pending row that points at this deleted job is the newest but one permission signal a
  // tenth of an hour old, yet it must appear in neither list.
  Job gone = message("gone", 1);
  gone.deleted = true;
  put(gone);
  activity("deleted-job", "s9", 0.1, true, agent::Client::copilot, agent::Kind::permission, false,
           "gone");
  // In the recent list the pending row comes first, then the others from newest to oldest: 1, 1.5,
  // 3, 4 and 5 hours. The check list opens with the test signal, then has one row each for claude,
  // codex, cursor and gemini. It includes the dismissed cursor row that the recent list leaves
  // out, and has no mcp row.
  EXPECT_EQ(lists(),
            "old-pending s3-newer s4-second test mcp with-job | test s3-newer s4-second "
            "dismissed with-job");

  auto answer = await(db().agent_activity_lists());
  ASSERT_TRUE(answer);
  // This row was stored with neither a terminal nor a job: can_focus reads false, and the fields
  // taken from a job are present as null instead of being left out.
  EXPECT_EQ(compact(answer->recent[0]),
            R"({"can_focus":false,"client":"claude","delivery_mode":null,"error":false,)"
            R"("id":"old-pending","job_id":null,"kind":"finished","occurred_at":)" +
                std::to_string(now_ - 30 * kHour) +
                R"(,"pending":true,"project":"Project","project_id":")" + std::string(64, 'a') +
                R"(","ready_at":null,"session":"abcdefgh","status":null,"wait_reason":null})");
  // Index 5 is with-job, whose status and ready_at come from the stored job and not from the
  // signal.
  EXPECT_EQ(*answer->recent[5].find("status")->as_string(), "pending_summary");
  // The message's earliest time to be spoken, as its row in the queue has it.
  const auto* ready_at = answer->recent[5].find("ready_at");
  ASSERT_NE(ready_at, nullptr);
  EXPECT_EQ(compact(*ready_at), std::to_string(job.ready_at));
}

TEST_F(SnapshotReads, AtMostAHundredPendingRowsNewestFirst) {
  // Row i is 100 - i * 0.1 hours old, so p1000 is the oldest at 100 hours and p1149 the newest at
  // 85.1. Each has its own session, so the one-per-session rule cannot shorten the list.
  for (int i = 0; i < 150; ++i) {
    activity("p" + std::to_string(1000 + i), "s" + std::to_string(i), 100 - i * 0.1, true);
  }
  // Newest of all but not pending, so it must not take the front place from p1149. The hundred
  // places reach back from p1149 to p1050.
  activity("recent-done", "other", 0, false);
  auto answer = await(db().agent_activity_lists());
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->recent.size(), 100u);
  EXPECT_EQ(*answer->recent.front().find("id")->as_string(), "p1149");
  EXPECT_EQ(*answer->recent.back().find("id")->as_string(), "p1050");
}

// An empty document lacks the signal's fields. One such row makes the whole call fail; it is not
// skipped.
TEST_F(SnapshotReads, AnUnreadableActivityFailsTheLists) {
  sql("INSERT INTO agent_activity(id,session,occurred_at,pending,closed,dismissed,data,fingerprint) "
      "VALUES('bad','s',1,1,0,0,'{}','f')");
  EXPECT_EQ(lists().find('|'), std::string::npos);
}

// An absence from two hours to one hour ago: both bounds count, "test"
// signals and dismissed rows do not.
TEST_F(SnapshotReads, TheReturnCountsCoverTheAbsence) {
  activity("at-start", "s1", 2, true);
  activity("report", "s2", 1.5, false, agent::Client::codex, agent::Kind::report);
  activity("at-end", "s3", 1, true, agent::Client::cursor, agent::Kind::permission);
  activity("test", "s4", 1.5, true, agent::Client::claude, agent::Kind::test);
  activity("dismissed", "s5", 1.5, true, agent::Client::claude, agent::Kind::permission, true);
  activity("before", "s6", 2.5, true);
  activity("after", "s7", 0.5, true);
  const std::int64_t from = now_ - 2 * kHour;
  const std::int64_t to = now_ - kHour;
  auto counts = await(db().agent_return_counts(from, to));
  ASSERT_TRUE(counts) << counts.error().message;
  // at-start, report and at-end are counted, and report is the one not pending: 3 in total, 2
  // pending. returned_at repeats the upper bound.
  EXPECT_EQ(compact(*counts), R"({"pending":2,"returned_at":)" + std::to_string(to) + R"(,"total":3})");
  // With both bounds equal the range is a single instant, which still holds at-end.
  auto instant = await(db().agent_return_counts(to, to));
  ASSERT_TRUE(instant);
  EXPECT_EQ(compact(*instant), R"({"pending":1,"returned_at":)" + std::to_string(to) + R"(,"total":1})");
  // A start after the end is an empty range: it answers zeros, not an error.
  auto none = await(db().agent_return_counts(to + 1, to));
  ASSERT_TRUE(none);
  EXPECT_EQ(compact(*none), R"({"pending":0,"returned_at":)" + std::to_string(to) + R"(,"total":0})");
}

TEST_F(SnapshotReads, FocusAnswersTheTerminalOfAnActivityStillShown) {
  activity("shown", "s1", 1, false, agent::Client::claude, agent::Kind::finished, false, "", "ttys003");
  activity("hidden", "s2", 1, true, agent::Client::claude, agent::Kind::permission, true, "", "ttys004");
  activity("bare", "s3", 1, true);
  struct Case {
    const char* id;
    std::string answer;
  };
  // A dismissed row fails just as an unknown id does, although it has a terminal. A row that is
  // shown but has no terminal gets an error of its own.
  for (const Case& c : {Case{"shown", "ttys003"}, Case{"hidden", "Query returned no rows"},
                        Case{"unknown", "Query returned no rows"}, Case{"bare", "Session is unavailable"}}) {
    auto terminal = await(db().agent_focus_terminal(c.id));
    EXPECT_EQ(terminal ? *terminal : terminal.error().message, c.answer) << c.id;
  }
}

TEST_F(SnapshotReads, TheLatestAutomationRunWithoutItsOutput) {
  // An empty table gives an empty list, not an error.
  auto none = await(db().recent_automation_runs());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // All three runs share the value 7 and "b" goes in last, so the expected "c" shows that the tie
  // goes to the greatest id and not to the latest insert.
  for (const char* id : {"a", "c", "b"}) {
    AutomationRun run;
    run.id = id;
    run.state = "succeeded";
    run.rule_id = "rule";
    run.rule_name = "Rule";
    run.event = "message.received";
    run.output = std::string(1000, 'o');
    sql("INSERT INTO automation_runs VALUES(" + tovu::testing::quoted(id) + ",7," + tovu::testing::quoted(run.write_json()) + ")");
  }
  auto runs = await(db().recent_automation_runs());
  ASSERT_TRUE(runs);
  ASSERT_EQ(runs->size(), 1u);
  EXPECT_EQ((*runs)[0].id, "c");
  // The stored document has 1,000 characters of output; the read leaves them out.
  EXPECT_EQ((*runs)[0].output, "");
  // A numeric id and no other field make the chosen run unreadable. The call must fail and not
  // fall back to the readable run "b".
  sql("UPDATE automation_runs SET data='{\"id\":1}' WHERE id='c'");
  EXPECT_FALSE(await(db().recent_automation_runs()));
}

}  // namespace
