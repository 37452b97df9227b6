// The automation task on a started core: dispatches written by the real
// publication of events, claimed from real SQLite (the re-checks of rule
// and source, the rows that do not read), run as small /bin/sh scripts,
// and their outcomes, cancellations and stops as the store records them.
#include "app/automation/automation.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/scheduler/worker_fixture.h"
#include "base/json/write.h"
#include "domain/model/jobs/automation.h"
#include "integrations/automation/run_script.h"
#include "storage/db/automation.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/operations.h"
#include "support/capture.h"
#include "support/process_state.h"

namespace tovu::app::automation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using domain::model::jobs::AutomationRule;
using domain::model::jobs::AutomationRun;
using domain::model::jobs::kRuleChangedBeforeExecution;
using storage::db::automation::ClaimedDispatch;

// Gives each case a started core, a real database and a directory of its own for scripts and the
// files they write. Rows of earlier cases are deleted in the constructor, so a case may reuse rule
// names and event keys.
class AutomationTest : public ::testing::Test {
 protected:
  AutomationTest() : harness(testing::WorkerHarness::get()), core(harness.core()), db(core.db()) {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer and not a literal.
    std::string pattern = "/tmp/tovu-automation-XXXXXX";
    dir = ::mkdtemp(pattern.data());
    // The order matters: resources and cancellations are found through their rows in
    // control_operations, so those operations are deleted after them. Only rows of the automation
    // principal and sources named "t-..." are touched in the shared tables.
    sql("DELETE FROM automation_dispatches; DELETE FROM automation_runs; DELETE FROM automations; "
        "DELETE FROM operation_resources WHERE operation_id IN (SELECT id FROM control_operations WHERE "
        "principal='automation'); DELETE FROM operation_cancellations WHERE operation_id IN (SELECT id FROM "
        "control_operations WHERE principal='automation'); DELETE FROM control_operations WHERE "
        "principal='automation'; DELETE FROM sources WHERE id LIKE 't-%';");
  }
  ~AutomationTest() override { fs::remove_all(dir); }

