#include "storage/db/database.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/json/write.h"
#include "base/runtime/timer.h"
#include "domain/model/settings/settings.h"
#include "storage/db_fixture.h"
#include "tests/support/capture.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
using tovu::Result;
using tovu::testing::await;
using tovu::testing::close_database;
using tovu::testing::open_database;
using tovu::testing::outcome;
using tovu::testing::scalar;
using tovu::testing::TempDir;

int backups_in(const fs::path& dir) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().native().find(".before-v") != std::string::npos) ++count;
  }
  return count;
}

TEST(DatabaseOpen, CreatesMissingDirectoriesAndANewFile) {
  TempDir dir;
  const fs::path file = dir / "a/b/c/tovu.sqlite";
  auto database = open_database(file);
  close_database(database);
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='schema_version'"), "6");
  EXPECT_EQ(scalar(file, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(scalar(file, "PRAGMA auto_vacuum"), "2");  // incremental
  EXPECT_EQ(backups_in(file.parent_path()), 0);
}

TEST(DatabaseOpen, AnEmptyFileCountsAsNew) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  std::ofstream(file).close();
  auto database = open_database(file);
  close_database(database);
  EXPECT_EQ(backups_in(dir.path()), 0);
  EXPECT_EQ(scalar(file, "SELECT value FROM meta WHERE key='schema_version'"), "6");
}

TEST(DatabaseOpen, RefusesADatabaseFileThatIsASymbolicLink) {
  TempDir dir;
  auto first = open_database(dir / "real.sqlite");
  close_database(first);
  fs::create_symlink(dir / "real.sqlite", dir / "tovu.sqlite");
  auto opened = db::Database::open(dir / "tovu.sqlite");
  EXPECT_EQ(outcome(opened), db::kDatabaseFileIsLink);
  // A dangling link is refused too: nothing is created behind it.
  fs::create_symlink(dir / "nowhere.sqlite", dir / "dangling.sqlite");
  EXPECT_EQ(outcome(db::Database::open(dir / "dangling.sqlite")), db::kDatabaseFileIsLink);
  EXPECT_FALSE(fs::exists(dir / "nowhere.sqlite"));
}

TEST(DatabaseOpen, ADirectoryReachedThroughALinkIsFine) {
  TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "home");
  auto database = open_database(dir / "home/tovu.sqlite");
  close_database(database);
  EXPECT_TRUE(fs::is_regular_file(dir / "real/tovu.sqlite"));
}

TEST(DatabaseOpen, ASchemaFailureIsTheOpensAnswer) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  tovu::testing::exec_file(file,
                           "CREATE TABLE meta(key TEXT PRIMARY KEY,value TEXT NOT NULL);"
                           "INSERT INTO meta VALUES('schema_version','7');");
  EXPECT_EQ(outcome(db::Database::open(file)), "This database was created by a newer TOVU version");
  auto garbage = dir / "garbage.sqlite";
  tovu::testing::write_file(garbage, std::string(4096, 'x'));
  EXPECT_EQ(outcome(db::Database::open(garbage)), "file is not a database");
}

TEST(DatabaseThread, IsNamedAndEndsWhenTheHandleIsDropped) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  auto names = database.call_blocking([](db::Connection&) -> Result<std::string> {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::string(name);
  });
  EXPECT_EQ(outcome(names), "ok");
  EXPECT_EQ(*names, "tovu-database");
  auto exit = database.worker_exit();
  close_database(database);
  EXPECT_TRUE(**exit->exited.lock());
}

