/*
 * Brings an opened database up to the current schema version, and leaves it untouched when it is
 * already there or came from a newer program. The version row decides the path: it is read as
 * text, parsed and compared, then a file that already existed is copied, and only after that do
 * the row changes run in one transaction. The new version number is the last write of that
 * transaction, so an upgrade that fails partway still carries its old number and starts again from
 * the beginning at the next attempt.
 */
#include "storage/db/migrations.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/text/utf8.h"
#include "base/uuid.h"
#include "storage/db/connection.h"
#include "storage/db/playback.h"
#include "storage/replay_fence/fence.h"

namespace tovu::storage::db {

namespace migrations {

std::optional<std::uint64_t> parse_schema_version(std::string_view text) {
  // The same rule as the durable revision of the replay fence.
  return replay_fence::parse_revision(text);
}

// A missing row is an error here, unlike the settings row, because without a version the upgrade
// cannot tell which steps apply.
Result<std::string> query_schema_version(Connection& connection) {
  auto value = query_text(connection, "SELECT value FROM meta WHERE key='schema_version'");
  if (!value) return fail(std::move(value.error()));
  if (!*value) return fail(std::string(kNoRows));
  return std::move(**value);
}

Result<std::optional<std::string>> query_settings(Connection& connection) {
  return query_text(connection, "SELECT value FROM meta WHERE key='settings'");
}

// Edits the parsed object in place through a pointer into it, so keys not named here survive the
// rewrite.
Result<std::string> rewrite_settings(std::string_view stored) {
  auto parsed = json::parse(stored);
  if (!parsed) return fail(std::move(parsed.error()));
  json::Object* object = parsed->as_object();
  if (!object) return fail(std::string(kSettingsNotObject));
  const auto is_true = [&](std::string_view key) {
    const json::Value* value = parsed->find(key);
    // Only a JSON true counts; an absent key or a value of another type reads as false.
    return value && value->as_bool() == std::optional<bool>(true);
  };
  // All three flags are read before any is overwritten: {"paused":true} becomes muted true, paused
  // false and quiet false, so the silence is kept under one flag.
  const bool muted = is_true("muted") || is_true("paused") || is_true("quiet");
  (*object)["muted"] = muted;
  (*object)["paused"] = false;
  (*object)["quiet"] = false;
  // try_emplace leaves a stored choice alone and fills in the default only where the key is
  // absent.
  object->try_emplace("presence_enabled", true);
  object->try_emplace("camera_assist_enabled", false);
  if (!object->contains("shortcuts")) {
    json::Value shortcuts = json::Value::object();
    shortcuts["check_and_speak"] = nullptr;
    shortcuts["toggle_mute"] = nullptr;
    object->emplace("shortcuts", std::move(shortcuts));
  }
  return json::write_compact(*parsed);
}

}  // namespace migrations

Result<std::filesystem::path> backup_path(const std::filesystem::path& file) {
  std::string name = file.filename().native();
  // An empty name, such as that of a path ending in a separator, takes the fallback too.
  if (name.empty() || !text::is_valid_utf8(name)) name = "tovu.sqlite";
  auto id = uuid::generate_v4();
  if (!id) return fail(std::move(id.error()));
  // The number in the name is the version being upgraded to, not that of the copied content; the
  // UUID keeps repeated attempts from reusing a name.
  return file.parent_path() /
         fmt::format("{}.before-v{}-{}.sqlite", name, kSchemaVersion, uuid::hyphenated(*id));
}

Result<void> backup_to(Connection& connection, const std::filesystem::path& target) {
  auto destination = Connection::open(target, OpenMode::read_write_create);
  if (!destination) return fail(std::move(destination.error()));
  sqlite3_backup* backup = sqlite3_backup_init(destination->raw(), "main", connection.raw(), "main");
  // SQLite records the errors of a backup on the destination connection, so the failures here are
  // read from there and not from the source.
  if (!backup) return fail(destination->last_error());
  for (;;) {
    const int rc = sqlite3_backup_step(backup, 100);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_OK) continue;
    // Busy and locked do not end a backup: the handle stays usable, and the same step is tried
    // again after a pause.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      continue;
    }
    // The handle has to be finished before the destination connection closes on return.
    sqlite3_backup_finish(backup);
    return fail(destination->last_error());
  }
  if (sqlite3_backup_finish(backup) != SQLITE_OK) return fail(destination->last_error());
  return {};
}