  void sql(const std::string& text) {
    auto done = db.call_blocking([&](storage::db::Connection& c) { return c.execute_batch(text); });
    ASSERT_TRUE(done) << done.error().message << " in: " << text;
  }
  std::optional<std::string> text(const std::string& query, const std::string& id) {
    auto value = db.call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_nullable_text(c, query, {std::string_view(id)});
    });
    EXPECT_TRUE(value) << value.error().message;
    return value ? *value : std::nullopt;
  }
  // An operation without a state reads as "none", which equals no state the cases expect, so the
  // comparison fails with a readable value.
  std::string operation_state(const std::string& id) {
    return text("SELECT state FROM control_operations WHERE id=?1", id).value_or("none");
  }
  // Whether the dispatch still holds its rule or payload.
  bool snapshots_kept(const std::string& id) {
    // COALESCE gives the first value that is not NULL. A false answer therefore proves that both
    // the rule and the payload were cleared, not just one of them.
    return text("SELECT COALESCE(rule_json,payload_json) FROM automation_dispatches WHERE id=?1", id).has_value();
  }
  AutomationRun stored_run(const std::string& id) {
    auto run = harness.run(db.run(id));
    EXPECT_TRUE(run) << run.error().message;
    return run ? *run : AutomationRun{};
  }

  fs::path script(const std::string& name, const std::string& body) {
    const fs::path path = dir / name;
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it becomes executable and is run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }
  // A rule of its own source "t-<id>" (made here), so that only the
  // events posted for it match; an unscoped rule listens to "summary.ready"
  // from any source.
  AutomationRule rule(const std::string& id, const fs::path& program, std::uint64_t timeout = 10,
                      bool scoped = true) {
    AutomationRule made;
    made.id = id;
    made.name = "Rule " + id;
    made.trigger = scoped ? "message.received" : "summary.ready";
    if (scoped) {
      // The source is stored before the rule that names it. Rule "edited", for example, listens to
      // source "t-edited".
      source("t-" + id);
      made.source_id = "t-" + id;
    }
    made.enabled = true;
    made.executable = program.string();
    made.timeout_seconds = timeout;
    auto saved = harness.run(db.save_rule(made, std::nullopt, std::nullopt));
    EXPECT_TRUE(saved) << saved.error().message;
    return saved ? *saved : made;
  }
  void source(const std::string& id) {
    auto saved = harness.run(db.save_source(testing::source_record(id, "webhook"), std::nullopt));
    ASSERT_TRUE(saved) << saved.error().message;
  }
  // Publishes one event occurrence for the rule (from its own source, or
  // from `source_id` to an unscoped rule); answers the dispatch's id.
  std::string post(const std::string& key, const std::string& rule_id) {
    // Rebuilds the source name that rule() made, so this works only for scoped rules; an unscoped
    // rule needs post_any.
    return publish(key, rule_id, "message.received", "t-" + rule_id);
  }
  std::string post_any(const std::string& key, const std::string& rule_id, std::optional<std::string> source_id) {
    return publish(key, rule_id, "summary.ready", std::move(source_id));
  }
  // The key serves twice: as the event's id, by which the dispatch is looked up, and as the title
  // in the payload. It must differ between the events of one case. The dispatch has to exist as
  // soon as publish_event returns.
  std::string publish(const std::string& key, const std::string& rule_id, const std::string& trigger,
                      std::optional<std::string> source_id) {
    json::Value data = json::Value::object();
    data["title"] = json::Value(key);
    auto published = harness.run(db.publish_event(key, trigger, std::move(source_id), std::move(data)));
    EXPECT_TRUE(published) << published.error().message;
    auto id = db.call_blocking([&](storage::db::Connection& c) {
      return storage::db::query_text(c, "SELECT id FROM automation_dispatches WHERE event_id=?1 AND rule_id=?2",
                                     {key, rule_id});
    });
    EXPECT_TRUE(id && *id) << key;
    return id && *id ? **id : std::string();
  }
  // An empty answer means that the claim found nothing to run. A claim that fails is also reported
  // as a test failure, so the two cannot be mistaken for each other.
  std::optional<ClaimedDispatch> claim() {
    auto claimed = harness.run(db.claim_dispatch());
    EXPECT_TRUE(claimed) << claimed.error().message;
    return claimed ? std::move(*claimed) : std::nullopt;
  }
  // Does by hand what the automation task does around a claim: takes a permit, hands it over with
  // the dispatch, and waits until the dispatch has ended.
  void run_dispatch(ClaimedDispatch claimed) {
    auto permit = core.automation_limit().try_acquire();
    ASSERT_TRUE(permit);
    harness.run(dispatch(harness.shared(), std::move(claimed), std::move(*permit), Timing{}));
  }
  // A cancelled dispatch must agree in three places: the run with its error and finish time, the
  // operation's state, and the cleared snapshots.
  void expect_cancelled(const std::string& id, std::string_view error) {
    const AutomationRun run = stored_run(id);
    EXPECT_EQ(run.state, "cancelled") << id;
    EXPECT_EQ(run.error, std::string(error)) << id;
    EXPECT_TRUE(run.finished_at) << id;
    EXPECT_EQ(operation_state(id), "cancelled") << id;
    EXPECT_FALSE(snapshots_kept(id)) << id;
  }
  // A file that does not exist reads as empty, which lets callers poll for output that a script
  // has yet to write.
  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
    // Asks once more after the deadline, so a condition that came true during the last sleep still
    // counts.
    return done();
  }
  static bool gone(pid_t pid) { return testing::has_ended(pid); }
  pid_t pid_in(const std::string& name) {
    // The shell creates the file before echo fills it. Waiting for the newline makes sure that the
    // whole number is there before it is parsed.
    EXPECT_TRUE(eventually([&] { return read(name).find('\n') != std::string::npos; })) << name;
    return static_cast<pid_t>(std::stol(read(name)));
  }

  // Declared in the order of their dependence: the core comes from the harness and the database
  // from the core, and members are initialised in this order.
  testing::WorkerHarness& harness;
  core::Core& core;
  const storage::db::Database& db;
  fs::path dir;
};