TEST(DatabaseThread, RunsEveryQueuedRequestBeforeItEnds) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  auto database = open_database(file);
  std::atomic<bool> release{false};
  std::string held;
  // The first request holds the thread until the handle is gone.
  std::thread holder([&] {
    held = outcome(database.call_blocking([&](db::Connection&) -> Result<void> {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return {};
    }));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Nineteen writes queued behind it: each coroutine sends its request and
  // suspends on the reply within poll().
  boost::asio::io_context io;
  std::vector<std::string> answers(19);
  for (int i = 0; i < 19; ++i) {
    auto sql = "INSERT INTO meta VALUES('k" + std::to_string(i) + "','v')";
    auto work = [sql](db::Connection& c) { return c.execute_batch(sql); };
    boost::asio::co_spawn(io, database.call(std::move(work)),
                          [&answers, i](std::exception_ptr, Result<void> r) { answers[i] = outcome(r); });
  }
  io.poll();
  auto exit = database.worker_exit();
  { db::Database dropped = std::move(database); }
  release = true;
  io.restart();
  io.run();
  holder.join();
  EXPECT_EQ(held, "ok");
  EXPECT_EQ(outcome(db::await_worker_exit(*exit, std::chrono::seconds(10))), "ok");
  for (const auto& answer : answers) EXPECT_EQ(answer, "ok");
  EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM meta WHERE key GLOB 'k*'"), "19");
}

// The order the thread takes the requests queued behind the one it runs,
// sent in the order of `sent` ('c' a client's call, sent while a control
// request is bound, 'b' a background call): the names of the calls (their
// kind and count) as the thread ran them.
std::string taken_order(std::string_view sent) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    (void)database.call_blocking([&](db::Connection&) -> Result<void> {
      started = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return {};
    });
  });
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  boost::asio::io_context io;
  std::vector<std::string> taken;  // on the database thread, read once every call answered
  std::map<char, int> counts;
  for (char kind : sent) {
    std::string name = kind + std::to_string(++counts[kind]);
    auto work = [&taken, name](db::Connection&) -> Result<void> {
      taken.push_back(name);
      return {};
    };
    boost::asio::co_spawn(io, database.call(std::move(work)), boost::asio::detached);
    if (kind == 'c') {
      const tovu::context::Scope scope(tovu::context::Call{});
      io.poll();
    } else {
      io.poll();
    }
  }
  release = true;
  io.restart();
  io.run();
  holder.join();
  close_database(database);
  std::string order;
  for (const std::string& name : taken) order += (order.empty() ? "" : " ") + name;
  return order;
}

// A client waits for the call under way and for other clients' calls, not
// for the background calls queued ahead of it; each kind keeps its order,
// and a background call waiting is taken after eight clients' calls.
TEST(DatabaseThread, TakesAClientsCallBeforeTheBackgroundCallsQueuedAheadOfIt) {
  struct Case {
    std::string_view sent;
    std::string_view taken;
  };
  const Case cases[] = {
      {"bbbcc", "c1 c2 b1 b2 b3"},
      {"cbcb", "c1 c2 b1 b2"},
      {"bbb", "b1 b2 b3"},
      {"ccc", "c1 c2 c3"},
      {"bcccccccccc", "c1 c2 c3 c4 c5 c6 c7 c8 b1 c9 c10"},
      {"bbcccccccccc", "c1 c2 c3 c4 c5 c6 c7 c8 b1 c9 c10 b2"},
  };
  for (const Case& c : cases) EXPECT_EQ(taken_order(c.sent), c.taken) << "sent " << c.sent;
}

// Commits `pages` pages of new rows.
Result<void> write_pages(db::Connection& c, int pages) {
  return c.execute_batch("CREATE TABLE IF NOT EXISTS bulk(b BLOB); BEGIN; "
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                         std::to_string(pages) + ") INSERT INTO bulk SELECT randomblob(3900) FROM n; COMMIT;");
}

// The same on the thread, answering the database file's size right after
// the commit (before anything could copy the log).
Result<std::uintmax_t> commit_pages(db::Database& database, const fs::path& file, int pages) {
  auto work = [pages, file](db::Connection& c) -> Result<std::uintmax_t> {
    if (auto written = write_pages(c, pages); !written) return std::unexpected(written.error());
    return fs::file_size(file);
  };
  return database.call_blocking(work);
}

// What the write-ahead log's index (the "-shm" file, in the engine's own
// layout, native byte order) says of the log: the frames it holds (the
// header's mxFrame) and how many of them are copied back into the database
// file (nBackfill, set once a copy has synced the file).
struct LogIndex {
  std::uint32_t frames = 0;
  std::uint32_t copied = 0;
  bool all_copied() const { return copied == frames; }
};

