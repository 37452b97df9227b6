// The database side of the settings: their revision (meta
// "settings_revision", no row: 0), the fingerprint of the settings in force
// ("settings_fingerprint") and, only while no configuration file set is
// attached, the document itself ("settings"); with a set attached the
// document lives in config.toml and a save writes the file and the
// database as one unit.
//
// Every change of the settings stores the previous revision plus one
// (never past 18446744073709551615: kRevisionExhausted) and the new
// fingerprint in the same transaction; a save names the revision it read
// and is refused with kSettingsConflict when that is not the current one.
//
// The fingerprint (`effective`) digests, as the operation fingerprint of
// "settings.effective", [A, B, C]: A the stored form of the settings, B the
// stored form with the ten override variables of the set's environment
// store applied (both without `calendar_ics_url`), C each override
// variable with its raw value in that store (or null). So it moves when
// the stored or the effective settings change, and when any override
// variable appears, goes or changes its text, even to one that is ignored.
//
// The storage calls are members of storage::db::Database (database.h); the
// helpers below run inside a caller's transaction.
#ifndef TOVU_STORAGE_DB_SETTINGS_STORE_H_
#define TOVU_STORAGE_DB_SETTINGS_STORE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/settings/settings.h"

namespace tovu::storage::config_file {
class ConfigFiles;
}  // namespace tovu::storage::config_file

namespace tovu::storage::db {
class Connection;
}  // namespace tovu::storage::db

namespace tovu::storage::db::settings_store {

inline constexpr std::string_view kSettingsConflict =
    "CONFIGURATION_CONFLICT: Settings changed; reload before saving";
inline constexpr std::string_view kAdoptConflict =
    "CONFIGURATION_CONFLICT: Settings changed; reload before adopting a legacy theme";
inline constexpr std::string_view kRevisionExhausted = "Settings revision exhausted";
inline constexpr std::string_view kInvalidRevision = "Invalid settings revision";

// The stored revision: decimal digits after an optional "+", within 64
// bits; anything else is kInvalidRevision.
Result<std::uint64_t> revision(Connection& connection);
// Stores `current` + 1 and answers it (kRevisionExhausted at the limit).
Result<std::uint64_t> advance(Connection& connection, std::uint64_t current);
Result<void> store_fingerprint(Connection& connection, std::string_view fingerprint);
// `files` may be null: no overrides, C all null.
std::string effective(const domain::model::settings::Settings& settings,
                      const config_file::ConfigFiles* files);

}  // namespace tovu::storage::db::settings_store

#endif  // TOVU_STORAGE_DB_SETTINGS_STORE_H_
