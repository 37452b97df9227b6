// The process entry of tovu-service: from the command line alone it decides
// whether to print the runtime identity, act as the launcher, or run as the
// service, and it prints every failure in one place.
#ifndef TOVU_SERVICE_ENTRY_H_
#define TOVU_SERVICE_ENTRY_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tovu::main {

// The arguments without the program name, in order.
std::vector<std::string> collect_args(int argc, char** argv);

// True exactly when `args` is the one argument `flag`; anywhere else the
// flag reaches the option parser, which refuses it.
bool runtime_role_requested(std::span<const std::string> args, std::string_view flag);

// Runs the service's command line and answers the process exit status.
int entry(std::span<const std::string> args);

}  // namespace tovu::main

namespace tovu::service {

// The usage text, the answer to any argument that is not an option.
inline constexpr std::string_view kUsage =
    "Usage: tovu-service --data-dir ABSOLUTE --resources ABSOLUTE [--gui-app ABSOLUTE] "
    "[--background] [--no-workers] [--platform-ui]";

// The launcher mode (no arguments) and the service mode (service.cpp):
// nothing on success, the text to print otherwise.
Result<void> run(std::span<const std::string> args);

}  // namespace tovu::service

#endif  // TOVU_SERVICE_ENTRY_H_
