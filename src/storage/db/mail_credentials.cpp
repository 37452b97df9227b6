/*
 * Notices that the secret setting behind a mail source has changed by comparing a fresh
 * fingerprint of it with the one kept in configuration_fingerprints. Recording stores the
 * fingerprint for one source as it stands; refreshing recomputes it for one or all mail sources
 * and advances the revision of those that differ. Both build the fingerprint with the same
 * function, so their results are comparable.
 */
#include "storage/db/mail_credentials.h"

#include <vector>

#include "domain/model/jobs/source.h"
#include "domain/operation.h"
#include "storage/config_file.h"
#include "storage/db/connection.h"
#include "storage/db/revisions.h"
#include "storage/db/rows.h"
#include "storage/env_file/store.h"

namespace tovu::storage::db::mail_credentials {
namespace {

using domain::model::jobs::Source;

std::string secret_variable(const Source& source) {
  // A config that is no object, or a secret_env that is missing or not a string, yields an empty
  // name.
  if (!source.config.is_object()) return {};
  const json::Value* name = source.config.find("secret_env");
  return name != nullptr && name->as_string() != nullptr ? *name->as_string() : std::string();
}

Result<void> store(Connection& connection, std::string_view source_id, std::string_view fingerprint) {
  return execute(connection,
                 "INSERT INTO configuration_fingerprints VALUES('mail_binding',?1,?2) ON CONFLICT(kind,id) DO UPDATE "
                 "SET fingerprint=excluded.fingerprint",
                 {source_id, fingerprint});
}

Result<std::vector<std::string>> mail_rows(Connection& connection, const std::optional<std::string>& source_id) {
  // A NULL ?1 selects every mail source. The rows are collected before returning, so refresh can
  // update the table while it walks them.
  auto statement = Statement::prepare(
      connection, "SELECT data FROM sources WHERE json_extract(data,'$.kind')='mail' AND (?1 IS NULL OR id=?1)");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_optional_text(1, source_id); !bound) return fail(std::move(bound.error()));
  return text_rows(*statement);
}

}  // namespace

std::string binding_fingerprint(const config_file::ConfigFiles& files, const Source& source,
                                const std::optional<OverridePair>& override_pair) {
  const std::string variable = secret_variable(source);
  json::Value origin;
  json::Value value;
  // The override takes precedence over the files' entry for the same variable. Without a value it
  // gives origin "env_file" and a null value, which differs from a variable found nowhere, where
  // both stay null.
  if (override_pair && override_pair->name == variable) {
    origin = "env_file";
    if (override_pair->value) value = *override_pair->value;
  } else if (auto entry = files.env()->entry(variable)) {
    origin = entry->origin;
    value = entry->value;
  }
  // The order of these elements is part of the fingerprint; changing it would make stored ones
  // differ and advance revisions.
  json::Value params = json::Value::array();
  params.push_back(files.revision_key());
  params.push_back(source.id);
  params.push_back(variable);
  params.push_back(std::move(origin));
  params.push_back(std::move(value));
  return domain::operation::fingerprint(kFingerprintKind, params);
}

Result<void> record(Connection& connection, const config_file::ConfigFiles& files, const Source& source) {
  // Sources of another kind get no fingerprint, and that counts as success.
  if (source.kind != domain::model::jobs::source_kind::mail) return {};
  return store(connection, source.id, binding_fingerprint(files, source, std::nullopt));
}

Result<bool> refresh(Connection& connection, const config_file::ConfigFiles& files,
                     const std::optional<std::string>& source_id, const std::optional<OverridePair>& override_pair) {
  auto rows = mail_rows(connection, source_id);
  if (!rows) return fail(std::move(rows.error()));
  bool changed = false;
  for (const std::string& data : *rows) {
    auto source = Source::from_text(data);
    if (!source) return fail(std::move(source.error()));
    const std::string fingerprint = binding_fingerprint(files, *source, override_pair);
    auto stored = query_text(connection,
                             "SELECT fingerprint FROM configuration_fingerprints WHERE kind='mail_binding' AND id=?1",
                             {source->id});
    if (!stored) return fail(std::move(stored.error()));
    if (*stored && **stored == fingerprint) continue;
    // A source without a stored fingerprint only gets one now: its revision stays and changed is
    // not set.
    if (*stored) {
      auto revision = revisions::current(connection, "source", source->id);
      if (!revision) return fail(std::move(revision.error()));
      auto advanced = revisions::bump(connection, "source", source->id, *revision);
      if (!advanced) return fail(std::move(advanced.error()));
      // The new revision also goes into the source's own JSON, so that the row agrees with the
      // revision counter.
      source->revision = *advanced;
      if (auto done = execute(connection, "UPDATE sources SET data=?2 WHERE id=?1", {source->id, source->to_text()});
          !done) {
        return fail(std::move(done.error()));
      }
      changed = true;
    }
    // Stored for new and changed sources alike, so the next refresh with the same inputs skips
    // them.
    if (auto done = store(connection, source->id, fingerprint); !done) return fail(std::move(done.error()));
  }
  return changed;
}

}  // namespace tovu::storage::db::mail_credentials
