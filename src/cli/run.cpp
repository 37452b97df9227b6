#include "cli/run.h"

#include <cstdio>

#include "base/json/write.h"
#include "platform/runtime_identity.h"

namespace tovu::cli {

Result<void> run(std::span<const std::string>) {
  return fail("Unknown CLI option; use --help");
}

int entry(std::span<const std::string> args) {
  if (args.size() == 1 && args[0] == "--runtime-role") {
    const std::string line = json::write_compact(platform::runtime_identity("cli")) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  }
  if (auto ran = run(args); !ran) {
    const std::string line = "TOVU: " + ran.error().message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
  }
  return 0;
}

}  // namespace tovu::cli