namespace {

// The UNIQUE on original_job_id lets a job belong to one briefing at most. json_set replaces a
// sensitivity that is already present as well as adding a missing one.
constexpr std::string_view kUpgradeBatch =
    "CREATE TABLE IF NOT EXISTS briefing_members(briefing_job_id TEXT NOT NULL REFERENCES jobs(id) "
    "ON DELETE CASCADE,original_job_id TEXT NOT NULL UNIQUE REFERENCES jobs(id) ON DELETE "
    "CASCADE,episode_id TEXT NOT NULL,ordinal INTEGER NOT NULL,PRIMARY "
    "KEY(briefing_job_id,original_job_id));"
    "CREATE INDEX IF NOT EXISTS briefing_members_parent ON "
    "briefing_members(briefing_job_id,ordinal);"
    "UPDATE sources SET data=json_set(data,'$.sensitivity','normal');"
    "UPDATE events SET data=json_set(data,'$.sensitivity','normal');"
    "UPDATE jobs SET data=json_set(data,'$.sensitivity','normal');";

// Steps 7 to 11 of the upgrade, inside its transaction.
Result<void> upgrade_rows(Connection& connection, std::uint64_t version) {
  if (auto batch = connection.execute_batch(kUpgradeBatch); !batch) return batch;
  auto settings = migrations::query_settings(connection);
  if (!settings) return fail(std::move(settings.error()));
  if (*settings) {
    auto rewritten = migrations::rewrite_settings(**settings);
    if (!rewritten) return fail(std::move(rewritten.error()));
    if (auto stored = execute(connection, "UPDATE meta SET value=?1 WHERE key='settings'",
                              {*rewritten});
        !stored) {
      return stored;
    }
  }
  // A store at version 3 gets the switch turned on for its mail sources, while one at version 4 or
  // 5 keeps whatever each source holds.
  if (version < 4) {
    if (auto mail = execute(connection,
                            "UPDATE sources SET data=json_set(data,'$.summary_enabled',json('true')) "
                            "WHERE json_extract(data,'$.kind')='mail'");
        !mail) {
      return mail;
    }
  }
  if (auto playback = playback::migrate(connection); !playback) return playback;
  // A job without a deleted field counts as not deleted. The mark earlier_unknown=1 also keeps
  // these jobs out of notification merging, even if their status later returns to a waiting one.
  if (auto baselines = execute(
          connection,
          "INSERT OR IGNORE INTO playback_baselines(job_id,earlier_unknown) SELECT id,1 FROM jobs "
          "WHERE json_extract(data,'$.status')='completed' AND "
          "COALESCE(json_extract(data,'$.deleted'),0)=0");
      !baselines) {
    return baselines;
  }
  return execute(connection, "UPDATE meta SET value=?1 WHERE key='schema_version'",
                 {std::to_string(kSchemaVersion)});
}

}  // namespace

Result<void> upgrade_schema(Connection& connection, const std::filesystem::path& file,
                            bool existed) {
  auto text = migrations::query_schema_version(connection);
  if (!text) return fail(std::move(text.error()));
  auto version = migrations::parse_schema_version(*text);
  if (!version) return fail(std::string(kInvalidSchemaVersion));
  if (*version > kSchemaVersion) return fail(std::string(kNewerDatabase));
  if (*version == kSchemaVersion) return {};
  // The copy comes before the transaction: SQLite answers a backup step with "locked" while the
  // source connection itself is writing, and backup_to would keep waiting on it.
  if (existed) {
    auto target = backup_path(file);
    if (!target) return fail(std::move(target.error()));
    if (auto copied = backup_to(connection, *target); !copied) return copied;
  }
  return transaction(connection, [&] { return upgrade_rows(connection, *version); });
}

}  // namespace tovu::storage::db
