// A database with an attached configuration file set over a real .env, for
// the tests of the credential states and bindings.
#ifndef TOVU_TESTS_STORAGE_DB_CREDENTIAL_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_CREDENTIAL_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "domain/model/jobs/source.h"
#include "domain/model/settings/settings.h"
#include "storage/config_file.h"
#include "storage/db/database.h"
#include "storage/db_fixture.h"
#include "storage/env_file/store.h"

namespace tovu::testing {

inline constexpr std::string_view kRevisionKey = "tovu_revision_key_of_this_installation_0123456789";

inline domain::model::jobs::Source test_source(std::string id, std::string kind, json::Value config) {
  domain::model::jobs::Source source;
  source.id = std::move(id);
  source.name = source.id;
  source.kind = std::move(kind);
  source.enabled = true;
  source.sensitivity = "normal";
  source.config = std::move(config);
  return source;
}

class CredentialTest : public ::testing::Test {
 protected:
  // Opens the store over `env_text` (none: no .env) with `process` as the
  // launch environment, and the database with the file set attached.
  void open(const std::optional<std::string>& env_text = std::nullopt, storage::env_file::Variables process = {},
            domain::model::settings::Settings settings = {}) {
    if (env_text) write_file(dir_ / ".env", *env_text);
    auto store = storage::env_file::EnvStore::open(dir_.path(), std::move(process), {});
    ASSERT_TRUE(store) << store.error().message;
    store_ = *store;
    files_ = std::make_shared<storage::config_file::ConfigFiles>(
        std::string(kRevisionKey), store_,
        std::make_shared<const domain::model::settings::Settings>(std::move(settings)));
    database_.emplace(open_database(file()));
    ASSERT_TRUE(database_->attach_config_files(files_));
  }
  void TearDown() override {
    if (database_) close_database(*database_);
  }

  fs::path file() const { return dir_ / "tovu.sqlite"; }
  const storage::db::Database& db() const { return *database_; }

  void insert(const domain::model::jobs::Source& source, const std::optional<std::string>& token_hash = std::nullopt) {
    auto connection = raw_connection(file());
    auto statement = storage::db::Statement::prepare(connection, "INSERT INTO sources(id,token_hash,data) VALUES(?1,?2,?3)");
    ASSERT_TRUE(statement);
    ASSERT_TRUE(statement->bind_text(1, source.id));
    ASSERT_TRUE(statement->bind_optional_text(2, token_hash));
    ASSERT_TRUE(statement->bind_text(3, source.to_text()));
    ASSERT_TRUE(statement->run());
  }
  // Sets a variable of .env as a hand edit would reach the store.
  void set_env(std::string_view name, std::string_view value) {
    ASSERT_TRUE(store_->set_value(name, value, false));
  }
  std::string query(const std::string& sql) const { return scalar(file(), sql); }
  std::string revision_of(std::string_view kind, std::string_view id) const {
    return query("SELECT revision FROM configuration_revisions WHERE kind='" + std::string(kind) + "' AND id='" +
                 std::string(id) + "'");
  }

  TempDir dir_;
  std::shared_ptr<storage::env_file::EnvStore> store_;
  std::shared_ptr<storage::config_file::ConfigFiles> files_;
  std::optional<storage::db::Database> database_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_CREDENTIAL_FIXTURE_H_