TEST_F(AutomationTest, TheClaimCancelsStaleDispatchesAndRunsTheNext) {
  const fs::path ok = script("ok.sh", "cat >/dev/null");
  source("t-on");
  source("t-gone");
  rule("edited", ok);
  rule("disabled", ok);
  rule("deleted", ok);
  rule("off", ok);
  rule("any", ok, 10, false);
  // Published while all rules and sources are still valid, so that each event gets its dispatch.
  // The changes below then make these five stale in five different ways.
  const std::vector<std::string> stale = {post("e1", "edited"), post("e2", "disabled"), post("e3", "deleted"),
                                          post("e4", "off"), post_any("e5", "any", "t-gone")};
  // Changed behind the store's back, so only the claim's re-check sees it.
  sql("UPDATE automations SET data=json_set(data,'$.timeout_seconds',11) WHERE id='edited';"
      "UPDATE automations SET data=json_set(data,'$.enabled',json('false')) WHERE id='disabled';"
      "DELETE FROM automations WHERE id='deleted';"
      "UPDATE sources SET data=json_set(data,'$.enabled',json('false')) WHERE id='t-off';"
      "DELETE FROM sources WHERE id='t-gone';");
  // A null source checks only the rule; an enabled source passes.
  const std::string plain = post_any("e6", "any", std::nullopt);
  const std::string sourced = post_any("e7", "any", "t-on");
  // Sets the queue's order by age: the five stale dispatches, then `plain` 1000 later, then
  // `sourced` one behind it. Without the shift, entries made close together could tie.
  sql("UPDATE control_operations SET created_at=created_at+1000 WHERE id IN ('" + plain + "','" + sourced + "')");
  sql("UPDATE control_operations SET created_at=created_at+1 WHERE id='" + sourced + "'");

  // One claim has to pass all five stale dispatches, cancelling each, and still answer with the
  // first valid one.
  auto claimed = claim();
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->run.id, plain);
  EXPECT_EQ(claimed->run.state, "running");
  EXPECT_EQ(claimed->rule.id, "any");
  // The absent source is written out as null instead of being left out, which is what a script
  // reads for an event without a source.
  EXPECT_EQ(json::write_compact(claimed->payload),
            R"({"data":{"title":"e6"},"event":"summary.ready","source_id":null})");
  EXPECT_EQ(stored_run(plain).state, "running");
  EXPECT_EQ(operation_state(plain), "running");
  EXPECT_TRUE(snapshots_kept(plain));
  for (const auto& id : stale) expect_cancelled(id, kRuleChangedBeforeExecution);
  // The claim stops at the first dispatch it can run; the next one is untouched.
  EXPECT_EQ(operation_state(sourced), "accepted");

  claimed = claim();
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->run.id, sourced);
  EXPECT_FALSE(claim());
}

// An empty claim does not prove an empty queue. Here the first claim uses itself up on 32 stale
// candidates and answers nothing, although a valid dispatch waits as number 33; only the second
// claim reaches it.
TEST_F(AutomationTest, ThirtyTwoStaleCandidatesLeaveTheRestToTheNextClaim) {
  const fs::path ok = script("ok.sh", "cat >/dev/null");
  rule("old", ok);
  rule("new", ok);
  std::vector<std::string> stale;
  for (int n = 0; n < 32; ++n) stale.push_back(post("old-" + std::to_string(n), "old"));
  const std::string behind = post("new-0", "new");
  sql("UPDATE control_operations SET created_at=created_at+1000 WHERE id='" + behind + "';"
      "DELETE FROM automations WHERE id='old';");
  EXPECT_FALSE(claim());
  for (const auto& id : stale) expect_cancelled(id, kRuleChangedBeforeExecution);
  EXPECT_EQ(operation_state(behind), "accepted");
  auto claimed = claim();
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->run.id, behind);
}

