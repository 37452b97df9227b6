/*
 * Turns the argument list into ServiceOptions in one pass and then checks the two required paths,
 * so a failure returns a message and no partly filled options.
 */
#include "service/options.h"

#include <system_error>

#include "service/entry.h"

namespace tovu::service {

Result<ServiceOptions> parse_options(std::span<const std::string> args) {
  ServiceOptions options;
  std::optional<std::string> data_dir;
  std::optional<std::string> resources;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--data-dir" || arg == "--resources" || arg == "--gui-app") {
      if (!has_value) continue;
      // The next argument is the value whatever it looks like: in "--data-dir --background" the
      // directory becomes "--background", which the absolute path check refuses. A repeated option
      // keeps its last value.
      const std::string& value = args[++i];
      if (arg == "--data-dir") data_dir = value;
      else if (arg == "--resources") resources = value;
      else options.gui_app = value;
    } else if (arg == "--background") {
      options.background = true;
    } else if (arg == "--no-workers") {
      options.workers = false;
    } else if (arg == "--platform-ui") {
      options.platform_ui = true;
    } else {
      return fail(std::string(kUsage));
    }
  }
  if (!data_dir) return fail(std::string(kDataDirRequired));
  if (!resources) return fail(std::string(kResourcesRequired));
  if (data_dir->empty() || data_dir->front() != '/' || resources->empty() || resources->front() != '/')
    return fail(std::string(kPathsNotAbsolute));
  options.data_dir = *data_dir;
  options.resources = *resources;
  std::error_code error;
  // canonical needs an existing path, so a directory that is not there yet keeps the path as
  // given; run_service creates it later.
  if (std::filesystem::exists(options.data_dir, error) && !error) {
    auto canonical = std::filesystem::canonical(options.data_dir, error);
    if (error) return fail(std::string(kCannotResolveDirectory));
    options.data_dir = std::move(canonical);
  }
  return options;
}

}  // namespace tovu::service
