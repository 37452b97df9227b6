// The schema version of tovu.sqlite and the one upgrade to the current
// version 6.
//
// The version lives in the `meta` row "schema_version". A version above 6
// is refused ("This database was created by a newer TOVU version"), an
// unreadable one too ("Invalid database schema version"); 6 is left alone.
// Versions 0 to 5 are upgraded in one transaction: the briefing members
// table, every source, event and job set to sensitivity "normal", the
// settings row rewritten (muted from muted/paused/quiet, presence, camera
// and shortcut defaults), summaries switched on for mail sources below
// version 4, playback baselines for completed jobs, version "6". A file that
// existed before this open is first copied beside itself with SQLite's
// online backup ("<name>.before-v6-<uuid>.sqlite"); a new file passes
// through the same upgrade without a backup.
#ifndef TOVU_STORAGE_DB_MIGRATIONS_H_
#define TOVU_STORAGE_DB_MIGRATIONS_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::storage::db {

class Connection;

inline constexpr std::uint64_t kSchemaVersion = 6;
inline constexpr std::string_view kNewerDatabase =
    "This database was created by a newer TOVU version";
inline constexpr std::string_view kInvalidSchemaVersion = "Invalid database schema version";
inline constexpr std::string_view kSettingsNotObject = "Saved settings must be an object";

Result<void> upgrade_schema(Connection& connection, const std::filesystem::path& file,
                            bool existed);

// The backup's path for the database file: beside it, its name (or
// "tovu.sqlite" when the name is not UTF-8) + ".before-v6-" + a new UUID +
// ".sqlite".
Result<std::filesystem::path> backup_path(const std::filesystem::path& file);

// Copies the connection's main database into a new file with the online
// backup interface, 100 pages per step.
Result<void> backup_to(Connection& connection, const std::filesystem::path& target);

namespace migrations {

// An unsigned 64-bit decimal: an optional "+", then digits only.
std::optional<std::uint64_t> parse_schema_version(std::string_view text);

// The row readers of the upgrade: the version (no row is the no-row error)
// and the settings row (no value without a row).
Result<std::string> query_schema_version(Connection& connection);
Result<std::optional<std::string>> query_settings(Connection& connection);

// The settings object as the upgrade rewrites it (compact JSON text).
Result<std::string> rewrite_settings(std::string_view stored);

}  // namespace migrations

}  // namespace tovu::storage::db

#endif  // TOVU_STORAGE_DB_MIGRATIONS_H_
