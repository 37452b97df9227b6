// The installation driver's request and its checks that change nothing
// (`preflight`): the package and its schemas, the home, the target, the
// application lock, the placement policy (development or production), the
// signer of an application already at the target, the legacy GUI login
// item and the separation of package and target. The journalled steps that
// follow are the driver's run (control/install_run.h).
#ifndef TOVU_PLATFORM_INSTALL_DRIVER_H_
#define TOVU_PLATFORM_INSTALL_DRIVER_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "platform/install/app_target.h"
#include "platform/install/legacy_agent.h"
#include "platform/package/manifest.h"
#include "platform/package/package.h"

namespace tovu::platform::install {

inline constexpr std::uint32_t kDatabaseSchema = 6;

inline constexpr std::string_view kSchemaUnsupported =
    "Package does not support the current database schema; use compatible app rollback or forward repair";
inline constexpr std::string_view kProductionPolicy =
    "Production installation requires signed supervised workers in the account's TOVU directory";
inline constexpr std::string_view kDevelopmentPolicy = "Development installation requires private fixture paths";
inline constexpr std::string_view kTeamsDiffer = "New and previous application signing teams differ; not replaced";
inline constexpr std::string_view kSamePackage = "Installation requires a separate validated package artifact";
inline constexpr std::string_view kIncomplete = "An installation is incomplete; use service reconcile-install";
inline constexpr std::string_view kDataParentMissing = "Installation data parent missing";
inline constexpr std::string_view kLegacyDataExists = "Legacy data exists; migrate it explicitly before installation";
inline constexpr std::string_view kDataOwnerBusy = "Installation data owner is busy";
inline constexpr std::string_view kExecutorResumed = "Executor resumed before installation; not replaced";
inline constexpr std::string_view kBindingDiffers = "Existing installation binding differs; reconcile before replacing it";

struct Request {
  std::filesystem::path home;  // HOME, canonical
  std::filesystem::path data_dir;
  std::filesystem::path package;
  std::filesystem::path target;
  bool development = false;
  bool supervised = true;
  bool workers = true;
  bool start = true;
};

// What the checks found, and the application lock they took; the lock is
// held while this lives.
struct Preflight {
  package::Manifest manifest;
  package::SigningIdentity identity;
  std::optional<package::SigningIdentity> old_identity;
  std::optional<LegacyAgent> legacy_agent;
  AppLock lock;
};

Result<Preflight> preflight(const Request& request, const package::Inspector& inspector = {});

}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_DRIVER_H_
