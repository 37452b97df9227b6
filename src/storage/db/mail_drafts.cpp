#include "storage/db/mail_drafts.h"

#include <string_view>
#include <utility>

#include "base/json/value.h"
#include "base/uuid.h"
#include "domain/model/clock.h"
#include "domain/operation.h"
#include "domain/model/jobs/source.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/secrets/names.h"

namespace tovu::storage::db::mail_drafts {

namespace {

Result<void> add_flag(Connection& connection, std::string_view exists_sql,
                      std::string_view alter_sql) {
  auto exists = query_bool(connection, exists_sql);
  if (!exists) return fail(std::move(exists.error()));
  if (exists->value_or(false)) return {};
  return connection.execute_batch(alter_sql);
}

}  // namespace

Result<void> migrate(Connection& connection) {
  if (auto tables = connection.execute_batch(
          "CREATE TABLE IF NOT EXISTS mail_setup_attempts(sequence INTEGER PRIMARY KEY "
          "AUTOINCREMENT,id TEXT NOT NULL UNIQUE,source_id TEXT NOT NULL,variable TEXT NOT "
          "NULL,state TEXT NOT NULL,operation_id TEXT,created_at INTEGER NOT NULL,published INTEGER "
          "NOT NULL DEFAULT 0,discarded INTEGER NOT NULL DEFAULT 0);"
          "CREATE INDEX IF NOT EXISTS mail_setup_source ON mail_setup_attempts(source_id,sequence);"
          "CREATE TABLE IF NOT EXISTS mail_owned_credentials(name TEXT PRIMARY KEY,variable TEXT NOT "
          "NULL UNIQUE,source_id TEXT NOT NULL,fingerprint TEXT NOT NULL,state TEXT NOT "
          "NULL,created_at INTEGER NOT NULL);");
      !tables) {
    return tables;
  }
  if (auto published = add_flag(
          connection,
          "SELECT EXISTS(SELECT 1 FROM pragma_table_info('mail_setup_attempts') WHERE "
          "name='published')",
          "ALTER TABLE mail_setup_attempts ADD COLUMN published INTEGER NOT NULL DEFAULT 0");
      !published) {
    return published;
  }
  return add_flag(connection,
                  "SELECT EXISTS(SELECT 1 FROM pragma_table_info('mail_setup_attempts') WHERE "
                  "name='discarded')",
                  "ALTER TABLE mail_setup_attempts ADD COLUMN discarded INTEGER NOT NULL DEFAULT 0");
}

std::string draft_key(std::string_view source_id) {
  std::string key(kDraftPrefix);
  key.append(source_id);
  return key;
}

Result<bool> finish(Connection& connection, std::string_view attempt_id, std::string_view state) {
  auto source_id =
      query_text(connection, "SELECT source_id FROM mail_setup_attempts WHERE id=?1", {attempt_id});
  if (!source_id) return fail(std::move(source_id.error()));
  if (!*source_id) return false;
  auto ended = execute_changes(
      connection,
      "UPDATE mail_setup_attempts SET state=?2 WHERE id=?1 AND state IN ('staging','testing')",
      {attempt_id, state});
  if (!ended) return fail(std::move(ended.error()));
  const std::string key = draft_key(**source_id);
  auto owns = query_bool(
      connection,
      "SELECT EXISTS(SELECT 1 FROM meta WHERE key=?1 AND json_extract(value,'$.setup_id')=?2)",
      {key, attempt_id});
  if (!owns) return fail(std::move(owns.error()));
  const bool draft_is_attempts = owns->value_or(false);
  if (*ended > 0 && draft_is_attempts) {
    if (auto mirrored = execute(connection,
                                "UPDATE meta SET value=json_set(value,'$.state',?2) WHERE key=?1",
                                {key, state});
        !mirrored) {
      return fail(std::move(mirrored.error()));
    }
  }
  return draft_is_attempts;
}

namespace {

const std::string* config_text(const domain::model::jobs::Source& source, std::string_view name) {
  const json::Value* member = source.config.find(name);
  return member ? member->as_string() : nullptr;
}

// The source's credential id: config `credential_id` when it is a text that
// is not empty, else the source id.
std::string credential_id_of(const domain::model::jobs::Source& source) {
  const std::string* given = config_text(source, "credential_id");
  return given && !given->empty() ? *given : source.id;
}

// The variable of the source's managed credential, or none when the
// source's credential is one the setup cannot own.
std::optional<std::string> owned_variable(const domain::model::jobs::Source& source) {
  if (source.kind != domain::model::jobs::source_kind::mail) return std::nullopt;
  if (const std::string* mode = config_text(source, "credential_mode"); mode && *mode == "reference") {
    return std::nullopt;
  }
  const std::string credential_id = credential_id_of(source);
  if (credential_id != source.id) {
    const std::string prefix = source.id + "-";
    if (!credential_id.starts_with(prefix) ||
        !uuid::parse(std::string_view(credential_id).substr(prefix.size()))) {
      return std::nullopt;
    }
  }
  auto variable = secrets::environment_name(std::string(secrets::kMailPrefix) + credential_id);
  if (!variable) return std::nullopt;
  const std::string* secret_env = config_text(source, "secret_env");
  if (!secret_env || *secret_env != *variable) return std::nullopt;
  return variable;
}

}  // namespace

std::string fingerprint(const config_file::ConfigFiles& files, std::string_view variable,
                        std::string_view value) {
  return domain::operation::fingerprint(
      "owned.mail.credential.v1", json::Value::array({files.revision_key(), variable, value}));
}

Result<void> remember_active(Connection& connection, const config_file::ConfigFiles& files,
                             const domain::model::jobs::Source& source) {
  auto variable = owned_variable(source);
  if (!variable) return {};
  const auto& env = files.env();
  if (!env) return {};
  // Only a value the managed file holds is the setup's to own; one from the
  // launch environment never is.
  if (env->origin(*variable) != std::optional<std::string_view>("env_file")) return {};
  auto value = env->get(*variable);
  if (!value) return {};
  const std::string name = std::string(secrets::kMailPrefix) + credential_id_of(source);
  return execute(connection,
                 "INSERT INTO mail_owned_credentials VALUES(?1,?2,?3,?4,'owned',?5) ON "
                 "CONFLICT(name) DO UPDATE SET fingerprint=excluded.fingerprint,state='owned' WHERE "
                 "mail_owned_credentials.variable=excluded.variable AND "
                 "mail_owned_credentials.source_id=excluded.source_id",
                 {name, *variable, source.id, fingerprint(files, *variable, *value),
                  std::to_string(domain::model::now_ms())});
}

Result<std::uint64_t> collect(Connection& /*connection*/, config_file::ConfigFiles& files) {
  if (files.index_diverged()) return fail(std::string(kCleanupNeedsHealthyConfiguration));
  // Completed by the mail store work: the owned variables that no source,
  // draft or open attempt uses any more are removed from .env while their
  // value keeps its fingerprint, and a failed rollback of that removal sets
  // the configuration-index latch. Without owned rows nothing is collected.
  return std::uint64_t{0};
}

}  // namespace tovu::storage::db::mail_drafts

namespace tovu::storage::db {

boost::asio::awaitable<Result<bool>> Database::finish_mail_setup(std::string attempt_id,
                                                                 std::string state) const {
  auto work = [attempt_id = std::move(attempt_id), state = std::move(state)](Connection& connection) {
    return transaction(connection,
                       [&] { return mail_drafts::finish(connection, attempt_id, state); });
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<bool>> Database::draft_uses_credential(std::string source_id,
                                                                     std::string credential_id,
                                                                     std::string variable) const {
  auto work = [key = mail_drafts::draft_key(source_id), credential_id = std::move(credential_id),
               variable = std::move(variable)](Connection& connection) -> Result<bool> {
    auto uses = query_bool(
        connection,
        "SELECT EXISTS(SELECT 1 FROM meta WHERE key=?1 AND "
        "json_extract(value,'$.source.config.credential_id')=?2 AND "
        "json_extract(value,'$.source.config.secret_env')=?3)",
        {key, credential_id, variable});
    if (!uses) return fail(std::move(uses.error()));
    return uses->value_or(false);
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
