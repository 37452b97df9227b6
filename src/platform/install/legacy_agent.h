// The login item of the previous GUI generation of the application,
// Library/LaunchAgents/TOVU.plist in the user's home: found and accepted
// only in its one known form (label "TOVU", one program argument naming
// Contents/MacOS/tovu-desktop of the application, RunAtLoad true), so that
// an installation retires exactly that file and stops at anything else.
#ifndef TOVU_PLATFORM_INSTALL_LEGACY_AGENT_H_
#define TOVU_PLATFORM_INSTALL_LEGACY_AGENT_H_

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::platform::install {

inline constexpr std::string_view kLegacyAgentPath = "Library/LaunchAgents/TOVU.plist";
inline constexpr std::size_t kLegacyAgentLimit = 65536;

inline constexpr std::string_view kCannotInspectLegacyAgent = "Cannot inspect previous GUI login item";
inline constexpr std::string_view kUnsafeLegacyAgent = "Previous GUI login item has unsafe ownership";
inline constexpr std::string_view kLegacyAgentNeedsReview = "Previous GUI login item requires manual review";
inline constexpr std::string_view kLegacyAgentDiffers =
    "Previous GUI login item differs from the exact known registration; not changed";

struct LegacyAgent {
  std::filesystem::path path;
  std::string bytes;  // the file's exact content

  bool operator==(const LegacyAgent&) const = default;
};

// None when the home has no such file.
Result<std::optional<LegacyAgent>> legacy_agent(const std::filesystem::path& home,
                                                const std::filesystem::path& app);

Result<void> check_legacy_registration(std::string_view bytes, const std::filesystem::path& app);

}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_LEGACY_AGENT_H_
