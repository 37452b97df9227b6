// Runs one of the three programs of the build as a child process.
#ifndef TOVU_TESTS_SUPPORT_PROGRAM_H_
#define TOVU_TESTS_SUPPORT_PROGRAM_H_

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/process/process.h"

namespace tovu::testing {

// Starts the named binary from the build directory with a limit of 30 seconds and captures both
// output streams. When no outcome comes back the test fails, but the caller still gets a default
// Outcome to read.
inline process::Outcome run_program(const std::string& name, std::vector<std::string> args) {
  process::Command command;
  command.program = std::string(TOVU_TEST_BINARY_DIR) + "/" + name;
  command.arguments = std::move(args);
  // Just PATH and LANG are asked for, to keep results independent of the developer's other
  // variables.
  command.environment = process::copy_environment({"PATH", "LANG"});
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  EXPECT_TRUE(outcome.has_value()) << (outcome ? "" : outcome.error().message);
  return outcome ? *outcome : process::Outcome{};
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_PROGRAM_H_
