/*
 * Drives calls against a real SQLite file and checks what they answer when a latch or lock refuses
 * them, and when the work fails, throws or leaves a transaction open. Work goes in through the
 * handle, while the row checks open the file by its path, so a result is confirmed apart from the
 * call that reported it. The fixture gives each test its own directory and open database. Latches,
 * locks and rows last as long as the database, so table-driven tests must replace it or clean up
 * between cases.
 */
#include "storage/db/frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "storage/config_file.h"
#include "storage/config_file_fixture.h"
#include "storage/db_fixture.h"
#include "storage/replay_fence/fence.h"

namespace {

namespace db = tovu::storage::db;
namespace fence = tovu::storage::replay_fence;
using tovu::Result;
using tovu::testing::close_database;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;
using tovu::testing::TempDir;

class Frame : public ::testing::Test {
 protected:
  void SetUp() override { handle_.emplace(open_database(dir_ / "tovu.sqlite")); }
  void TearDown() override { close_database(*handle_); }

  db::Database& database() { return *handle_; }
  // A call whose work notes that it ran and inserts one row.
  std::string insert(const std::string& key) {
    return outcome(database().call_blocking([this, key](db::Connection& c) {
      ran_ = true;
      return db::execute(c, "INSERT INTO meta VALUES(?1,'v')", {key});
    }));
  }
  // The GLOB leaves out any row of meta whose key does not start with k, so the count covers just
  // the tests' own k1 and k2.
  std::string rows() { return scalar(dir_ / "tovu.sqlite", "SELECT COUNT(*) FROM meta WHERE key GLOB 'k*'"); }

