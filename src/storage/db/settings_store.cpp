/*
 * Keeps a revision number and a fingerprint of the settings in the meta table, and changes both
 * together with the settings themselves. The helpers in settings_store each do one step on a
 * connection and open no transaction; the Database methods combine them inside one, on work handed
 * to call(). A save or a theme adoption checks the revision, advances it, stores the fingerprint,
 * links the operation and writes the config file last. Since a database rollback does not reach
 * that file, a ConfigChange held outside the transaction takes the file change back when the
 * transaction fails.
 */
#include "storage/db/settings_store.h"

#include <limits>
#include <optional>
#include <utility>

#include "base/context/context.h"
#include "base/json/write.h"
#include "base/text/number.h"
#include "domain/model/clock.h"
#include "domain/operation.h"
#include "storage/config/overrides.h"
#include "storage/config/validate.h"
#include "storage/config_file.h"
#include "storage/db/config_change.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/operations.h"
#include "storage/env_file/store.h"

namespace tovu::storage::db::settings_store {

namespace {

using domain::model::settings::Settings;

// Works on its own copy, so the caller's value keeps the address. A value that is not an object
// passes through unchanged. With the member gone, a different address alone leaves both settings
// forms in the fingerprint as they were.
json::Value without_calendar_address(json::Value stored) {
  if (json::Object* members = stored.as_object()) members->erase("calendar_ics_url");
  return stored;
}

Result<void> write_marker(Connection& connection, std::string_view key, std::string_view value) {
  return execute(connection,
                 "INSERT INTO meta(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET "
                 "value=excluded.value",
                 {key, value});
}

}  // namespace

// A database without the row counts as revision 0, so the first advance stores 1. Text that does
// not parse as an unsigned 64-bit integer is an error, not 0, since restarting the count would let
// an old expected revision match again.
Result<std::uint64_t> revision(Connection& connection) {
  auto stored = query_text(connection, "SELECT value FROM meta WHERE key='settings_revision'");
  if (!stored) return fail(std::move(stored.error()));
  if (!*stored) return std::uint64_t{0};
  auto parsed = text::parse_integer<std::uint64_t>(**stored);
  if (!parsed) return fail(std::string(kInvalidRevision));
  return *parsed;
}

// `current` must have been read in the same transaction: the new value is computed here, not in
// SQL, so a write in between would be lost. With 7 stored it writes and returns 8.
Result<std::uint64_t> advance(Connection& connection, std::uint64_t current) {
  // Adding 1 to the maximum would wrap to 0 and make the revision go backwards, so the call fails
  // before writing.
  if (current == std::numeric_limits<std::uint64_t>::max()) {
    return fail(std::string(kRevisionExhausted));
  }
  const std::uint64_t next = current + 1;
  if (auto written = execute(connection,
                             "INSERT INTO meta VALUES('settings_revision',?1) ON CONFLICT(key) DO "
                             "UPDATE SET value=excluded.value",
                             {std::to_string(next)});
      !written) {
    return fail(std::move(written.error()));
  }
  return next;
}

Result<void> store_fingerprint(Connection& connection, std::string_view fingerprint) {
  return execute(connection,
                 "INSERT INTO meta VALUES('settings_fingerprint',?1) ON CONFLICT(key) DO UPDATE SET "
                 "value=excluded.value",
                 {fingerprint});
}

// Hashes three things in a fixed order: the settings as stored, the settings with environment
// overrides applied, and the raw override values. Reordering them, or the entries of kOverrides,
// changes the fingerprint of unchanged settings, and the next refresh then advances the revision.
std::string effective(const Settings& settings, const config_file::ConfigFiles* files) {
  Settings applied = settings;
  // Without config files or an environment store nothing is overridden, so the applied form equals
  // the stored one and each raw value below is null.
  const env_file::EnvStore* env = files != nullptr ? files->env().get() : nullptr;
  if (env != nullptr) {
    config::apply_overrides(applied, [env](std::string_view variable) { return env->get(variable); });
  }
  json::Array raw;
  for (const config::Override& entry : config::kOverrides) {
    std::optional<std::string> value =
        env != nullptr ? env->get(entry.variable) : std::optional<std::string>();
    // An unset variable is recorded as null beside its name, which keeps it distinct from one set
    // to an empty text.
    raw.push_back(json::Value::array(
        {json::Value(entry.variable), value ? json::Value(std::move(*value)) : json::Value()}));
  }
  const json::Value parameters = json::Value::array(
      {without_calendar_address(settings.persisted_value()),
       without_calendar_address(applied.persisted_value()), json::Value(std::move(raw))});
  return domain::operation::fingerprint("settings.effective", parameters);
}

}  // namespace tovu::storage::db::settings_store

