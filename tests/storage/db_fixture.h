// Helpers of the storage engine's tests: a fresh directory per test, a
// second connection to look at or prepare a database file, and handles that
// are dropped and waited for.
#ifndef TOVU_TESTS_STORAGE_DB_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_FIXTURE_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/context/context.h"
#include "base/runtime/runtime.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/recovery/receipt.h"
#include "storage/recovery/recovery.h"
#include "storage/replay_fence/fence.h"
#include "tests/support/record_text.h"

namespace tovu::testing {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tovu-storage-XXXXXX").native();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& child) const { return path_ / child; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A connection of the test's own to a database file.
inline storage::db::Connection raw_connection(const fs::path& file) {
  auto connection = storage::db::Connection::open(file, storage::db::OpenMode::read_write_create);
  if (!connection) throw std::runtime_error(connection.error().message);
  // The database thread may still be closing its own connection.
  (void)connection->set_busy_timeout(5000);
  return std::move(*connection);
}

inline void exec(storage::db::Connection& connection, const std::string& sql) {
  auto done = connection.execute_batch(sql);
  if (!done) throw std::runtime_error(done.error().message + " in: " + sql);
}

inline void exec_file(const fs::path& file, const std::string& sql) {
  auto connection = raw_connection(file);
  exec(connection, sql);
}

// Column 0 of every row, NULL as "NULL", integers in decimal.
inline std::vector<std::string> column(storage::db::Connection& connection, const std::string& sql) {
  auto statement = storage::db::Statement::prepare(connection, sql);
  if (!statement) throw std::runtime_error(statement.error().message + " in: " + sql);
  std::vector<std::string> values;
  for (;;) {
    auto row = statement->step();
    if (!row) throw std::runtime_error(row.error().message);
    if (!*row) return values;
    if (statement->is_null(0)) {
      values.push_back("NULL");
    } else if (auto text = statement->text(0)) {
      values.push_back(*text);
    } else if (auto number = statement->integer(0)) {
      values.push_back(std::to_string(*number));
    } else {
      values.push_back("?");
    }
  }
}

inline std::vector<std::string> column_of(const fs::path& file, const std::string& sql) {
  auto connection = raw_connection(file);
  return column(connection, sql);
}

inline std::string scalar(const fs::path& file, const std::string& sql) {
  auto values = column_of(file, sql);
  return values.empty() ? "<no row>" : values.front();
}

// Opens the database (no language probe unless given) or fails the test.
inline storage::db::Database open_database(const fs::path& file,
                                           storage::db::LanguageProbe probe = {}) {
  auto database = storage::db::Database::open(file, std::move(probe));
  if (!database) throw std::runtime_error("open failed: " + database.error().message);
  return std::move(*database);
}

// Drops the handle and waits until its thread closed the file.
inline void close_database(storage::db::Database& database) {
  auto exit = database.worker_exit();
  { storage::db::Database dropped = std::move(database); }
  auto closed = storage::db::await_worker_exit(*exit, std::chrono::seconds(10));
  if (!closed) throw std::runtime_error(closed.error().message);
}

// Waits until the database thread has rebuilt the search index for a new
// layout (search.h), which it does after the open; false after `limit`.
inline bool wait_for_search_index(const storage::db::Database& database,
                                  std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (database.search_index_rebuilding()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A storage call run to its end from the test's thread.
template <class T>
T await(boost::asio::awaitable<T> call) {
  return runtime::block_on(std::move(call));
}

// The awaitable that `make` answers, made and run to its end as a control
// request's task on a runtime of two workers: `call` is bound around each
// of its resumptions, as the control server binds it. The awaitable is
// made inside the task, so what it reads of the request when it is made
// (default arguments) comes from `call`.
template <class T>
T await_in_request(context::Call call, std::function<boost::asio::awaitable<T>()> make) {
  auto task = [](std::function<boost::asio::awaitable<T>()> make) -> boost::asio::awaitable<T> {
    auto pending = make();
    co_return co_await std::move(pending);
  };
  auto runtime = runtime::Runtime::create(runtime::RuntimeOptions{.worker_threads = 2}).value();
  return runtime::block_on(*runtime, task(std::move(make)),
                           context::resume_hook(
                               std::make_shared<const context::Call>(std::move(call))));
}

// A database as an older release left it: the base tables at `version`, a
// mail and a webhook source, an event, a completed, a deleted completed and
// a queued job, and settings with "paused" on.
inline void write_old_database(const fs::path& file, const std::string& version,
                               const std::string& settings =
                                   R"({"muted":false,"paused":true,"presence_enabled":false,"theme":"dark"})") {
  fs::create_directories(file.parent_path());
  exec_file(file,
            "CREATE TABLE meta(key TEXT PRIMARY KEY,value TEXT NOT NULL);"
            "CREATE TABLE sources(id TEXT PRIMARY KEY,token_hash TEXT UNIQUE,data TEXT NOT NULL);"
            "CREATE TABLE events(id TEXT PRIMARY KEY,source_id TEXT NOT NULL,created_at INTEGER NOT "
            "NULL,data TEXT NOT NULL);"
            "CREATE TABLE jobs(id TEXT PRIMARY KEY,source_id TEXT NOT NULL,status TEXT NOT "
            "NULL,created_at INTEGER NOT NULL,ready_at INTEGER NOT NULL,data TEXT NOT NULL);"
            "INSERT INTO meta VALUES('schema_version','" + version + "');"
            "INSERT INTO meta VALUES('settings','" + settings + "');"
            R"(INSERT INTO sources VALUES('mail-1',NULL,'{"id":"mail-1","kind":"mail","sensitivity":"private","summary_enabled":false}');)"
            R"(INSERT INTO sources VALUES('hook',NULL,'{"id":"hook","kind":"webhook","sensitivity":"private","summary_enabled":false}');)"
            R"(INSERT INTO events VALUES('e1','hook',1,'{"id":"e1","sensitivity":"private"}');)"
            R"(INSERT INTO jobs VALUES('done','hook','completed',1,1,'{"id":"done","status":"completed","sensitivity":"private"}');)"
            R"(INSERT INTO jobs VALUES('gone','hook','completed',1,1,'{"id":"gone","status":"completed","deleted":true}');)"
            R"(INSERT INTO jobs VALUES('wait','hook','queued',1,1,'{"id":"wait","status":"queued"}');)");
}

// A data directory as the installer leaves it: the database with the fence
// installed, the fence file and a ready receipt naming the database.
class PreparedDirectory {
 public:
  PreparedDirectory() {
    fs::create_directory(data_dir());
    auto database = open_database(data_dir() / "tovu.sqlite");
    auto state = database.call_blocking(
        [](storage::db::Connection& c) -> Result<storage::replay_fence::FenceRecord> {
          if (auto installed = storage::replay_fence::install(c); !installed) return fail(installed.error());
          return storage::replay_fence::state(c);
        });
    if (!state) throw std::runtime_error(state.error().message);
    close_database(database);
    write_file(data_dir() / "control/replay-fence.json", *state->encode());
    receipt_.phase = "ready";
    receipt_.database_id = state->database_id;
    receipt_.backup = dir_ / "backup.sqlite";
    receipt_.prepared_at = 1700000000000;
    write_receipt();
  }

  fs::path data_dir() const { return dir_ / "data"; }
  fs::path database_file() const { return data_dir() / "tovu.sqlite"; }
  void write_receipt() { write_file(data_dir() / "control/installation.json", *receipt_.encode()); }
  std::string validate() { return outcome(storage::recovery::validate(data_dir())); }

  TempDir dir_;
  storage::recovery::Receipt receipt_;
};

// Holds the directory's instance lock through another open file, as a
// running executor does.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& dir) {
    fd_ = ::open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("cannot hold the lock");
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_FIXTURE_H_