TEST_F(AutomationTest, UnreadableDispatchesAreSettledAndTheQueueMovesOn) {
  const fs::path ok = script("ok.sh", "cat >/dev/null");
  rule("r-rule", ok);
  rule("r-payload", ok);
  rule("r-run", ok);
  rule("r-current", ok);
  rule("r-good", ok);
  const std::string bad_rule = post("u1", "r-rule");
  const std::string bad_payload = post("u2", "r-payload");
  const std::string bad_run = post("u3", "r-run");
  const std::string bad_current = post("u4", "r-current");
  const std::string good = post("u5", "r-good");
  // Damages one stored document for each of four dispatches: the rule snapshot, the payload, the
  // run, and the current rule. The fifth stays whole and is moved to the end, so a claim reaches
  // it only by getting past the others.
  sql("UPDATE automation_dispatches SET rule_json='{' WHERE id='" + bad_rule + "';"
      "UPDATE automation_dispatches SET payload_json='[1,' WHERE id='" + bad_payload + "';"
      "UPDATE automation_runs SET data='not json' WHERE id='" + bad_run + "';"
      "UPDATE automations SET data='{\"id\":' WHERE id='r-current';"
      "UPDATE control_operations SET created_at=created_at+1000 WHERE id='" + good + "';");
  testing::LogCapture log_lines;
  auto claimed = claim();
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->run.id, good);
  // Three lines for four damaged dispatches: a current rule that does not parse counts as a
  // changed rule, and is cancelled without this message.
  EXPECT_EQ(log_lines.lines(), std::vector<std::string>(3, "AUTOMATION_DISPATCH_UNREADABLE; detail=redacted"));
  expect_cancelled(bad_rule, storage::db::automation::kDispatchUnreadable);
  expect_cancelled(bad_payload, storage::db::automation::kDispatchUnreadable);
  expect_cancelled(bad_current, kRuleChangedBeforeExecution);
  // Without a run that reads, only the operation and the dispatch settle.
  EXPECT_EQ(operation_state(bad_run), "cancelled");
  EXPECT_FALSE(snapshots_kept(bad_run));
  EXPECT_EQ(text("SELECT data FROM automation_runs WHERE id=?1", bad_run), "not json");
}

TEST_F(AutomationTest, OutcomesOfAProgram) {
  struct Case {
    std::string body;
    std::uint64_t timeout;
    std::string state;
    std::string output;
    std::optional<std::string> error;
  };
  // The scripts drain standard input first, then differ in how they end. In the first case
  // standard output and standard error land in one text, "ab". A program killed by a signal has no
  // exit code, hence "None".
  const std::vector<Case> cases = {
      {"cat >/dev/null; printf a; printf b >&2", 10, "succeeded", "ab", std::nullopt},
      {"cat >/dev/null; printf x; exit 2", 10, "failed", "x", "Script exit code: Some(2)"},
      {"cat >/dev/null; kill -9 $$", 10, "failed", "", "Script exit code: None"},
      // A failed run keeps the output it had: none.
      {"cat >/dev/null; printf early; sleep 30", 1, "failed", "", integrations::automation::timeout_message(1)},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A rule of its own for each case gives it its own source and script, so each event makes
    // exactly the dispatch that is claimed next.
    const std::string rule_id = "out-" + std::to_string(n++);
    rule(rule_id, script(rule_id + ".sh", c.body), c.timeout);
    const std::string id = post("o-" + rule_id, rule_id);
    auto claimed = claim();
    ASSERT_TRUE(claimed) << c.body;
    run_dispatch(std::move(*claimed));
    const AutomationRun run = stored_run(id);
    EXPECT_EQ(run.state, c.state) << c.body;
    EXPECT_EQ(run.success, c.state == "succeeded") << c.body;
    EXPECT_EQ(run.output, c.output) << c.body;
    EXPECT_EQ(run.error, c.error) << c.body;
    EXPECT_TRUE(run.finished_at) << c.body;
    EXPECT_EQ(operation_state(id), c.state) << c.body;
    EXPECT_FALSE(snapshots_kept(id)) << c.body;
  }
  EXPECT_EQ(exit_code_error(3), "Script exit code: Some(3)");
}

