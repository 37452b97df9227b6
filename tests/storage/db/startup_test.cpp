/*
 * Runs the calls a service makes while starting against a real database file: reading token
 * hashes, settling automation runs left open, counting messages and recording usage reports. The
 * fixture opens a fresh database for each test and prepares rows with plain SQL; the tests then
 * make a call through the handle and mostly check the stored rows by the path of the file. A run
 * is spread over three tables, the run, its control operation and its dispatch, and recovery has
 * to change them together or not at all. Two tests move the handle away, and each must leave the
 * fixture's optional in a state that TearDown can deal with.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "domain/model/clock.h"
#include "domain/model/jobs/automation.h"
#include "integrations/services/usage_hook.h"
#include "storage/db/database.h"
#include "storage/db/queries/counts_cache.h"
#include "storage/db/usage.h"
#include "storage/db_fixture.h"

namespace {

namespace db = tovu::storage::db;
using tovu::domain::model::jobs::AutomationRun;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::column_of;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;
using tovu::testing::TempDir;

// Compared for equality with the error stored in a settled run, so any change of wording has to be
// made here too.
constexpr const char* kStopped =
    "The service stopped after execution began; the external outcome is unknown. This script will "
    "not be repeated automatically.";

// The handle sits in an optional so that a test can move it out, drop it or put it back; TearDown
// closes whatever is there at the end.
class StartupCalls : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(file())); }
  void TearDown() override {
    if (handle_) close_database(*handle_);
  }
  // The checks read by this path instead of through handle_, so they see what reached the file.
  std::filesystem::path file() const { return dir_ / "tovu.sqlite"; }
  void sql(const std::string& text) {
    auto done = handle_->call_blocking([text](db::Connection& c) { return c.execute_batch(text); });
    ASSERT_EQ(outcome(done), "ok") << text;
  }
  // A run of `rule` with its operation (principal, state) and its dispatch.
  void add_run(const std::string& id, const std::string& principal, const std::string& state,
               const std::string& data = "") {
    // The run itself says "running" in every case; `state` goes only to the control operation. The
    // two can disagree on purpose, which shows which of them recovery goes by.
    AutomationRun run;
    run.id = id;
    run.operation_id = id;
    run.state = "running";
    run.rule_id = "rule";
    run.rule_name = "Rule";
    run.event = "message.received";
    run.started_at = 5;
    run.output = "partial output";
    // A given `data` replaces the run's JSON as it is, which is how a test stores a run that
    // cannot be read.
    const std::string text = data.empty() ? run.write_json() : data;
    auto done = handle_->call_blocking([=](db::Connection& c) -> tovu::Result<void> {
      if (auto a = db::execute(c, "INSERT INTO automation_runs VALUES(?1,1,?2)", {id, text}); !a) return a;
      if (auto b = db::execute(c,
                               "INSERT INTO control_operations VALUES(?1,?2,?1,'automation.run','f',?3,1,1)",
                               {id, principal, state});
          !b) {
        return b;
      }
      // Both JSON columns start filled, so a test can tell a dispatch that recovery cleared from
      // one it left alone.
      return db::execute(c,
                         "INSERT INTO automation_dispatches VALUES(?1,'event',?1,'v','{\"rule\":1}','{}')",
                         {id});
    });
    ASSERT_EQ(outcome(done), "ok");
  }
  // The parsed run is dereferenced without a check, so this is only for ids whose stored data is
  // readable.
  AutomationRun stored(const std::string& id) {
    return *AutomationRun::from_json(scalar(file(), "SELECT data FROM automation_runs WHERE id='" + id + "'"));
  }

  // Declared before the handle, so it is destroyed after it: the directory must outlive the open
  // database.
  TempDir dir_;
  std::optional<db::Database> handle_;
};

TEST_F(StartupCalls, TokenHashesAreOrderedByIdAndSkipSourcesWithout) {
  auto empty = await(handle_->source_token_hashes());
  ASSERT_EQ(outcome(empty), "ok");
  EXPECT_TRUE(empty->empty());
  // Inserted out of order, with one source whose hash is NULL; that source must be left out
  // instead of appearing with an empty hash.
  sql("INSERT INTO sources VALUES('b','hb','{}');"
      "INSERT INTO sources VALUES('a','ha','{}');"
      "INSERT INTO sources VALUES('none',NULL,'{}');"
      "INSERT INTO sources VALUES('c','hc','{}');");
  auto hashes = await(handle_->source_token_hashes());
  ASSERT_EQ(outcome(hashes), "ok");
  EXPECT_EQ(*hashes, (std::map<std::string, std::string>{{"a", "ha"}, {"b", "hb"}, {"c", "hc"}}));
}

TEST_F(StartupCalls, RecoveryWithoutOpenRunsChangesNothing) {
  // The operation has succeeded while the run's own data still says "running". Recovery goes by
  // the operation, so the run keeps its state and the dispatch its rule.
  add_run("done", "automation", "succeeded");
  EXPECT_EQ(outcome(await(handle_->recover_automation_runs())), "ok");
  EXPECT_EQ(stored("done").state, "running");
  EXPECT_EQ(scalar(file(), "SELECT rule_json FROM automation_dispatches"), "{\"rule\":1}");
}

TEST_F(StartupCalls, RecoverySettlesRunningRunsOfAutomationOnly) {
  add_run("running", "automation", "running");
  add_run("swept", "automation", "outcome_unknown");  // moved by the start-up sweep only
  add_run("owner", "owner", "running");
  // Taken before the call as a lower bound for finished_at and updated_at. The operations were
  // inserted with small times, so a row that was not touched would fall below it.
  const std::int64_t before = tovu::domain::model::now_ms();
  ASSERT_EQ(outcome(await(handle_->recover_automation_runs())), "ok");
  for (const char* id : {"running", "swept"}) {
    SCOPED_TRACE(id);
    const AutomationRun run = stored(id);
    EXPECT_EQ(run.state, "outcome_unknown");
    EXPECT_FALSE(run.success);
    EXPECT_EQ(run.error.value_or(""), kStopped);
    ASSERT_TRUE(run.finished_at);
    EXPECT_GE(*run.finished_at, before);
    EXPECT_EQ(run.output, "partial output");
    EXPECT_EQ(run.started_at, 5);
    EXPECT_EQ(scalar(file(), std::string("SELECT state FROM control_operations WHERE id='") + id + "'"),
              "outcome_unknown");
    EXPECT_GE(std::stoll(scalar(file(), std::string("SELECT updated_at FROM control_operations WHERE id='") +
                                            id + "'")),
              before);
    // COALESCE is needed because joining NULL to a text gives NULL in SQL; "NULLNULL" shows that
    // both columns were cleared.
    EXPECT_EQ(scalar(file(), std::string("SELECT COALESCE(rule_json,'NULL')||COALESCE(payload_json,'NULL') "
                                         "FROM automation_dispatches WHERE id='") +
                                 id + "'"),
              "NULLNULL");
  }
  // Its operation is running as well, but its principal is "owner", so recovery must pass it by.
  EXPECT_EQ(stored("owner").state, "running");
  EXPECT_EQ(scalar(file(), "SELECT state FROM control_operations WHERE id='owner'"), "running");
}

TEST_F(StartupCalls, ALaterStartLeavesSettledRunsAsTheyAre) {
  add_run("r", "automation", "running");
  ASSERT_EQ(outcome(await(handle_->recover_automation_runs())), "ok");
  const AutomationRun first = stored("r");
  // Somebody fills the dispatch again: a settled run must not clear it.
  sql("UPDATE automation_dispatches SET rule_json='{}' WHERE id='r'");
  // The 1 serves as a marker: a second recovery that touched the row would replace it with the
  // current time.
  sql("UPDATE control_operations SET updated_at=1 WHERE id='r'");
  ASSERT_EQ(outcome(await(handle_->recover_automation_runs())), "ok");
  // Compares the whole run, so a second recovery may not even stamp a new finished_at.
  EXPECT_EQ(stored("r"), first);
  EXPECT_EQ(scalar(file(), "SELECT updated_at FROM control_operations WHERE id='r'"), "1");
  EXPECT_EQ(scalar(file(), "SELECT rule_json FROM automation_dispatches WHERE id='r'"), "{}");
}

TEST_F(StartupCalls, OneUnreadableRunChangesNoRun) {
  add_run("a", "automation", "running");
  // Run "a" is readable and could be settled alone, but the failure on "b" must keep it unchanged
  // too.
  add_run("b", "automation", "running", "{not json");
  EXPECT_NE(outcome(await(handle_->recover_automation_runs())), "ok");
  EXPECT_EQ(stored("a").state, "running");
  EXPECT_EQ(column_of(file(), "SELECT state FROM control_operations ORDER BY id"),
            (std::vector<std::string>{"running", "running"}));
}

TEST_F(StartupCalls, AStoppedDatabaseAnswersStopped) {
  // A handle whose thread has ended: its thread went with the handle it
  // was moved to.
  db::Database moved = std::move(*handle_);
  close_database(moved);
  // The optional still holds a Database after the move, only without a running thread behind it.
  // Each call must answer with the message for a stopped database instead of waiting.
  EXPECT_EQ(outcome(await(handle_->source_token_hashes())), "数据库已停止");
  EXPECT_EQ(outcome(await(handle_->recover_automation_runs())), "数据库已停止");
  EXPECT_EQ(outcome(await(handle_->message_counts())), "数据库已停止");
  EXPECT_EQ(outcome(await(handle_->abandon_running())), "数据库已停止");
  // Empties the optional so that TearDown does not try to close the moved-from handle.
  handle_.reset();
}

TEST_F(StartupCalls, TheCountsOfTheStartFillTheCache) {
  // After the recovery of step 12, step 18 counts the messages once; the
  // counts of the status menu then come from the cache.
  ASSERT_EQ(outcome(await(handle_->recover_automation_runs())), "ok");
  auto counts = await(handle_->message_counts());
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->pending, 0u);
  auto held = handle_->counts_cache()->entry.lock();
  // Two things have to hold before the counts are compared: the lock was obtained, and the entry
  // behind it has been filled.
  ASSERT_TRUE(held && **held);
  EXPECT_EQ((**held)->counts, *counts);
}

TEST_F(StartupCalls, TheUsageHookRecordsEachReportInATaskOfItsOwn) {
  auto runtime = tovu::runtime::Runtime::create();
  ASSERT_TRUE(runtime);
  // The hook shares the database with the test, so it moves into a shared pointer; the emptied
  // optional is filled again at the end.
  auto shared = std::make_shared<db::Database>(std::move(*handle_));
  handle_.reset();
  tovu::integrations::services::emit_usage({"dropped", "tts", 1, 0, 0, 0});  // no hook yet
  tovu::integrations::services::set_usage_hook(db::usage::usage_hook(**runtime, shared));
  for (int i = 0; i < 3; ++i) tovu::integrations::services::emit_usage({"openai", "tts", 5, 0, 0, 0});
  // A report is stored by a task, so its row may not exist when emit_usage returns. The loop asks
  // every 10 ms until the three requests are there, and the deadline ends it if they never arrive.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string requests;
  while (std::chrono::steady_clock::now() < deadline) {
    auto counted = shared->call_blocking([](db::Connection& c) {
      return db::query_text(c, "SELECT CAST(SUM(requests) AS TEXT) FROM usage_metrics");
    });
    if (counted && *counted) requests = **counted;
    if (requests == "3") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(requests, "3");
  // The hook refers to this runtime, so it is removed before the runtime shuts down; a later
  // report could otherwise still reach it.
  tovu::integrations::services::set_usage_hook({});
  (*runtime)->shutdown(std::chrono::seconds(5));
  EXPECT_EQ(scalar(file(), "SELECT COUNT(*) FROM usage_metrics WHERE provider='dropped'"), "0");
  // Back into the fixture once the runtime has shut down, so that TearDown closes the database as
  // usual.
  handle_.emplace(std::move(*shared));
}

}  // namespace