LogIndex log_index(const fs::path& file) {
  const fs::path shm = fs::path(file) += "-shm";
  const int fd = ::open(shm.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("no log index");
  LogIndex index;
  const bool read = ::pread(fd, &index.frames, 4, 16) == 4 && ::pread(fd, &index.copied, 4, 96) == 4;
  ::close(fd);
  if (!read) throw std::runtime_error("short log index");
  return index;
}

// Waits up to 20 s for the log to be copied back whole.
bool wait_for_log_copied(const fs::path& file) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!log_index(file).all_copied()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The write-ahead log is copied back into the database file once no
// request waits, never inside the commit that took it past 1,000 pages;
// past 1,024 pages the copy is asked for right after its request, so that a
// stream of requests without a quiet moment still sees it copied.
TEST(DatabaseThread, CopiesTheLogIntoTheFileWhileNoRequestWaits) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  auto database = open_database(file);
  const std::uintmax_t before = fs::file_size(file);

  auto committed = commit_pages(database, file, 1500);
  ASSERT_EQ(outcome(committed), "ok");
  EXPECT_LT(*committed, before + 1000 * 4096) << "the commit copied the log itself";
  EXPECT_TRUE(wait_for_log_copied(file)) << "the quiet thread did not copy the log";
  EXPECT_GE(fs::file_size(file), before + 1500 * 4096);

  // A long log under requests 20 ms apart, never a quiet moment.
  const std::uintmax_t copied = fs::file_size(file);
  auto long_log = commit_pages(database, file, 1500);
  ASSERT_EQ(outcome(long_log), "ok");
  EXPECT_LT(*long_log, copied + 1000 * 4096);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!log_index(file).all_copied() && std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(outcome(database.call_blocking([](db::Connection&) -> Result<void> { return {}; })), "ok");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(log_index(file).all_copied()) << "a log among requests was never copied";
  EXPECT_GE(fs::file_size(file), copied + 1500 * 4096);
  close_database(database);
}

// The copy runs on a connection and thread of its own: the call queued
// behind the commit that took the log long is answered while its copy is
// not done yet (a log of tens of megabytes takes the copy well beyond a
// call's time; a larger one is tried if the machine copied even that
// before). The whole log is copied back then, and the next commit starts
// the log again from its beginning.
TEST(DatabaseThread, AnswersACallWhileTheLogIsCopiedBack) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  auto database = open_database(file);
  bool answered_during_copy = false;
  for (int pages : {6000, 12000, 24000}) {
    std::atomic<bool> writing{false};
    std::string committed;
    std::thread writer([&] {
      committed = outcome(database.call_blocking([&](db::Connection& c) {
        writing = true;
        return write_pages(c, pages);
      }));
    });
    while (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto seen = database.call_blocking([&](db::Connection&) -> Result<LogIndex> { return log_index(file); });
    writer.join();
    ASSERT_EQ(committed, "ok");
    ASSERT_EQ(outcome(seen), "ok");
    ASSERT_GE(seen->frames, static_cast<std::uint32_t>(pages));
    EXPECT_TRUE(wait_for_log_copied(file)) << "the log was never copied back";
    if (!seen->all_copied()) {
      answered_during_copy = true;
      break;
    }
  }
  EXPECT_TRUE(answered_during_copy) << "each call after a long log waited for its copy";

  auto pages_after = database.call_blocking([](db::Connection& c) -> Result<int> {
    if (auto written = c.execute_batch("INSERT INTO bulk VALUES(x'00')"); !written) return std::unexpected(written.error());
    return c.log_pages();
  });
  ASSERT_EQ(outcome(pages_after), "ok");
  EXPECT_LT(*pages_after, 10) << "the log did not start again after its copy";
  close_database(database);
}

