/*
 * Turns the command line into a process exit status: a lone identity flag prints one line of JSON
 * and gives 0, and other arguments go to service::run, whose failure is printed to stderr and
 * gives 1.
 */
#include "service/entry.h"

#include <cstdio>

#include "base/json/write.h"
#include "platform/runtime_identity.h"

namespace tovu::main {

std::vector<std::string> collect_args(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

bool runtime_role_requested(std::span<const std::string> args, std::string_view flag) {
  // With a second argument present this is false, so the flag goes on to service::run.
  return args.size() == 1 && args[0] == flag;
}

int entry(std::span<const std::string> args) {
  if (runtime_role_requested(args, "--runtime-role")) {
    const std::string line = json::write_compact(platform::runtime_identity("service")) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  }
  if (auto ran = service::run(args); !ran) {
    const std::string line = "TOVU service: " + ran.error().message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
  }
  return 0;
}

}  // namespace tovu::main
