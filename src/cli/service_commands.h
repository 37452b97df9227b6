// The `service` family of the command-line tool: package inspection, the
// lifecycle commands (start, stop confirmed by the instance lock, restart),
// and the installation and offline maintenance commands. Each prints its
// result as pretty JSON on standard output.
#ifndef TOVU_CLI_SERVICE_COMMANDS_H_
#define TOVU_CLI_SERVICE_COMMANDS_H_

#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "cli/options.h"
#include "control/lifecycle.h"

namespace tovu::cli {

// `service package-check`: needs no data directory.
Result<void> package_check(const Options& options);

// `service install`, `rollback`, `archive-previous`, `reconcile-install`,
// `installation-status`.
bool is_installation_command(std::string_view action);
Result<void> installation_command(std::string_view action, const std::filesystem::path& data_dir,
                                  const Options& options);

// `service start`, `stop`, `restart`; `stop_options` bound the stop.
bool is_lifecycle_command(std::string_view action);
Result<void> service_lifecycle(std::string_view action, const std::filesystem::path& data_dir,
                               const Options& options, control::lifecycle::StopOptions stop_options = {});

// `service backup`, `prepare`, `reconcile`, `migrate`, `recovery-status`.
bool is_offline_command(std::string_view action);
Result<void> offline_command(std::string_view action, const std::filesystem::path& data_dir,
                             const Options& options);

}  // namespace tovu::cli

#endif  // TOVU_CLI_SERVICE_COMMANDS_H_
