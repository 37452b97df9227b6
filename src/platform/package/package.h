// Inspection of an installed package bundle before the service may start
// from it: bundle identifiers and layout, the manifest, the signature (our
// seal, checked by the seal verifier program run as the system's code
// signing tool would be) and the code identity (signing team and code hash)
// that the installation binding records.
#ifndef TOVU_PLATFORM_PACKAGE_PACKAGE_H_
#define TOVU_PLATFORM_PACKAGE_PACKAGE_H_

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/package/manifest.h"

namespace tovu::platform::package {

inline constexpr std::size_t kInfoPlistLimit = 262144;

// The signature verifier and how long it may run; the defaults are the
// build's verifier and 30 seconds.
struct Inspector {
  std::filesystem::path verifier = TOVU_LIBEXEC_DIR "/tovu-seal-verify";
  std::chrono::milliseconds deadline = std::chrono::seconds(30);
};

struct SigningIdentity {
  std::optional<std::string> team_id;
  std::string code_hash;
};

Result<void> check_path(const std::filesystem::path& path, bool want_directory);

// The path of the bundle's executable.
Result<std::filesystem::path> read_bundle_metadata(const std::filesystem::path& bundle,
                                                   std::string_view identifier,
                                                   std::optional<std::string_view> executable);

Result<void> verify_signature(const std::filesystem::path& bundle, std::string_view identifier,
                              bool development, const Inspector& inspector = {});

Result<Manifest> inspect(const std::filesystem::path& bundle, bool development,
                         const Inspector& inspector = {});

Result<SigningIdentity> identity(const std::filesystem::path& bundle);

// Whether the application is an acceptable predecessor of an installation:
// a valid service package, or else the legacy desktop application with its
// verified signature. Answers its signing team (predecessor.cpp).
Result<std::optional<std::string>> predecessor(const std::filesystem::path& app, bool development,
                                               const Inspector& inspector = {});

}  // namespace tovu::platform::package

#endif  // TOVU_PLATFORM_PACKAGE_PACKAGE_H_