// A copy that fails (another process holds the log's checkpoint lock, as
// its own copy does) logs its line; the thread serves on, and a later copy
// copies the log back.
TEST(DatabaseThread, AFailedLogCopyLogsItsLineAndALaterOneCopies) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  auto database = open_database(file);
  ASSERT_EQ(outcome(commit_pages(database, file, 10)), "ok");
  // The engine's lock bytes start at offset 120 of the index; the second
  // is the checkpoint's. An open file description's lock conflicts with
  // the engine's process-wide one even within this process.
  const fs::path shm = fs::path(file) += "-shm";
  const int fd = ::open(shm.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 121;
  lock.l_len = 1;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  {
    tovu::testing::LogCapture log;
    ASSERT_EQ(outcome(commit_pages(database, file, 1100)), "ok");
    const auto logged = [&] {
      for (const std::string& line : log.lines()) {
        if (line.starts_with("STORAGE_CHECKPOINT_FAILED")) return true;
      }
      return false;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!logged() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(logged());
    EXPECT_FALSE(log_index(file).all_copied());
    EXPECT_EQ(outcome(await(database.meta_value("x"))), "ok");
  }
  lock.l_type = F_UNLCK;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  ::close(fd);
  ASSERT_EQ(outcome(commit_pages(database, file, 1100)), "ok");
  EXPECT_TRUE(wait_for_log_copied(file));
  close_database(database);
  EXPECT_EQ(scalar(file, "SELECT count(*) FROM bulk"), "2210");
}

// Once the handle is dropped and the thread has ended, the log is copied
// back whole and removed, also when a copy was asked for right before
// (and may still run) or none was ever due: the file alone holds every
// commit, for the readers and the moves that come after the stop.
TEST(DatabaseThread, EndsWithTheWholeLogCopiedBackIntoTheFile) {
  for (int pages : {5, 1100, 6000}) {
    SCOPED_TRACE(pages);
    TempDir dir;
    const fs::path file = dir / "tovu.sqlite";
    auto database = open_database(file);
    ASSERT_EQ(outcome(commit_pages(database, file, pages)), "ok");
    close_database(database);
    EXPECT_FALSE(fs::exists(fs::path(file) += "-wal"));
    auto reader = db::Connection::open(file, db::OpenMode::read_only_no_follow);
    ASSERT_TRUE(reader) << reader.error().message;
    EXPECT_EQ(db::query_text(*reader, "SELECT CAST(count(*) AS TEXT) FROM bulk").value_or(std::nullopt), std::to_string(pages));
  }
}

// A statement whose undo journal outgrows the part kept in memory (the
// journal moves to a file) still commits.
TEST(DatabaseThread, AStatementWithALargeUndoJournalCommits) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  auto updated = database.call_blocking([](db::Connection& c) -> Result<void> {
    auto made = c.execute_batch(
        "CREATE TABLE wide(a INTEGER PRIMARY KEY, b TEXT UNIQUE, c BLOB);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
        "INSERT INTO wide SELECT i, hex(randomblob(20)), randomblob(300) FROM n;");
    if (!made) return made;
    return db::transaction(c, [&]() -> Result<void> {
      if (auto first = c.execute_batch("INSERT INTO wide VALUES(0,'x',x'00')"); !first) return first;
      return c.execute_batch("UPDATE wide SET b=b||'y', c=randomblob(310)");
    });
  });
  EXPECT_EQ(outcome(updated), "ok");
  close_database(database);
}

// A commit that need not wait for the disk runs at the engine's lighter
// level and sets the connection back to waiting, after a refused work too;
// what it committed is in the file for the next reader, what it refused is
// not.
TEST(DatabaseThread, ACommitThatNeedNotWaitForTheDiskCommitsAndSetsTheWaitBack) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  auto database = open_database(file);
  const auto level = [](db::Connection& c) { return db::query_nullable_integer(c, "PRAGMA synchronous", {}); };
  auto levels = database.call_blocking([&](db::Connection& c) -> Result<std::vector<std::int64_t>> {
    std::vector<std::int64_t> seen;
    const auto note = [&] {
      auto now = level(c);
      seen.push_back(now && *now ? **now : -1);
    };
    note();
    if (auto made = c.execute_batch("CREATE TABLE steps(name TEXT)"); !made) return std::unexpected(made.error());
    auto kept = db::transaction(c, db::CommitWait::none, [&]() -> Result<void> {
      note();
      return c.execute_batch("INSERT INTO steps VALUES('kept')");
    });
    if (!kept) return std::unexpected(kept.error());
    note();
    auto refused = db::transaction(c, db::CommitWait::none, [&]() -> Result<void> {
      if (auto written = c.execute_batch("INSERT INTO steps VALUES('refused')"); !written) return written;
      return tovu::fail("refused");
    });
    if (refused) return tovu::fail("the refusal was not answered");
    note();
    if (auto waited = db::transaction(c, db::CommitWait::disk, [&] {
          note();
          return c.execute_batch("INSERT INTO steps VALUES('waited')");
        });
        !waited) {
      return std::unexpected(waited.error());
    }
    return seen;
  });
  ASSERT_TRUE(levels) << levels.error().message;
  // 2: FULL, a sync of the log at every commit; 1: NORMAL.
  EXPECT_EQ(*levels, (std::vector<std::int64_t>{2, 1, 2, 2, 2}));
  close_database(database);
  EXPECT_EQ(scalar(file, "SELECT group_concat(name, ',') FROM steps"), "kept,waited");
}

// The log's sync, from a plain thread: after the start-up's writes, after
// a commit that did not wait, and a clear failure once the file and its log
// are gone.
TEST(DatabaseThread, SyncsItsLogFromAPlainThread) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  auto database = open_database(file);
  EXPECT_EQ(database.file(), file);
  EXPECT_EQ(outcome(database.sync_log()), "ok");
  auto written = database.call_blocking([](db::Connection& c) {
    return db::transaction(c, db::CommitWait::none, [&] { return c.execute_batch("CREATE TABLE t(a)"); });
  });
  ASSERT_EQ(outcome(written), "ok");
  EXPECT_EQ(outcome(database.sync_log()), "ok");
  fs::remove(file);
  fs::remove(fs::path(file) += "-wal");
  auto gone = database.sync_log();
  EXPECT_EQ(gone ? 0 : gone.error().os_error, ENOENT);
  close_database(database);
}

