// The reading side of the installation binding, control/deployment.json:
// whether a data directory is bound and to which package (`read`), whether
// the installed service may run from it now (`load`: binding, preparation
// receipt, package and signer), whether a path is one of the account's
// production data directories, and which data directory the package that
// holds the running executable belongs to. Nothing here writes or caches.
#ifndef TOVU_PLATFORM_DEPLOYMENT_DEPLOYMENT_H_
#define TOVU_PLATFORM_DEPLOYMENT_DEPLOYMENT_H_

#include <filesystem>
#include <chrono>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "platform/deployment/binding.h"

namespace tovu::platform::deployment {

inline constexpr std::string_view kInvalidInstalledBinding = "Invalid installed Service binding";
inline constexpr std::string_view kProductionNeedsSupervision =
    "Production installation requires supervised workers and a verified signing team";
inline constexpr std::string_view kInvalidCodeIdentity = "Invalid installed code identity";
inline constexpr std::string_view kCannotResolveLoginHome = "Cannot resolve installed login home";
inline constexpr std::string_view kLoginHomeNotCanonical = "Installed login home must be canonical";
inline constexpr std::string_view kDevelopmentNeedsFixtures =
    "Development installation requires private fixture data and login-home paths";
inline constexpr std::string_view kProductionNeedsCanonicalPaths =
    "Production installation must own the account's canonical TOVU paths";
inline constexpr std::string_view kNotBound = "Service installation is not bound to this dataset";
inline constexpr std::string_view kRecoveryRequired =
    "Installation recovery required; Service execution remains stopped";
inline constexpr std::string_view kReceiptMissing = "Installed data preparation receipt is missing";
inline constexpr std::string_view kReceiptInvalid = "Installed data identity or preparation is invalid";
inline constexpr std::string_view kPackageChanged =
    "Installed package build or signer changed; reconcile before starting";
inline constexpr std::string_view kNotInPackage = "Executable is not in a Service package";
inline constexpr std::string_view kNotInstalledOwner =
    "This package is not the installed owner; use an explicit fixture data directory";

// Where the start gate checks package signatures; the default is the
// build's seal verifier with its 30-second deadline.
struct GateOptions {
  std::optional<std::filesystem::path> verifier;
  std::optional<std::chrono::milliseconds> verifier_deadline;
};

// None when the directory has no binding file.
Result<std::optional<Binding>> read(const std::filesystem::path& data_dir);
Result<void> validate_binding(const Binding& binding, const std::filesystem::path& data_dir);
Result<Binding> load(const std::filesystem::path& data_dir, const GateOptions& options = {});
Result<bool> production_data(const std::filesystem::path& path);
Result<std::filesystem::path> bind_current_executable();

// Validates the binding for the data directory and replaces its
// control/deployment.json whatever it holds now (store.cpp).
Result<void> store(const std::filesystem::path& data_dir, const Binding& binding);

}  // namespace tovu::platform::deployment

#endif  // TOVU_PLATFORM_DEPLOYMENT_DEPLOYMENT_H_
