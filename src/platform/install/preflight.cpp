/*
 * Runs the checks of an installation request in order, stops at the first failure and returns what
 * the later steps need. The application lock is taken once the target path is accepted and before
 * the application there is examined, and it moves into the result. An early return releases it; a
 * success leaves it with the caller.
 */
#include <algorithm>
#include <system_error>

#include "platform/deployment/deployment.h"
#include "platform/install/driver.h"
#include "storage/paths.h"
#include "storage/recovery/recovery.h"

namespace tovu::platform::install {

Result<Preflight> preflight(const Request& request, const package::Inspector& inspector) {
  using storage::paths::same_path;
  auto manifest = package::inspect(request.package, request.development, inspector);
  if (!manifest) return fail(manifest.error());
  const auto& schemas = manifest->supported_database_schemas;
  if (std::find(schemas.begin(), schemas.end(), kDatabaseSchema) == schemas.end())
    return fail(std::string(kSchemaUnsupported));
  if (auto checked = storage::recovery::path(request.home, false); !checked) return fail(checked.error());
  if (auto checked = target_path(request.target, request.data_dir, request.package); !checked)
    return fail(checked.error());
  auto lock = app_lock(request.target);
  if (!lock) return fail(lock.error());
  auto identity = package::identity(request.package);
  if (!identity) return fail(identity.error());
  auto account = storage::paths::account_home();
  if (!account) return fail(account.error());
  // The two policies exclude each other on the home: production demands the account's own,
  // development refuses it and production data as well.
  if (!request.development) {
    if (!request.supervised || !request.workers || !identity->team_id || !same_path(request.home, *account) ||
        !same_path(request.data_dir, request.home / ".tovu"))
      return fail(std::string(kProductionPolicy));
  } else {
    auto production = deployment::production_data(request.data_dir);
    if (!production) return fail(production.error());
    if (*production || same_path(request.home, *account)) return fail(std::string(kDevelopmentPolicy));
  }
  std::optional<package::SigningIdentity> old_identity;
  std::error_code error;
  (void)std::filesystem::canonical(request.target, error);
  if (!error) {
    auto team = package::predecessor(request.target, request.development, inspector);
    if (!team) return fail(team.error());
    // A new package without a team does not match an old one that has a team, so a development
    // build cannot replace a team-signed application.
    if (*team != identity->team_id) return fail(std::string(kTeamsDiffer));
    auto old = package::identity(request.target);
    if (!old) return fail(old.error());
    old_identity = std::move(*old);
  }
  auto legacy = legacy_agent(request.home, request.target);
  if (!legacy) return fail(legacy.error());
  if (same_path(request.package, request.target)) return fail(std::string(kSamePackage));
  return Preflight{std::move(*manifest), std::move(*identity), std::move(old_identity), std::move(*legacy),
                   std::move(*lock)};
}

}  // namespace tovu::platform::install