TEST_F(AutomationTest, ACancellationStopsTheProgramAndRecordsTheStop) {
  rule("slow", script("slow.sh", "echo $$ > " + (dir / "pid").string() + "; sleep 30"));
  const std::string id = post("c1", "slow");
  auto claimed = claim();
  ASSERT_TRUE(claimed);
  auto permit = core.automation_limit().try_acquire();
  ASSERT_TRUE(permit);
  // Spawned instead of run to its end, because the cancellation has to arrive while the program is
  // running. The pid file shows that it has started.
  auto task = harness.runtime().spawn(dispatch(harness.shared(), std::move(*claimed), std::move(*permit), Timing{}));
  const pid_t pid = pid_in("pid");
  auto requested = harness.run(db.request_cancel(id));
  ASSERT_TRUE(requested && *requested);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(eventually([&] { return gone(pid); }, 3s));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);  // one 200 ms watch, and the kill
  EXPECT_EQ(task.join_blocking(), runtime::TaskEnd::completed);
  const AutomationRun run = stored_run(id);
  // The program had begun, so its effects are not known: the stop is recorded as outcome_unknown
  // and not as cancelled.
  EXPECT_EQ(run.state, "outcome_unknown");
  EXPECT_EQ(run.error, std::string(storage::db::automation::kStoppedOnRequest));
  EXPECT_EQ(operation_state(id), "outcome_unknown");
  EXPECT_EQ(core.automation_limit().available(), 2u);

  // A request that came before the start: the program never starts.
  rule("never", script("never.sh", "touch " + (dir / "started").string()));
  const std::string early = post("c2", "never");
  claimed = claim();
  ASSERT_TRUE(claimed);
  // Requested between the claim and the dispatch. The script would leave a file behind, so the
  // missing file proves that it was not started.
  requested = harness.run(db.request_cancel(early));
  ASSERT_TRUE(requested && *requested);
  run_dispatch(std::move(*claimed));
  EXPECT_FALSE(fs::exists(dir / "started"));
  EXPECT_EQ(stored_run(early).state, "outcome_unknown");
  EXPECT_EQ(operation_state(early), "outcome_unknown");
}

TEST_F(AutomationTest, AnOutcomeAfterTheOperationLeftRunningChangesNothing) {
  rule("late", script("late.sh", "cat >/dev/null"));
  const std::string id = post("l1", "late");
  auto claimed = claim();
  ASSERT_TRUE(claimed);
  // Takes the operation out of "running" before the outcome arrives. Recording must then succeed
  // as a call yet leave the run, the operation and the snapshots as they were.
  sql("UPDATE control_operations SET state='outcome_unknown' WHERE id='" + id + "'");
  AutomationRun run = claimed->run;
  run.success = true;
  run.output = "done";
  auto recorded = harness.run(db.record_outcome(run));
  EXPECT_TRUE(recorded) << recorded.error().message;
  EXPECT_EQ(stored_run(id).state, "running");
  EXPECT_EQ(stored_run(id).output, "");
  EXPECT_EQ(operation_state(id), "outcome_unknown");
  EXPECT_TRUE(snapshots_kept(id));
}

