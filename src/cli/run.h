// The command-line tool: the program entry and the command runner.
#ifndef TOVU_CLI_RUN_H_
#define TOVU_CLI_RUN_H_

#include <span>
#include <string>

#include "base/error.h"

namespace tovu::cli {

// Runs one command line (the arguments after the program name). On success
// everything the command has to say is on standard output; a failure is one
// line for the user. No command exists yet, so every argument is refused.
Result<void> run(std::span<const std::string> args);

// The program entry: the runtime identity for the single argument
// "--runtime-role", else `run`; prints "TOVU: " and the message of a failure
// on standard error. Answers the exit status.
int entry(std::span<const std::string> args);

}  // namespace tovu::cli

#endif  // TOVU_CLI_RUN_H_
