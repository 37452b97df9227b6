// The service mode's command line.
#ifndef TOVU_SERVICE_OPTIONS_H_
#define TOVU_SERVICE_OPTIONS_H_

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::service {

inline constexpr std::string_view kDataDirRequired = "Explicit data directory required";
inline constexpr std::string_view kResourcesRequired = "Explicit resources directory required";
inline constexpr std::string_view kPathsNotAbsolute = "Service paths must be absolute";
inline constexpr std::string_view kCannotResolveDirectory = "Cannot resolve service directory";

struct ServiceOptions {
  std::filesystem::path data_dir;  // canonical when it exists
  std::filesystem::path resources;
  std::optional<std::filesystem::path> gui_app;
  bool background = false;
  bool workers = true;
  bool platform_ui = false;
};

// Any argument that is not an option answers the usage text; a value
// option that is the last argument counts as not given.
Result<ServiceOptions> parse_options(std::span<const std::string> args);

}  // namespace tovu::service

#endif  // TOVU_SERVICE_OPTIONS_H_