TEST_F(AutomationTest, TheTaskRunsTwoAtOnceAndAStopLeavesRunsForTheRecovery) {
  const fs::path log = dir / "log";
  // Each program appends one line at its start and one at its end. The second between them makes
  // overlapping runs visible in the order of the lines.
  rule("pair", script("pair.sh", "cat >/dev/null; echo start >> " + log.string() + "; sleep 1; echo end >> " +
                                     log.string()));
  std::vector<std::string> ids;
  for (int n = 0; n < 3; ++n) ids.push_back(post("p" + std::to_string(n), "pair"));
  Timing fast;
  fast.idle_pause = 20ms;
  auto task = app::automation::start_task(harness.shared(), fast);
  EXPECT_TRUE(eventually([&] {
    return std::all_of(ids.begin(), ids.end(), [&](const auto& id) { return operation_state(id) == "succeeded"; });
  }));
  std::istringstream lines(read("log"));
  std::vector<std::string> order;
  for (std::string line; std::getline(lines, line);) order.push_back(line);
  ASSERT_EQ(order.size(), 6u);
  // The two oldest start together; the third waits for a permit.
  EXPECT_EQ(order[0], "start");
  EXPECT_EQ(order[1], "start");
  EXPECT_EQ(order[2], "end");
  // Counts the programs alive at each line: a start adds one, an end takes one away. "start,
  // start, end, start" gives 1, 2, 1, 2; a third start before an end would give 3.
  int running = 0;
  for (const auto& line : order) {
    running += line == "start" ? 1 : -1;
    EXPECT_LE(running, 2);
  }

  // The service stop ends the task: its program dies, nothing is recorded.
  rule("held", script("held.sh", "echo $$ > " + (dir / "pid").string() + "; sleep 30"));
  // The task started above is still running and picks this dispatch up by itself.
  const std::string held = post("h1", "held");
  const pid_t pid = pid_in("pid");
  testing::LogCapture log_lines;
  task.abort();
  task.join_blocking();
  EXPECT_TRUE(eventually([&] { return gone(pid); }, 3s));
  // Polled, because the permit comes back when the dispatch ends, which may be after the task
  // itself was joined.
  EXPECT_TRUE(eventually([&] { return core.automation_limit().available() == 2; }, 3s));
  // The dispatch ended as cancelled, not as a failure of its task.
  for (const auto& line : log_lines.lines()) EXPECT_EQ(line.find("TASK_FAILED"), std::string::npos) << line;
  EXPECT_EQ(stored_run(held).state, "running");
  EXPECT_EQ(operation_state(held), "running");
  // The stop left the run as "running". The recovery turns such a run into outcome_unknown, since
  // nobody saw how it ended.
  ASSERT_TRUE(harness.run(db.recover_automation_runs()));
  EXPECT_EQ(stored_run(held).state, "outcome_unknown");
  EXPECT_EQ(operation_state(held), "outcome_unknown");
}

TEST_F(AutomationTest, AFailedClaimGivesThePermitBackAndIsTriedAgain) {
  rule("retry", script("retry.sh", "cat >/dev/null; printf done"));
  const std::string id = post("f1", "retry");
  // Renamed only after the event was published, because the publication writes to this table. From
  // here on claims fail.
  sql("ALTER TABLE automation_dispatches RENAME TO automation_dispatches_away");
  testing::LogCapture log_lines;
  Timing fast;
  fast.failure_pause = 50ms;
  auto task = app::automation::start_task(harness.shared(), fast);
  // The second failure line is the proof of a retry; one line would also appear if the task had
  // given up.
  EXPECT_TRUE(eventually([&] {
    const auto lines = log_lines.lines();
    return std::count(lines.begin(), lines.end(), "AUTOMATION_CLAIM_FAILED; detail=redacted") >= 2;
  }));
  // A failed claim that kept its permit would have used up both by now.
  EXPECT_EQ(core.automation_limit().available(), 2u);
  sql("ALTER TABLE automation_dispatches_away RENAME TO automation_dispatches");
  EXPECT_TRUE(eventually([&] { return operation_state(id) == "succeeded"; }));
  EXPECT_EQ(stored_run(id).output, "done");
  task.abort();
  task.join_blocking();
}

}  // namespace
}  // namespace tovu::app::automation
