// The confirmed end of a database handle: it returns once the database
// thread has ended, and fails when something keeps the thread alive past
// the bound.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "base/runtime/runtime.h"
#include "storage/db/database.h"
#include "storage/db_fixture.h"

namespace tovu::storage::db {

struct DatabaseTestAccess {
  static runtime::ChannelSender<QueuedRequest> sender(const Database& database) { return database.sender_; }
};

}  // namespace tovu::storage::db

namespace {

namespace db = tovu::storage::db;
using namespace std::chrono_literals;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::TempDir;

constexpr const char* kStillOwned = "Database still has an owner; keep execution stopped";

std::string shut_down(db::Database database, std::chrono::milliseconds limit) {
  return outcome(tovu::runtime::block_on(db::Database::shutdown(std::move(database), limit)));
}

// A call that holds the database thread for `length`, started from a
// thread of its own; returns once the call runs.
std::thread hold_thread(const db::Database& database, std::chrono::milliseconds length) {
  std::promise<void> started;
  auto running = started.get_future();
  std::thread caller([&database, length, started = std::move(started)]() mutable {
    (void)database.call_blocking([&started, length](db::Connection&) -> tovu::Result<void> {
      started.set_value();
      std::this_thread::sleep_for(length);
      return {};
    });
  });
  running.wait();
  return caller;
}

TEST(DatabaseShutdown, ReturnsOnceTheThreadEnded) {
  struct Case {
    const char* name;
    std::chrono::milliseconds call;  // 0: idle
    std::chrono::milliseconds limit;
    const char* answer;
    std::chrono::milliseconds at_least;
  };
  const Case cases[] = {
      {"idle", 0ms, 5s, "ok", 0ms},
      {"a call ending within the bound", 400ms, 5s, "ok", 300ms},
      {"a call outlasting the bound", 1500ms, 200ms, kStillOwned, 200ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    db::Database database = open_database(dir / "tovu.sqlite");
    auto exit = database.worker_exit();
    std::optional<std::thread> caller;
    if (c.call > 0ms) caller.emplace(hold_thread(database, c.call));
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(shut_down(std::move(database), c.limit), c.answer);
    EXPECT_GE(std::chrono::steady_clock::now() - began, c.at_least);
    if (caller) caller->join();
    // Whatever the answer, the thread ends once nothing holds it.
    EXPECT_EQ(outcome(db::await_worker_exit(*exit, 5s)), "ok");
  }
}

TEST(DatabaseShutdown, AnotherSenderKeepsTheThreadAndFailsAtTheBound) {
  TempDir dir;
  db::Database database = open_database(dir / "tovu.sqlite");
  auto exit = database.worker_exit();
  std::optional<tovu::runtime::ChannelSender<db::QueuedRequest>> other(db::DatabaseTestAccess::sender(database));
  EXPECT_EQ(shut_down(std::move(database), 300ms), kStillOwned);
  other.reset();
  EXPECT_EQ(outcome(db::await_worker_exit(*exit, 5s)), "ok");
}

}  // namespace
