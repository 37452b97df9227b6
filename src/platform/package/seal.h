// The seal of a package bundle, which stands in for a code signature:
// Contents/_CodeSignature/seal.json lists the SHA-256 of every other file of
// the bundle (nested bundles included, their own seals too), with the
// bundle identifier and the team given when the package was made. The code
// hash of a bundle is the SHA-256 of its seal file. A seal proves that
// nothing was changed, added or removed since it was written; it does not
// prove who wrote it.
#ifndef TOVU_PLATFORM_PACKAGE_SEAL_H_
#define TOVU_PLATFORM_PACKAGE_SEAL_H_

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::platform::package {

inline constexpr std::string_view kSealPath = "Contents/_CodeSignature/seal.json";
inline constexpr std::size_t kSealLimit = 8 * 1024 * 1024;

struct Seal {
  std::string identifier;
  std::optional<std::string> team_id;
  std::map<std::string, std::string> files;  // relative path -> SHA-256 hex
  std::string code_hash;                     // SHA-256 hex of the seal file
};

// Seals the bundle as it is now (nested bundles must be sealed first).
Result<void> write_seal(const std::filesystem::path& bundle, std::string_view identifier,
                        const std::optional<std::string>& team_id);

// The bundle's seal as written; no check of the files.
Result<Seal> read_seal(const std::filesystem::path& bundle);

// The bundle matches its seal exactly (no missing, extra or changed file, no
// symbolic link), and the seal names `identifier`; with `require_team` it
// also names a team.
Result<void> check_seal(const std::filesystem::path& bundle, std::string_view identifier, bool require_team);

}  // namespace tovu::platform::package

#endif  // TOVU_PLATFORM_PACKAGE_SEAL_H_