TEST(DatabaseThread, TheWorkReadsItsCallersRequest) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  auto operation = [&] {
    auto work = [](db::Connection&) -> Result<std::optional<std::string>> {
      return tovu::context::operation_id();
    };
    return database.call(work);
  };
  tovu::context::Call call;
  call.operation_id = "op-7";
  EXPECT_EQ(tovu::testing::await_in_request<Result<std::optional<std::string>>>(call, operation),
            Result<std::optional<std::string>>("op-7"));
  EXPECT_EQ(await(operation()), Result<std::optional<std::string>>(std::nullopt));
  close_database(database);
}

TEST(DatabaseThread, AReadWhoseCallerStoppedWaitingIsSkippedAndAWriteStillRuns) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  auto runtime = tovu::runtime::Runtime::create().value();
  std::binary_semaphore held(0);
  std::binary_semaphore release(0);
  // The first request holds the thread until both callers have given up.
  std::thread holder([&] {
    (void)database.call_blocking([&](db::Connection&) -> Result<void> {
      held.release();
      release.acquire();
      return {};
    });
  });
  held.acquire();
  std::atomic<bool> read_ran{false};
  std::atomic<bool> write_ran{false};
  auto give_up = [&]() -> boost::asio::awaitable<void> {
    auto read = database.read([&](db::Connection&) -> Result<void> {
      read_ran = true;
      return {};
    });
    EXPECT_FALSE(co_await tovu::runtime::with_timeout(std::move(read), std::chrono::milliseconds(5)));
    auto write = database.call([&](db::Connection&) -> Result<void> {
      write_ran = true;
      return {};
    });
    EXPECT_FALSE(co_await tovu::runtime::with_timeout(std::move(write), std::chrono::milliseconds(5)));
  };
  tovu::runtime::block_on(*runtime, give_up());
  release.release();
  holder.join();
  EXPECT_EQ(outcome(database.call_blocking([](db::Connection&) -> Result<void> { return {}; })), "ok");
  EXPECT_FALSE(read_ran.load());
  EXPECT_TRUE(write_ran.load());
  close_database(database);
}

TEST(DatabaseThread, ACallAfterTheThreadEndedAnswersStopped) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  db::Database moved = std::move(database);
  EXPECT_EQ(outcome(await(database.meta_value("x"))), db::kDatabaseStopped);
  close_database(moved);
}

TEST(DatabaseThread, AFaultOfTheWorkIsAnsweredAndTheThreadServesTheQueueOn) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  std::atomic<bool> throw_now{false};
  std::string faulted, queued;
  std::thread first([&] {
    faulted = outcome(database.call_blocking([&](db::Connection&) -> Result<void> {
      while (!throw_now) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      throw std::runtime_error("fault");
    }));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::thread second([&] { queued = outcome(await(database.meta_value("x"))); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  throw_now = true;
  first.join();
  second.join();
  EXPECT_EQ(faulted, db::kWorkFailed);
  EXPECT_EQ(queued, "ok");
  EXPECT_EQ(outcome(await(database.meta_value("x"))), "ok");
  close_database(database);
}

TEST(DatabaseDeathTest, BlockingStorageWaitsStopTheProcessOnAWorkerOrTheDatabaseThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  close_database(*std::make_unique<db::Database>(open_database(file)));
  // Each wait runs inside a task, with a database opened beforehand.
  using Wait = void (*)(const fs::path&, db::Database&);
  struct Case {
    const char* name;
    Wait wait;
  };
  const Case cases[] = {
      {"open", [](const fs::path& file, db::Database&) { (void)db::Database::open(file); }},
      {"call_blocking",
       [](const fs::path&, db::Database& database) {
         (void)database.call_blocking([](db::Connection&) -> Result<void> { return {}; });
       }},
      {"await_worker_exit",
       [](const fs::path&, db::Database& database) {
         (void)db::await_worker_exit(*database.worker_exit(), std::chrono::milliseconds(1));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          auto database = open_database(file);
          auto task = [](Wait wait, const fs::path& file, db::Database& database) -> boost::asio::awaitable<void> {
            wait(file, database);
            co_return;
          };
          tovu::runtime::block_on(task(c.wait, file, database));
        },
        "RUNTIME_BLOCKING_WAIT_ON_WORKER");
  }
  EXPECT_DEATH(
      {
        auto database = open_database(file);
        (void)database.call_blocking([&](db::Connection&) {
          return database.call_blocking([](db::Connection&) -> Result<void> { return {}; });
        });
      },
      "STORAGE_BLOCKING_WAIT_ON_DATABASE_THREAD");
}

TEST(DatabaseThread, WaitingForTheExitOfALiveHandleTimesOut) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  EXPECT_EQ(outcome(db::await_worker_exit(*database.worker_exit(), std::chrono::milliseconds(20))),
            "Database still has an owner; keep execution stopped");
  database.worker_exit()->exited.lock_anyway().poison();
  EXPECT_EQ(outcome(db::await_worker_exit(*database.worker_exit(), std::chrono::milliseconds(20))),
            "Database shutdown state unavailable");
}

TEST(MetaCalls, ReadAbsentKeysAsNothingAndUpsert) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  auto absent = await(database.meta_value("nothing"));
  ASSERT_EQ(outcome(absent), "ok");
  EXPECT_FALSE(*absent);
  EXPECT_EQ(outcome(await(database.set_meta_value("k", "one"))), "ok");
  EXPECT_EQ(outcome(await(database.set_meta_value("k", "two"))), "ok");
  auto stored = await(database.meta_value("k"));
  ASSERT_EQ(outcome(stored), "ok");
  EXPECT_EQ(stored->value_or(""), "two");
  close_database(database);
}

}  // namespace

