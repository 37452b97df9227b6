#include "storage/db/revisions.h"

#include <limits>
#include <string>
#include <utility>

#include "base/json/value.h"
#include "domain/model/jobs/automation.h"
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

// Completed by the configuration revisions work: current, bump and rule
// stand here for the revision store of that work, with its behaviour.

Result<std::uint64_t> current(Connection& connection, std::string_view kind, std::string_view id) {
  auto statement = Statement::prepare(
      connection, "SELECT revision FROM configuration_revisions WHERE kind=?1 AND id=?2");
  if (!statement) return fail(std::move(statement.error()));
  if (auto bound = statement->bind_texts({kind, id}); !bound) return fail(std::move(bound.error()));
  auto row = statement->step();
  if (!row) return fail(std::move(row.error()));
  if (!*row) return std::uint64_t{0};
  auto revision = statement->integer(0);
  if (!revision) return fail(std::move(revision.error()));
  if (*revision < 0) return fail("Integer " + std::to_string(*revision) + " out of range at index 0");
  return static_cast<std::uint64_t>(*revision);
}

Result<std::uint64_t> bump(Connection& connection, std::string_view kind, std::string_view id,
                           std::uint64_t current) {
  if (current >= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return fail(std::string(kExhausted));
  }
  const std::uint64_t next = current + 1;
  if (auto stored = execute(connection,
                            "INSERT INTO configuration_revisions VALUES(?1,?2,?3) ON "
                            "CONFLICT(kind,id) DO UPDATE SET revision=excluded.revision",
                            {kind, id, std::to_string(next)});
      !stored) {
    return fail(std::move(stored.error()));
  }
  return next;
}

namespace {

Result<json::Value> comparable(const domain::model::jobs::AutomationRule& rule) {
  json::Value value = rule.to_json_value();
  json::Object* object = value.as_object();
  if (!object) return fail(std::string(kInvalidConfiguration));
  object->erase("revision");
  return value;
}

}  // namespace

Result<bool> rule(Connection& connection, domain::model::jobs::AutomationRule& rule,
                  std::optional<std::uint64_t> expected) {
  constexpr std::string_view kKind = "automation_rule";
  auto revision = current(connection, kKind, rule.id);
  if (!revision) return fail(std::move(revision.error()));
  if (expected && *expected != *revision) return fail(std::string(kConflict));
  auto stored = query_text(connection, "SELECT data FROM automations WHERE id=?1", {rule.id});
  if (!stored) return fail(std::move(stored.error()));
  bool changed = true;
  if (*stored) {
    auto previous = domain::model::jobs::AutomationRule::from_json(**stored);
    if (!previous) return fail(std::move(previous.error()));
    auto before = comparable(*previous);
    if (!before) return fail(std::move(before.error()));
    auto after = comparable(rule);
    if (!after) return fail(std::move(after.error()));
    changed = *before != *after;
  }
  if (!changed) {
    rule.revision = *revision;
    return false;
  }
  auto next = bump(connection, kKind, rule.id, *revision);
  if (!next) return fail(std::move(next.error()));
  rule.revision = *next;
  return true;
}

}  // namespace tovu::storage::db::revisions
