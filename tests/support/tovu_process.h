// Runs the built `tovu` (or another copy of it) as a child with standard input given, capturing
// both output streams.
#ifndef TOVU_TESTS_SUPPORT_TOVU_PROCESS_H_
#define TOVU_TESTS_SUPPORT_TOVU_PROCESS_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/process/process.h"
#include "support/service_process.h"

namespace tovu::testing {

// Turns its arguments into one process command, runs it under the deadline and returns the
// outcome, recording a test failure if the run yields none.
inline process::Outcome run_tovu(std::vector<std::string> args, std::string input = {},
                                 process::Environment environment = process::copy_environment({"PATH", "LANG",
                                                                                               "HOME"}),
                                 std::filesystem::path program = program_path("tovu"),
                                 std::chrono::seconds deadline = std::chrono::seconds(60)) {
  process::Command command;
  command.program = std::move(program);
  command.arguments = std::move(args);
  command.environment = std::move(environment);
  command.input = process::InputBytes{.bytes = std::move(input)};
  // The limit works out at 1048576 and applies to standard output alone; standard error keeps the
  // default of Capture.
  command.output = process::Capture{.limit = 1 << 20};
  command.error = process::Capture{};
  auto outcome = process::run(command, deadline);
  // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void; execution
  // therefore goes on after a failure.
  EXPECT_TRUE(outcome.has_value());
  // Dereferencing an empty result would be undefined, so callers then get a default Outcome.
  return outcome ? *outcome : process::Outcome{};
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_TOVU_PROCESS_H_