namespace {

using tovu::domain::model::settings::Settings;

TEST(SettingsSeed, ANewFileGetsTheDefaultsOfTheSystemLanguage) {
  struct Case {
    const char* name;
    bool config_toml;
    bool empty_file;
    std::optional<bool> prefers_chinese;  // no probe without a value
    std::optional<std::string> language;  // of the seeded row; no row without
  };
  const Case cases[] = {
      {"English system", false, false, false, "en"},
      {"Chinese system", false, false, true, "zh"},
      {"empty file", false, true, false, "en"},
      {"beside config.toml", true, false, true, std::nullopt},
      {"no probe", false, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir / "tovu.sqlite";
    if (c.config_toml) tovu::testing::write_file(dir / "config.toml", "");
    if (c.empty_file) tovu::testing::write_file(file, "");
    db::LanguageProbe probe;
    if (c.prefers_chinese) probe = [answer = *c.prefers_chinese] { return answer; };
    auto database = open_database(file, probe);
    auto loaded = await(database.load_settings());
    ASSERT_EQ(outcome(loaded), "ok");
    close_database(database);
    const std::string row = scalar(file, "SELECT value FROM meta WHERE key='settings'");
    if (!c.language) {
      EXPECT_EQ(row, "<no row>");
      EXPECT_EQ(*loaded, Settings{});
      continue;
    }
    EXPECT_EQ(loaded->output_language, *c.language);
    if (*c.language == "en") {
      EXPECT_EQ(loaded->salutation, "");
      Settings english;
      english.speech.apply_language_profile("en");
      EXPECT_EQ(loaded->speech.voice_id, english.speech.voice_id);
    } else {
      EXPECT_EQ(row, tovu::json::write_compact(Settings{}.persisted_value()));
    }
  }
}

TEST(SettingsSeed, AnExistingFileIsNeverSeeded) {
  TempDir dir;
  const fs::path file = dir / "tovu.sqlite";
  auto first = open_database(file);  // no probe: no row
  close_database(first);
  auto second = open_database(file, [] { return false; });
  close_database(second);
  EXPECT_EQ(scalar(file, "SELECT COUNT(*) FROM meta WHERE key='settings'"), "0");
}

TEST(LoadSettings, ReadsTheStoredRowOrItsReadersMessage) {
  TempDir dir;
  auto database = open_database(dir / "tovu.sqlite");
  ASSERT_EQ(outcome(await(database.set_meta_value("settings", R"({"theme":"dark"})"))), "ok");
  auto loaded = await(database.load_settings());
  ASSERT_EQ(outcome(loaded), "ok");
  EXPECT_EQ(loaded->theme, "dark");
  ASSERT_EQ(outcome(await(database.set_meta_value("settings", "{"))), "ok");
  EXPECT_EQ(outcome(await(database.load_settings())), "EOF while parsing an object at line 1 column 1");
  close_database(database);
}

}  // namespace
