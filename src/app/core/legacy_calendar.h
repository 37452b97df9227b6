// The calendar subscription address that older versions kept in the
// settings document moves into .env as TOVU_CALENDAR_ICS_URL (credential
// slot "calendar_ics"). The start runs it on the settings it prepares, a
// settings apply on the document it is about to save; a moved or dropped
// address leaves the settings' `calendar_ics_url` empty.
#ifndef TOVU_APP_CORE_LEGACY_CALENDAR_H_
#define TOVU_APP_CORE_LEGACY_CALENDAR_H_

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "domain/model/settings/settings.h"

namespace tovu::storage::db {
class Database;
}  // namespace tovu::storage::db

namespace tovu::app::core {

enum class IcsMigration {
  nothing,    // no address, one the launch environment overrides, or one the normaliser refuses
  drop_copy,  // .env already holds an address: the settings' copy goes
  migrate,    // move `url` (normalised) into .env
};

struct IcsDecision {
  IcsMigration action = IcsMigration::nothing;
  std::string url;
};

// `settings_url` is trimmed here; `file_value` counts when present, also empty.
IcsDecision decide_legacy_ics_migration(std::string_view settings_url, bool from_launch_environment,
                                        const std::optional<std::string>& file_value);

// Runs the decision for `settings` against the database's environment
// store (nothing without configuration files). With `save_settings` the
// start's form: a dropped copy is saved, and a moved address is saved with
// the settings in the same operation; without it only .env is written and
// the caller saves the settings. Failures are logged, never answered.
boost::asio::awaitable<void> migrate_legacy_calendar(const storage::db::Database& db,
                                                     domain::model::settings::Settings& settings, bool save_settings);

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_LEGACY_CALENDAR_H_
