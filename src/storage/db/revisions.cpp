#include "storage/db/revisions.h"

#include "domain/model/jobs/source.h"
#include "storage/db/connection.h"

namespace tovu::storage::db::revisions {

Result<void> migrate(Connection& connection) {
  return connection.execute_batch(
      "CREATE TABLE IF NOT EXISTS configuration_revisions(kind TEXT NOT NULL,id TEXT NOT "
      "NULL,revision INTEGER NOT NULL,PRIMARY KEY(kind,id));"
      "CREATE TABLE IF NOT EXISTS configuration_fingerprints(kind TEXT NOT NULL,id TEXT NOT "
      "NULL,fingerprint TEXT NOT NULL,PRIMARY KEY(kind,id));"
      "INSERT OR IGNORE INTO configuration_revisions SELECT "
      "'source',id,COALESCE(json_extract(data,'$.revision'),0) FROM sources;"
      "INSERT OR IGNORE INTO configuration_revisions SELECT "
      "'automation_rule',id,COALESCE(json_extract(data,'$.revision'),0) FROM automations;");
}

// Completed by the configstore work.
Result<std::uint64_t> current(Connection& connection, std::string_view kind, std::string_view id) {
  auto statement = Statement::prepare(connection, "SELECT revision FROM configuration_revisions WHERE kind=?1 AND id=?2");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({kind, id}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return 0;
  auto revision = statement->integer(0);
  if (!revision) return fail(std::move(revision.error()));
  if (*revision < 0) return fail("Invalid configuration revision");
  return static_cast<std::uint64_t>(*revision);
}

// Completed by the configstore work.
Result<std::uint64_t> bump(Connection& connection, std::string_view kind, std::string_view id,
                           std::uint64_t current) {
  if (current >= kMaxRevision) return fail("Configuration revision exhausted");
  auto statement = Statement::prepare(
      connection,
      "INSERT INTO configuration_revisions VALUES(?1,?2,?3) ON CONFLICT(kind,id) DO UPDATE SET "
      "revision=excluded.revision");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_text(1, kind); !bound) return fail(std::move(bound.error()));
  if (auto bound = statement->bind_text(2, id); !bound) return fail(std::move(bound.error()));
  if (auto bound = statement->bind_int(3, static_cast<std::int64_t>(current + 1)); !bound) {
    return fail(std::move(bound.error()));
  }
  if (auto done = statement->run(); !done) return fail(std::move(done.error()));
  return current + 1;
}

// Completed by the configstore work.
Result<std::uint64_t> fingerprint(Connection& connection, std::string_view kind, std::string_view id,
                                  std::string_view fingerprint) {
  auto revision = current(connection, kind, id);
  if (!revision) return revision;
  auto stored = query_text(connection, "SELECT fingerprint FROM configuration_fingerprints WHERE kind=?1 AND id=?2",
                           {kind, id});
  if (!stored) return fail(std::move(stored.error()));
  if (*stored && **stored == fingerprint) return *revision;
  auto advanced = bump(connection, kind, id, *revision);
  if (!advanced) return advanced;
  if (auto done = execute(connection,
                          "INSERT INTO configuration_fingerprints VALUES(?1,?2,?3) ON CONFLICT(kind,id) DO UPDATE "
                          "SET fingerprint=excluded.fingerprint",
                          {kind, id, fingerprint});
      !done) {
    return fail(std::move(done.error()));
  }
  return advanced;
}

namespace {

// The stored form without its own revision.
Result<json::Value> comparable(const domain::model::jobs::Source& source) {
  json::Value value = source.to_value();
  json::Object* members = value.as_object();
  if (members == nullptr) return fail("Invalid configuration");
  members->erase("revision");
  return value;
}

}  // namespace

// Completed by the configstore work.
Result<bool> source(Connection& connection, domain::model::jobs::Source& source,
                    const std::optional<std::string>& token_hash, std::optional<std::uint64_t> expected) {
  auto revision = current(connection, "source", source.id);
  if (!revision) return fail(std::move(revision.error()));
  if (expected && *expected != *revision) return fail(std::string(kConflict));
  auto statement = Statement::prepare(connection, "SELECT data,token_hash FROM sources WHERE id=?1");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({source.id}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  bool changed = !*row;
  if (*row) {
    auto data = statement->text(0);
    if (!data) return fail(std::move(data.error()));
    auto stored_hash = statement->optional_text(1);
    if (!stored_hash) return fail(std::move(stored_hash.error()));
    auto stored = domain::model::jobs::Source::from_text(*data);
    if (!stored) return fail(std::move(stored.error()));
    auto before = comparable(*stored);
    if (!before) return fail(std::move(before.error()));
    auto after = comparable(source);
    if (!after) return fail(std::move(after.error()));
    if (!(*before == *after)) {
      changed = true;
    } else if (token_hash) {
      const std::optional<std::string> given = token_hash->empty() ? std::nullopt : token_hash;
      changed = given != *stored_hash;
    }
  }
  statement->reset();
  if (!changed) {
    source.revision = *revision;
    return false;
  }
  auto advanced = bump(connection, "source", source.id, *revision);
  if (!advanced) return fail(std::move(advanced.error()));
  source.revision = *advanced;
  return true;
}

}  // namespace tovu::storage::db::revisions
