// A data directory with a database and an attached configuration file set,
// for the tests of the stores that keep both in step: storage calls made
// inside a control request, a commit that can be made to fail (optionally
// after a hand edit of a file), and readers of the files and rows.
#ifndef TOVU_TESTS_STORAGE_DB_CONFIG_STORE_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_CONFIG_STORE_FIXTURE_H_

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/context/context.h"
#include "base/json/parse.h"
#include "domain/model/jobs/source.h"
#include "storage/config_file.h"
#include "storage/config_file_fixture.h"
#include "storage/db_fixture.h"
#include "storage/env_file/store.h"

namespace tovu::testing {

// What a control request tells the stores: its operation and the revision
// of the configuration item it changes.
struct Request {
  std::optional<std::string> operation_id;
  std::optional<context::ExpectedConfiguration> expected;
};

// Runs the storage call that `make` starts as a task of `request`.
template <class T>
T within(const Request& request, std::function<boost::asio::awaitable<T>()> make) {
  context::Call call;
  call.operation_id = request.operation_id;
  call.expected_configuration = request.expected;
  return await_in_request<T>(std::move(call), std::move(make));
}

// Makes the next commit of the database thread's connection fail (after
// letting `skip` commits pass), after appending a line to `edit` (when
// given) as a hand edit would.
class CommitBreaker {
 public:
  void arm(std::filesystem::path edit = {}, int skip = 0) {
    edit_ = std::move(edit);
    skip_ = skip;
    armed_ = true;
  }
  bool armed() const { return armed_; }

  static int hook(void* self) {
    auto* breaker = static_cast<CommitBreaker*>(self);
    if (!breaker->armed_) return 0;
    if (breaker->skip_.fetch_sub(1) > 0) return 0;
    if (!breaker->armed_.exchange(false)) return 0;
    if (!breaker->edit_.empty()) std::ofstream(breaker->edit_, std::ios::app) << "# by hand\n";
    return 1;  // the commit becomes a rollback
  }

 private:
  std::atomic<bool> armed_{false};
  std::atomic<int> skip_{0};
  std::filesystem::path edit_;
};

// A source as a client sends it (its sensitivity is not yet "normal").
inline domain::model::jobs::Source test_source(std::string id, std::string kind,
                                               const std::string& config = "{}") {
  domain::model::jobs::Source s;
  s.id = std::move(id);
  s.name = "Name " + s.id;
  s.kind = std::move(kind);
  s.enabled = true;
  s.sensitivity = "private";
  s.config = *json::parse(config);
  s.created_at = 1700000000000;
  return s;
}

class ConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override {
    if (database_) close_database(*database_);
  }

  // Opens the files (over `process` as the launch environment) and the
  // database, and attaches the files.
  void start(storage::env_file::Variables process = {},
             storage::config_file::ConfigFiles::Seed seed = {}) {
    if (database_) close_database(*database_);
    env_ = open_env(dir(), std::move(process));
    files_ = open_config_files(dir(), std::move(seed), env_);
    database_.emplace(open_database(dir() / "tovu.sqlite"));
    ASSERT_TRUE(database_->attach_config_files(files_));
    auto hooked = database_->call_blocking([this](storage::db::Connection& c) -> Result<void> {
      sqlite3_commit_hook(c.raw(), &CommitBreaker::hook, &breaker_);
      return {};
    });
    ASSERT_TRUE(hooked);
  }

  std::filesystem::path dir() const { return dir_.path(); }
  std::filesystem::path db_file() const { return dir() / "tovu.sqlite"; }
  std::filesystem::path config() const { return dir() / "config.toml"; }
  std::filesystem::path security() const { return dir() / "security.json"; }
  std::filesystem::path env_file() const { return dir() / ".env"; }
  storage::db::Database& database() { return *database_; }

  template <class T>
  T in_request(const Request& request, std::function<boost::asio::awaitable<T>()> make) {
    return within<T>(request, std::move(make));
  }

  std::string sql(const std::string& query) { return scalar(db_file(), query); }
  void exec_sql(const std::string& statements) { exec_file(db_file(), statements); }

  static domain::model::jobs::Source source(std::string id, std::string kind,
                                            const std::string& config = "{}") {
    return test_source(std::move(id), std::move(kind), config);
  }

  TempDir dir_;
  std::shared_ptr<storage::env_file::EnvStore> env_;
  storage::config_file::SharedConfigFiles files_;
  std::optional<storage::db::Database> database_;
  CommitBreaker breaker_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_CONFIG_STORE_FIXTURE_H_