namespace tovu::storage::db {

using domain::model::settings::Settings;

// Returns the new revision. Without an expected revision the save goes ahead whatever the current
// one is; with one, it must be equal, so a caller that expects 4 while 5 is stored gets a conflict
// and nothing is written.
boost::asio::awaitable<Result<std::uint64_t>> Database::save_settings(
    Settings settings, std::optional<std::uint64_t> expected_revision, bool clear_theme_pending,
    bool notifications_switched_on) const {
  // The operation id and the config files are taken here, before the work is handed to call(), and
  // travel with it.
  auto work = [settings = std::move(settings), expected_revision,
               operation = context::operation_id(), files = config_files(),
               clear_theme_pending,
               notifications_switched_on](Connection& connection) -> Result<std::uint64_t> {
    // Declared outside the transaction so that it is still there once the transaction's final
    // result is known.
    std::optional<ConfigChange> change;
    auto saved = transaction(connection, [&]() -> Result<std::uint64_t> {
      auto current = settings_store::revision(connection);
      if (!current) return current;
      if (expected_revision && *expected_revision != *current) {
        return fail(std::string(settings_store::kSettingsConflict));
      }
      auto next = settings_store::advance(connection, *current);
      if (!next) return next;
      if (auto stored = settings_store::store_fingerprint(
              connection, settings_store::effective(settings, files.get()));
          !stored) {
        return fail(std::move(stored.error()));
      }
      if (auto linked = operations::link(connection, operation, "settings", "singleton", "result");
          !linked) {
        return fail(std::move(linked.error()));
      }
      // With config files the settings go to the file and the meta row 'settings' is left alone;
      // without them that row holds the settings as compact JSON. The file comes after the
      // database steps above, so a conflict or a failure there ends the save before the file is
      // touched.
      if (files) {
        auto begun = ConfigChange::begin(files);
        if (!begun) return fail(std::move(begun.error()));
        change.emplace(std::move(*begun));
        if (auto written = files->save_settings_intent(settings, clear_theme_pending); !written) {
          return fail(std::move(written.error()));
        }
        change->wrote_config();
      } else if (auto written = execute(connection,
                                        "INSERT INTO meta VALUES('settings',?1) ON CONFLICT(key) "
                                        "DO UPDATE SET value=excluded.value",
                                        {json::write_compact(settings.persisted_value())});
                 !written) {
        return fail(std::move(written.error()));
      }
      if (notifications_switched_on) {
        // Both markers get the same millisecond value from one reading of the clock, so the cursor
        // starts exactly at the moment of enabling.
        const std::string now = std::to_string(domain::model::now_ms());
        for (std::string_view key : {"notification_enabled_at", "notification_cursor"}) {
          if (auto marked = settings_store::write_marker(connection, key, now); !marked) {
            return fail(std::move(marked.error()));
          }
        }
      }
      return next;
    });
    // Reached with a change also when a step after the file write failed, such as a marker: the
    // database rows are rolled back, and this does the same for the file.
    if (!saved && change) change->take_back();
    return saved;
  };
  co_return co_await call(std::move(work));
}

boost::asio::awaitable<Result<std::uint64_t>> Database::settings_revision() const {
  auto work = [](Connection& connection) { return settings_store::revision(connection); };
  co_return co_await call(std::move(work));
}

// Puts the given theme into the settings read from the config files and returns them as saved. An
// empty optional is a success that changed nothing, unlike an error.
boost::asio::awaitable<Result<std::optional<Settings>>> Database::adopt_legacy_theme(
    std::string theme, std::uint64_t expected_revision) const {
  auto work = [theme = std::move(theme), expected_revision, operation = context::operation_id(),
               files = config_files()](Connection& connection) -> Result<std::optional<Settings>> {
    std::optional<ConfigChange> change;
    auto adopted = transaction(connection, [&]() -> Result<std::optional<Settings>> {
      auto current = settings_store::revision(connection);
      if (!current) return fail(std::move(current.error()));
      // A stale revision is a conflict even when no theme is pending.
      if (*current != expected_revision) return fail(std::string(settings_store::kAdoptConflict));
      // Leaves before the advance, so the revision stays as it is when there is nothing to adopt.
      if (!files || !files->theme_pending()) return std::optional<Settings>();
      auto settings = files->settings();
      if (!settings) return fail(std::move(settings.error()));
      settings->theme = theme;
      // The theme comes from the caller, so the result is checked before the first write; a
      // refused theme leaves revision, fingerprint and file as they were.
      if (auto valid = config::validate(*settings); !valid) return fail(std::move(valid.error()));
      auto next = settings_store::advance(connection, *current);
      if (!next) return fail(std::move(next.error()));
      if (auto stored = settings_store::store_fingerprint(
              connection, settings_store::effective(*settings, files.get()));
          !stored) {
        return fail(std::move(stored.error()));
      }
      if (auto linked = operations::link(connection, operation, "settings", "singleton", "result");
          !linked) {
        return fail(std::move(linked.error()));
      }
      auto begun = ConfigChange::begin(files);
      if (!begun) return fail(std::move(begun.error()));
      change.emplace(std::move(*begun));
      // The true is clear_theme_pending, which save_settings leaves to its caller.
      if (auto written = files->save_settings_intent(*settings, true); !written) {
        return fail(std::move(written.error()));
      }
      change->wrote_config();
      return std::optional<Settings>(std::move(*settings));
    });
    if (!adopted && change) change->take_back();
    return adopted;
  };
  co_return co_await call(std::move(work));
}

// Advances the revision when the effective settings differ from those last fingerprinted, for
// instance because an environment variable changed, so that holders of the older revision get a
// conflict. It writes no settings.
boost::asio::awaitable<Result<void>> Database::refresh_settings_fingerprint(Settings settings) const {
  // The fingerprint is computed before the work is handed over; the transaction only compares and
  // stores it.
  auto work = [fingerprint = settings_store::effective(settings, config_files().get())](
                  Connection& connection) -> Result<void> {
    return transaction(connection, [&]() -> Result<void> {
      auto stored = query_text(connection, "SELECT value FROM meta WHERE key='settings_fingerprint'");
      if (!stored) return fail(std::move(stored.error()));
      auto current = settings_store::revision(connection);
      if (!current) return fail(std::move(current.error()));
      // An equal fingerprint keeps the revision, so repeated calls do not count up: at 7 it stays
      // 7, and a different one makes it 8. A missing fingerprint counts as different.
      if (*stored && **stored == fingerprint) return {};
      auto next = settings_store::advance(connection, *current);
      if (!next) return fail(std::move(next.error()));
      return settings_store::store_fingerprint(connection, fingerprint);
    });
  };
  co_return co_await call(std::move(work));
}

}  // namespace tovu::storage::db
