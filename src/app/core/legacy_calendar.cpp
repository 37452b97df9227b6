/*
 * Moves a calendar address out of the settings and into the environment store in two stages: a
 * decision over three inputs that touches no store, then a coroutine that gathers those inputs
 * from the configuration files and carries the decision out. The caller's settings lose their
 * address only after the write of the chosen branch, where it makes one, has succeeded. A failed
 * write therefore leaves the address where it was.
 */
#include "app/core/legacy_calendar.h"

#include "base/log.h"
#include "base/text/unicode.h"
#include "domain/calendar_ics/address.h"
#include "storage/config_file.h"
#include "storage/db/credentials/save.h"
#include "storage/db/credentials/state.h"
#include "storage/db/database.h"
#include "storage/env_file/store.h"

namespace tovu::app::core {

namespace {

constexpr std::string_view kVariable = "TOVU_CALENDAR_ICS_URL";

}  // namespace

IcsDecision decide_legacy_ics_migration(std::string_view settings_url, bool from_launch_environment,
                                        const std::optional<std::string>& file_value) {
  const std::string_view url = text::trim(settings_url);
  if (url.empty()) return {};
  // Tested before the launch environment, so a value in the file decides even when the process
  // environment sets the variable too.
  if (file_value) return {IcsMigration::drop_copy, {}};
  if (from_launch_environment) return {};
  auto normalized = domain::calendar_ics::normalize_ics_url(url);
  // A refused address stays in the settings untouched, just as if there were nothing to do.
  if (!normalized) return {};
  return {IcsMigration::migrate, std::move(*normalized)};
}

boost::asio::awaitable<void> migrate_legacy_calendar(const storage::db::Database& db,
                                                     domain::model::settings::Settings& settings, bool save_settings) {
  const auto& files = db.config_files();
  if (!files || text::trim(settings.calendar_ics_url).empty()) co_return;
  const auto& env = *files->env();
  const bool launch = env.origin(kVariable) == storage::env_file::kProcessEnv;
  const IcsDecision decision = decide_legacy_ics_migration(settings.calendar_ics_url, launch, env.file_value(kVariable));
  // The save gets this cleared copy; the caller's object keeps its address until the save has
  // worked.
  domain::model::settings::Settings without = settings;
  without.calendar_ics_url.clear();
  switch (decision.action) {
    case IcsMigration::nothing:
      co_return;
    case IcsMigration::drop_copy:
      if (save_settings) {
        auto saved = co_await db.save_settings(without, std::nullopt, false, false);
        if (!saved) co_return;
      }
      settings.calendar_ics_url.clear();
      co_return;
    case IcsMigration::migrate: {
      storage::db::credentials::CredentialSave save;
      save.name = "calendar_ics";
      save.value = decision.url;
      if (save_settings) save.settings = std::move(without);
      auto saved = co_await db.save_credential(std::move(save));
      if (!saved) {
        log::warn("LEGACY_CALENDAR_ICS_MIGRATION_DEFERRED reason=" + saved.error().message);
        co_return;
      }
      settings.calendar_ics_url.clear();
      log::info("LEGACY_CALENDAR_ICS_MIGRATED");
      co_return;
    }
  }
}

}  // namespace tovu::app::core
