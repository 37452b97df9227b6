/*
 * Checks the start's paths as text, without touching the file system: an empty path counts as not
 * absolute, and the first failing check decides the error.
 */
#include "app/host/core_options.h"

#include <string>

namespace tovu::app::host {
namespace {

bool is_absolute_path(const std::filesystem::path& path) {
  return !path.empty() && path.native().front() == '/';
}

}  // namespace

Result<void> CoreOptions::validate() const {
  if (!is_absolute_path(data_dir) || !is_absolute_path(resources_dir) || !is_absolute_path(log_dir))
    return fail(std::string(kRuntimePathsNotAbsolute));
  if (env_path && !is_absolute_path(*env_path)) return fail(std::string(kEnvPathNotAbsolute));
  return {};
}

}  // namespace tovu::app::host