  TempDir dir_;
  std::optional<db::Database> handle_;
  // Atomic, so that setting it in the work and reading it in the test stays defined whichever
  // thread runs the work.
  std::atomic<bool> ran_{false};
};

TEST_F(Frame, RefusesBeforeTheWorkRuns) {
  struct Case {
    const char* name;
    void (*arrange)(db::Database&);
    const char* answer;
  };
  const Case cases[] = {
      {"configuration-index latch",
       [](db::Database& d) {
         TempDir files_dir;
         auto files = tovu::testing::open_config_files(files_dir.path());
         d.attach_config_files(files);
         // Set after the attach: the refusal has to come from the latch's state at call time, not
         // from a copy taken when attaching.
         files->set_index_diverged();
       },
       "配置与运行索引不一致，已停止使用旧索引；请重启后检查"},
      {"broken replay-fence lock",
       [](db::Database& d) { d.fence_state()->lock_anyway().poison(); },
       "Recovery required: replay checkpoint state unavailable"},
      {"failed fence",
       [](db::Database& d) {
         auto held = fence::Fence::create("/nonexistent-data-dir");
         // A checkpoint that cannot read the state sets the failed latch.
         auto empty = db::Connection::open(":memory:", db::OpenMode::read_write_create);
         (void)held->checkpoint(*empty);
         **d.fence_state()->lock() = held;
       },
       "Recovery required: replay checkpoint unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A latch set by one case would also refuse the next, so each case gets a new database in its
    // own directory.
    close_database(*handle_);
    TempDir dir;
    handle_.emplace(open_database(dir / "tovu.sqlite"));
    c.arrange(database());
    ran_ = false;
    EXPECT_EQ(insert("k1"), c.answer);
    EXPECT_FALSE(ran_);
    // The awaited read must be refused with the same answer as the blocking write.
    EXPECT_EQ(outcome(tovu::testing::await(database().meta_value("k1"))), c.answer);
    EXPECT_EQ(scalar(dir / "tovu.sqlite", "SELECT COUNT(*) FROM meta WHERE key='k1'"), "0");
  }
}

TEST_F(Frame, ALatchSetFromAnotherThreadStopsTheNextCall) {
  auto files = tovu::testing::open_config_files(dir_.path());
  ASSERT_TRUE(database().attach_config_files(files));
  // A second attach is refused and leaves the first in place: the latch set below on the first
  // object still stops the call.
  EXPECT_FALSE(database().attach_config_files(tovu::testing::open_config_files(dir_.path())));
  EXPECT_EQ(insert("k1"), "ok");
  // The join completes before the next insert, so the latch is certain to be visible to it.
  std::thread([&] { files->set_index_diverged(); }).join();
  EXPECT_EQ(insert("k2"), "配置与运行索引不一致，已停止使用旧索引；请重启后检查");
  EXPECT_EQ(rows(), "1");
}

TEST_F(Frame, ALockBrokenDuringTheWorkReplacesItsAnswerButNotItsEffect) {
  auto answer = database().call_blocking([this](db::Connection& c) {
    // Broken once the work is already running, so the check before the work has passed and only
    // one made afterwards can change the answer. The insert has no surrounding transaction and
    // commits by itself, hence one row.
    database().fence_state()->lock_anyway().poison();
    return db::execute(c, "INSERT INTO meta VALUES('k1','v')");
  });
  EXPECT_EQ(outcome(answer), "Recovery required: replay checkpoint state unavailable");
  EXPECT_EQ(rows(), "1");
}

TEST_F(Frame, AFailedWorkLeavesNoTransactionBehind) {
  auto failed = database().call_blocking([](db::Connection& c) {
    return db::transaction(c, [&]() -> Result<void> {
      // This first insert succeeds; the count of 0 below shows that the rollback took it back
      // along with the refused one.
      if (auto done = db::execute(c, "INSERT INTO meta VALUES('k1','v')"); !done) return done;
      return db::execute(c, "INSERT INTO meta VALUES('k1','again')");  // the primary key refuses
    });
  });
  EXPECT_EQ(outcome(failed), "UNIQUE constraint failed: meta.key");
  auto autocommit = database().call_blocking(
      [](db::Connection& c) -> Result<bool> { return c.is_autocommit(); });
  ASSERT_EQ(outcome(autocommit), "ok");
  EXPECT_TRUE(*autocommit);
  EXPECT_EQ(rows(), "0");
  // A failed commit answers the commit's error and leaves autocommit too.
  auto deferred = database().call_blocking([](db::Connection& c) {
    return db::transaction(c, [&]() -> Result<void> {
      return c.execute_batch(
          "PRAGMA defer_foreign_keys=ON;"
          "INSERT INTO content_steps VALUES('no-such-job','k','s','{}');");
    });
  });
  EXPECT_EQ(outcome(deferred), "FOREIGN KEY constraint failed");
  EXPECT_TRUE(*database().call_blocking(
      [](db::Connection& c) -> Result<bool> { return c.is_autocommit(); }));
}

TEST_F(Frame, AFaultyWorkIsRolledBackAndAnswersOneErrorAndTheNextCallRuns) {
  struct Case {
    const char* name;
    std::function<Result<void>(db::Connection&)> work;
    std::string_view answer;
  };
  const Case cases[] = {
      {"throws inside its transaction",
       [](db::Connection& c) -> Result<void> {
         (void)c.execute_batch("BEGIN DEFERRED; INSERT INTO meta VALUES('k1','v');");
         throw std::runtime_error("fault");
       },
       db::kWorkFailed},
      {"throws outside a transaction",
       [](db::Connection&) -> Result<void> { throw std::runtime_error("fault"); }, db::kWorkFailed},
      {"leaves its transaction open",
       [](db::Connection& c) { return c.execute_batch("BEGIN DEFERRED; INSERT INTO meta VALUES('k1','v');"); },
       db::kTransactionLeftOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(database().call_blocking(c.work)), c.answer);
    EXPECT_EQ(insert("k2"), "ok");
    // Exactly k2 means that k1 was rolled back and that k2 was committed, not swallowed by a
    // transaction left over from the faulty work.
    EXPECT_EQ(scalar(dir_ / "tovu.sqlite", "SELECT group_concat(key) FROM meta WHERE key GLOB 'k*'"), "k2");
    // The cases share one database; without this the next insert of k2 would break the primary
    // key.
    EXPECT_EQ(outcome(database().call_blocking(
                  [](db::Connection& c) { return c.execute_batch("DELETE FROM meta WHERE key='k2'"); })),
              "ok");
  }
}

}  // namespace
