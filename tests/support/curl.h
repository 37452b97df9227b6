// Runs Debian's curl as a script on this machine would: its standard output
// (empty when it could not run within 20 s).
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/process/process.h"

namespace tovu::testing {

inline std::string curl(std::vector<std::string> args) {
  process::Command command;
  command.program = "/usr/bin/curl";
  command.arguments = std::move(args);
  command.environment = process::copy_environment({"PATH", "LANG", "HOME"});
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(20));
  return outcome ? outcome->output : std::string();
}

}  // namespace tovu::testing
