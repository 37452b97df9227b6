// The seal verifier, run with the arguments of the system's code signing
// tool: --verify --strict --deep --test-requirement REQUIREMENT BUNDLE,
// where REQUIREMENT is =identifier "ID", optionally followed by
// " and anchor apple generic" (then the seal must name a team). Exit
// status 0 when the bundle matches its seal, 1 otherwise, 2 on a usage error.
#include <string>
#include <string_view>
#include <vector>

#include "platform/package/seal.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 6 || args[0] != "--verify" || args[1] != "--strict" || args[2] != "--deep" ||
      args[3] != "--test-requirement")
    return 2;
  std::string_view requirement = args[4];
  constexpr std::string_view kPrefix = "=identifier \"";
  constexpr std::string_view kAnchor = " and anchor apple generic";
  if (!requirement.starts_with(kPrefix)) return 2;
  requirement.remove_prefix(kPrefix.size());
  const bool anchored = requirement.ends_with(kAnchor);
  if (anchored) requirement.remove_suffix(kAnchor.size());
  if (!requirement.ends_with('"')) return 2;
  requirement.remove_suffix(1);
  return tovu::platform::package::check_seal(args[5], requirement, anchored) ? 0 : 1;
}
