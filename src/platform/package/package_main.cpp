// tovu-make-package: lays out and seals the service package, TOVU.app.
//
//   tovu-make-package APP --team TEAM --service FILE --cli FILE --vision FILE --client FILE
//                     [--client-resources DIR] [--models DIR] [--native DIR]
//
// The package is a release of this build's version (platform::kPackageVersion)
// with a build id of its own: a new UUID each time it is made. It is laid
// out beside APP and then put in APP's place, so an interrupted run leaves
// the previous package or none, never half of one. TEAM is 10 characters
// A-Z or 0-9. Exit status 0, 1 on a failure, 2 on a usage error.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/uuid.h"
#include "platform/package/layout.h"
#include "platform/runtime_identity.h"

namespace {

namespace fs = std::filesystem;
namespace package = tovu::platform::package;

bool valid_team(const std::string& team) {
  if (team.size() != 10) return false;
  for (char c : team)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: tovu-make-package APP --team TEAM --service FILE --cli FILE --vision FILE --client FILE "
               "[--client-resources DIR] [--models DIR] [--native DIR] [--code-alert-mark FILE]\n");
  return 2;
}

int failed(const std::string& message) {
  std::fprintf(stderr, "tovu-make-package: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args.size() % 2 == 0) return usage();
  const fs::path app = args[0];
  std::map<std::string, std::string> options;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    static const std::vector<std::string> known = {"--team",   "--service",          "--cli",    "--vision",
                                                   "--client", "--client-resources", "--models", "--native",
                                                   "--code-alert-mark"};
    if (std::find(known.begin(), known.end(), args[i]) == known.end() || options.contains(args[i])) return usage();
    options[args[i]] = args[i + 1];
  }
  for (const char* required : {"--team", "--service", "--cli", "--vision", "--client"})
    if (!options.contains(required)) return usage();
  if (!app.is_absolute() || app.filename().extension() != ".app") return failed("APP must be an absolute path ending in .app");
  if (!valid_team(options["--team"])) return failed("TEAM must be 10 characters A-Z or 0-9");

  auto build_id = tovu::uuid::generate_v4_hyphenated();
  if (!build_id) return failed(build_id.error().message);
  auto file = [&](const char* name) {
    package::Source source;
    source.file = fs::path(options[name]);
    return source;
  };
  auto folder = [&](const char* name) -> std::optional<fs::path> {
    if (!options.contains(name)) return std::nullopt;
    return fs::path(options[name]);
  };
  package::Layout layout;
  layout.manifest = package::release_manifest(*build_id, std::string(tovu::platform::kPackageVersion));
  layout.team_id = options["--team"];
  layout.service = file("--service");
  layout.cli = file("--cli");
  layout.vision = file("--vision");
  layout.client = file("--client");
  layout.client_resources = folder("--client-resources");
  layout.models = folder("--models");
  layout.native = folder("--native");
  if (options.contains("--code-alert-mark")) {
    layout.code_alert_mark = file("--code-alert-mark");
    layout.code_alert_mark->executable = false;
  }

  const fs::path partial = app.parent_path() / ("." + app.filename().string() + ".partial-" + std::to_string(::getpid()));
  std::error_code error;
  fs::remove_all(partial, error);
  if (auto laid = package::lay_out(partial, layout); !laid) {
    fs::remove_all(partial, error);
    return failed(laid.error().message);
  }
  fs::remove_all(app, error);
  if (error) return failed("Cannot remove the previous " + app.string());
  fs::rename(partial, app, error);
  if (error) {
    fs::remove_all(partial, error);
    return failed("Cannot put the package at " + app.string());
  }
  return 0;
}
