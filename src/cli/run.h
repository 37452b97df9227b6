// The command-line tool: the program entry and the command runner.
#ifndef TOVU_CLI_RUN_H_
#define TOVU_CLI_RUN_H_

#include <span>
#include <string>

#include "base/error.h"

namespace tovu::cli {

// Runs one command line (the arguments after the program name): options,
// the choice of the data directory, then the command (a routed request or
// stream, `mcp`, `hook CLIENT` or the `service` family). On success
// everything the command has to say is on standard output; a failure is one
// line for the user.
Result<void> run(std::span<const std::string> args);

// The usage text as --help prints it.
std::string usage();

// The program entry: the runtime identity for the single argument
// "--runtime-role", else `run`; prints "TOVU: " and the message of a failure
// on standard error. In hook mode ("hook CLIENT", optionally after
// "--data-dir D") it always answers "{}" and status 0, and a failure shows
// only as "TOVU: notification was not delivered". Answers the exit status.
int entry(std::span<const std::string> args);

}  // namespace tovu::cli

#endif  // TOVU_CLI_RUN_H_
