// The ends of executions that do not finish normally (abandonment, the
// start-up sweep, a stopped automation script) and the cancellation watch.
#include <gtest/gtest.h>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/runtime/timer.h"
#include "domain/model/jobs/automation.h"
#include "storage/config_file.h"
#include "storage/config_file_fixture.h"
#include "storage/db/automation.h"
#include "storage/db/operations/operations_fixture.h"
#include "storage/replay_fence/fence.h"
#include "support/capture.h"

namespace {

namespace db = tovu::storage::db;
using namespace std::chrono_literals;
using tovu::domain::model::jobs::AutomationRun;
using tovu::testing::answer;
using tovu::testing::await;
using tovu::testing::outcome;
using tovu::testing::quoted;
using tovu::testing::scalar;
using tovu::testing::TempDir;

// These tests end running operations as outcome_unknown through three paths, then time the watch
// that waits for a cancellation request. Rows are seeded by SQL and read back afterwards. Because
// abandon_operation hands back no result, a test sends a further call to the database thread and
// reads the state only once that has answered. A log sink collects lines into log_lines for the
// tests that expect silence or exact messages; log_mutex guards the list, since lines may arrive
// from another thread.
std::mutex log_mutex;
std::vector<std::string> log_lines;

// Load notes are dropped because tests compare the entire log, down to its number of lines. The
// view is copied into a string, so the stored line does not depend on the caller's buffer.
void capture(tovu::log::Level, std::string_view line) noexcept {
  if (tovu::testing::is_load_note(line)) return;
  std::lock_guard lock(log_mutex);
  log_lines.emplace_back(line);
}

class Abandon : public tovu::testing::OperationsTest {
 protected:
  // The list is emptied before the sink goes in, so lines from an earlier test cannot count, and
  // whatever the base class logs while setting up is not collected.
  void SetUp() override {
    OperationsTest::SetUp();
    {
      std::lock_guard lock(log_mutex);
      log_lines.clear();
    }
    tovu::log::set_sink(&capture);
  }
  // The sink comes off first, which keeps lines from the base class's closing work out of the
  // list.
  void TearDown() override {
    tovu::log::set_sink(nullptr);
    OperationsTest::TearDown();
  }
  std::vector<std::string> logged() {
    std::lock_guard lock(log_mutex);
    return log_lines;
  }
  // Returns once the database thread has run everything sent before.
  std::string drain() {
    // An empty job queues behind the earlier ones, so its answer marks the point where their
    // effects can be read.
    return outcome(on_thread([](db::Connection&) -> tovu::Result<void> { return {}; }));
  }
  // finished_at stays unset, which lets a test tell a run that was ended from one left alone.
  static AutomationRun run_named(const std::string& id, const std::string& state) {
    AutomationRun run;
    run.id = id;
    run.operation_id = id;
    run.state = state;
    run.rule_id = "rule";
    run.rule_name = "Rule";
    run.event = "message.received";
    run.started_at = 5;
    return run;
  }
  // An automation operation with its run and dispatch.
  void add_dispatch(const std::string& id, const std::string& state) {
    add_operation(id, state, 100, "automation");
    const AutomationRun run = run_named(id, state);
    // The dispatch starts with '{}' in both JSON columns, so clearing them to NULL is visible:
    // dispatch_of goes from "{} {}" to "null null".
    sql("INSERT INTO automation_runs VALUES(" + quoted(id) + ",1," + quoted(run.write_json()) +
        ");INSERT INTO automation_dispatches VALUES(" + quoted(id) + ",'e'," + quoted(id) +
        ",'v','{}','{}')");
  }
  AutomationRun run_of(const std::string& id) {
    return *AutomationRun::from_json(value("SELECT data FROM automation_runs WHERE id=" + quoted(id)));
  }
  std::string dispatch_of(const std::string& id) {
    return value("SELECT COALESCE(rule_json,'null')||' '||COALESCE(payload_json,'null') FROM "
                 "automation_dispatches WHERE id=" +
                 quoted(id));
  }
};

TEST_F(Abandon, EveryPathMovesOnlyARunningOperation) {
  enum class Path { abandon_operation, abandon_running, record_stopped };
  // abandon_running has no case for an absent operation because it takes no id.
  const struct {
    Path path;
    const char* state;  // nullptr: no such operation
    const char* after;
  } cases[] = {
      {Path::abandon_operation, "running", "outcome_unknown"},
      {Path::abandon_operation, "accepted", "accepted"},
      {Path::abandon_operation, "succeeded", "succeeded"},
      {Path::abandon_operation, nullptr, "<no row>"},
      {Path::abandon_running, "running", "outcome_unknown"},
      {Path::abandon_running, "accepted", "accepted"},
      {Path::abandon_running, "succeeded", "succeeded"},
      {Path::record_stopped, "running", "outcome_unknown"},
      {Path::record_stopped, "accepted", "accepted"},
      {Path::record_stopped, "succeeded", "succeeded"},
      {Path::record_stopped, nullptr, "<no row>"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "op" + std::to_string(n++);
    SCOPED_TRACE(id + " " + (c.state ? c.state : "absent"));
    if (c.state) add_dispatch(id, c.state);
    switch (c.path) {
      case Path::abandon_operation:
        db().abandon_operation(id);
        ASSERT_EQ(drain(), "ok");
        break;
      case Path::abandon_running:
        // The sweep covers the whole table, but each earlier case has left its row out of
        // "running", so only this case's row can move.
        ASSERT_EQ(outcome(await(db().abandon_running())), "ok");
        break;
      case Path::record_stopped: {
        // The run passed in says "running" whatever is stored, so it is the stored operation that
        // decides: with "accepted" stored, the run keeps its state and gets no finish time. The
        // preset output and error show that the first is kept and the second replaced.
        AutomationRun run = run_named(id, "running");
        run.output = "partial";
        run.error = "earlier";
        ASSERT_EQ(outcome(await(db().record_stopped(run))), "ok");
        break;
      }
    }
    EXPECT_EQ(state_of(id), c.after);
    if (!c.state) continue;
    const bool moved = std::string(c.state) == "running";
    // Rows are seeded with updated_at 100, so any other value means the operation was written.
    EXPECT_EQ(updated_of(id) != "100", moved);
    if (c.path != Path::record_stopped) continue;
    const AutomationRun run = run_of(id);
    if (moved) {
      EXPECT_EQ(run.state, "outcome_unknown");
      EXPECT_FALSE(run.success);
      EXPECT_TRUE(run.finished_at);
      EXPECT_EQ(run.error, std::string(db::automation::kStoppedOnRequest));
      EXPECT_EQ(run.output, "partial");
      EXPECT_EQ(dispatch_of(id), "null null");
    } else {
      EXPECT_EQ(run.state, c.state);
      EXPECT_FALSE(run.finished_at);
      EXPECT_EQ(dispatch_of(id), "{} {}");
    }
  }
  // Pins the length of the message, so a change of its wording that alters the length fails here.
  EXPECT_EQ(db::automation::kStoppedOnRequest.size(), 121u);
  // Finding nothing to move, even for an id with no row, is not logged as a failure.
  EXPECT_TRUE(logged().empty());
}

TEST_F(Abandon, TheSweepMovesTheRunningOperationsOfEveryPrincipal) {
  add_operation("owner", "running", 100, "owner");
  add_operation("automation", "running", 100, "automation");
  add_operation("accepted", "accepted");
  add_operation("done", "failed");
  ASSERT_EQ(outcome(await(db().abandon_running())), "ok");
  EXPECT_EQ(rows("SELECT id||' '||state FROM control_operations ORDER BY id"),
            (std::vector<std::string>{"accepted accepted", "automation outcome_unknown",
                                      "done failed", "owner outcome_unknown"}));
}

// Each case puts the engine in a state where an ordinary call is refused, and shows that the
// abandonment is recorded all the same.
TEST_F(Abandon, TheRecordIsWrittenWhileTheEngineRefusesOtherCalls) {
  const struct {
    const char* name;
    void (*arrange)(db::Database&, const TempDir&);
    const char* refusal;
  } cases[] = {
      {"configuration-index latch",
       [](db::Database& d, const TempDir& dir) {
         auto files = tovu::testing::open_config_files(dir.path() / "files");
         d.attach_config_files(files);
         files->set_index_diverged();
       },
       "配置与运行索引不一致，已停止使用旧索引；请重启后检查"},
      {"broken replay-fence lock",
       [](db::Database& d, const TempDir&) { d.fence_state()->lock_anyway().poison(); },
       "Recovery required: replay checkpoint state unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto database = tovu::testing::open_database(dir / "tovu.sqlite");
    // The row must go in before arrange, since ordinary calls are refused after it. Each case
    // opens its own database, so the arranged state does not reach the next.
    ASSERT_EQ(outcome(database.call_blocking([](db::Connection& connection) {
                return connection.execute_batch(
                    "INSERT INTO control_operations VALUES('r','owner','r','m','f','running',1,1)");
              })),
              "ok");
    c.arrange(database, dir);
    database.abandon_operation("r");
    // Refused, but run after the abandonment.
    EXPECT_EQ(outcome(await(database.cancel_requested("r"))), c.refusal);
    // Reads by file path, not through the handle that is now refusing calls.
    EXPECT_EQ(scalar(dir / "tovu.sqlite", "SELECT state FROM control_operations"), "outcome_unknown");
    tovu::testing::close_database(database);
  }
  EXPECT_TRUE(logged().empty());
}

TEST_F(Abandon, FailuresAreOnlyLogged) {
  // The update fails.
  add_operation("r", "running");
  // The trigger aborts the update inside SQLite, so the row stays "running" and the log is the
  // only sign of the failure.
  sql("CREATE TRIGGER refuse BEFORE UPDATE ON control_operations BEGIN SELECT RAISE(ABORT,'no'); END");
  db().abandon_operation("r");
  ASSERT_EQ(drain(), "ok");
  EXPECT_EQ(state_of("r"), "running");
  EXPECT_EQ(logged(), std::vector<std::string>{"OPERATION_ABANDON_RECORD_FAILED; detail=redacted"});

  // The fence cannot be acknowledged after the update.
  sql("DROP TRIGGER refuse");
  **db().fence_state()->lock() = tovu::storage::replay_fence::Fence::create(dir_ / "no-such-dir");
  // The first attempt left the operation running, so this one can move it. The fence fails only
  // after the update, and the new state stands.
  db().abandon_operation("r");
  (void)drain();
  **db().fence_state()->lock() = nullptr;
  EXPECT_EQ(state_of("r"), "outcome_unknown");
  EXPECT_EQ(logged().back(), "OPERATION_ABANDON_FENCE_FAILED; detail=redacted");

  // The database thread has ended (it went with the handle it was moved
  // to): the call returns at once.
  db::Database moved = std::move(db());
  tovu::testing::close_database(moved);
  db().abandon_operation("r");
  EXPECT_EQ(logged().back(), "OPERATION_ABANDON_QUEUE_CLOSED; detail=redacted");
  // One line for each of the three failures: update, fence, closed queue.
  EXPECT_EQ(logged().size(), 3u);
  // The handle was moved from above; a freshly opened database gives the fixture a working one
  // again for its teardown.
  handle_.emplace(tovu::testing::open_database(file()));
}

TEST_F(Abandon, TheWatchFirstLooksAfter200Milliseconds) {
  add_operation("op", "running");
  EXPECT_EQ(answer(await(db().cancel_requested("op"))), "false");
  ASSERT_TRUE(await(db().request_cancel("op")));
  EXPECT_EQ(answer(await(db().cancel_requested("op"))), "true");
  const auto start = std::chrono::steady_clock::now();
  // The request is already stored when the watch starts, so the time measured is the wait before
  // its first look. The 10 s limit keeps a watch that never completes from hanging the test, and
  // the 5 s bound below leaves room for a slow machine.
  EXPECT_TRUE(await(tovu::runtime::with_timeout(db().wait_cancel_requested("op"), 10s)));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 5s);
}

TEST_F(Abandon, TheWatchCompletesAtThePollAfterARequestAndNeverWithout) {
  add_operation("op", "running");
  add_operation("other", "running");
  // Only "other" is watched here and it has no request, so the timeout ends the wait and gives
  // false.
  EXPECT_FALSE(await(tovu::runtime::with_timeout(db().wait_cancel_requested("other"), 650ms)));

  auto watch = [this]() -> boost::asio::awaitable<bool> {
    auto bounded = co_await tovu::runtime::with_timeout(db().wait_cancel_requested("op"), 10s);
    co_return bounded;
  };
  auto cancel_later = [this]() -> boost::asio::awaitable<void> {
    // 450 ms lies after the first look at 200 ms, so the watch has to find nothing once, go on,
    // and look again.
    co_await tovu::runtime::sleep_for(450ms);
    (void)co_await db().request_cancel("op");
  };
  auto both = [&]() -> boost::asio::awaitable<bool> {
    using namespace boost::asio::experimental::awaitable_operators;
    // The && waits for both coroutines. cancel_later yields no value, so the result is that of the
    // watch alone.
    const bool completed = co_await (watch() && cancel_later());
    co_return completed;
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(await(both()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
}

}  // namespace
