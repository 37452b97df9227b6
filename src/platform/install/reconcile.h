// The reconciliation of an interrupted installation, finished forward from
// its journal: it never restores the old application or business data, it
// keeps the current database and credentials and it ends where a
// successful installation ends, cutover included. On a data directory
// whose last installation is complete it repeats the safe completion steps
// and says that nothing was left to do. `reconcile` does all of it but the
// start of the installed service, which the caller does once the instance
// lock is released, still holding the application lock it returns.
#ifndef TOVU_PLATFORM_INSTALL_RECONCILE_H_
#define TOVU_PLATFORM_INSTALL_RECONCILE_H_

#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "platform/deployment/binding.h"
#include "platform/install/app_target.h"
#include "platform/install/cutover.h"

namespace tovu::platform::install {

inline constexpr std::string_view kNoJournal = "No installation journal to reconcile";
inline constexpr std::string_view kInvalidRecoveryJournal = "Invalid installation recovery journal";
inline constexpr std::string_view kStopBeforeRecovery = "Stop the executor before installation recovery";
inline constexpr std::string_view kRecoveryBindingMissing = "Installation recovery binding missing";
inline constexpr std::string_view kNoLongerOwns = "Installation journal no longer owns this dataset";
inline constexpr std::string_view kBindingOwnersDiffer =
    "Installation binding differs from both journal owners; keep execution stopped";

// Every member equal, paths compared component by component.
bool same_binding(const deployment::Binding& a, const deployment::Binding& b);

// The copier of a stage to fill again, and the cutover's programs and
// observer. The observer also hears "binding_changing" (a binding stored
// "changing"), "unloaded" (a supervised job taken down), "copied" and, on
// the complete path, "binding_ready" and "archived".
struct ReconcileTools {
  Copier copier;
  CutoverTools cutover;
};

// The result object and the application lock, held until it is dropped.
struct Reconciled {
  json::Value result;
  AppLock lock;
};

// `start` cleared keeps the service stopped: a supervised job is unloaded.
Result<Reconciled> reconcile(const std::filesystem::path& data_dir, bool start, const ReconcileTools& tools = {});

}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_RECONCILE_H_
