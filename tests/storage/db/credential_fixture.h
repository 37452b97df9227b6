// The configuration store fixture with a .env of the test's choosing and
// source rows put in as they stand, for the tests of the credential states
// and bindings.
#ifndef TOVU_TESTS_STORAGE_DB_CREDENTIAL_FIXTURE_H_
#define TOVU_TESTS_STORAGE_DB_CREDENTIAL_FIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "storage/db/config_store_fixture.h"

namespace tovu::testing {

class CredentialTest : public ConfigStoreTest {
 protected:
  // Starts again over `env_text` as .env (none: as it is) with `process`
  // as the launch environment.
  void open(const std::optional<std::string>& env_text = std::nullopt, storage::env_file::Variables process = {}) {
    if (env_text) write_file(env_file(), *env_text);
    start(std::move(process));
  }

  const storage::db::Database& db() { return database(); }

  void insert(const domain::model::jobs::Source& source, const std::optional<std::string>& token_hash = std::nullopt) {
    auto connection = raw_connection(db_file());
    ASSERT_TRUE(storage::db::execute_bound(connection, "INSERT INTO sources(id,token_hash,data) VALUES(?1,?2,?3)",
                                           {source.id, storage::db::nullable(token_hash), source.to_text()}));
  }
  // Sets a variable of .env through the store.
  void set_env(std::string_view name, std::string_view value) { ASSERT_TRUE(env_->set_value(name, value, false)); }
  std::string query(const std::string& statement) { return sql(statement); }
  std::string revision_of(std::string_view kind, std::string_view id) {
    return sql("SELECT revision FROM configuration_revisions WHERE kind='" + std::string(kind) + "' AND id='" +
               std::string(id) + "'");
  }
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_DB_CREDENTIAL_FIXTURE_H_
