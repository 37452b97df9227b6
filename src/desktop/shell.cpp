/*
 * Answers a query about the client process on standard output or starts the GUI, and resolves the
 * service's data directory. The GUI start and the environment lookup come in as functions.
 */
#include "desktop/shell.h"

#include <algorithm>
#include <cstdio>

#include "base/json/write.h"
#include "desktop/assets.h"
#include "platform/runtime_identity.h"
#include "storage/paths.h"

namespace tovu::desktop {

json::Value identity() {
  json::Value document = platform::runtime_identity("client");
  document["identifier"] = kIdentifier;
  document["frontend_embedded"] = find_asset("index.html") != nullptr;
  return document;
}

int entry(std::span<const std::string> args, int (*run)()) {
  // The flag must be a whole argument, at any position; when found, the process ends without
  // calling run.
  if (std::ranges::find(args, "--runtime-role") != args.end()) {
    const std::string line = json::write_compact(identity()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  }
  return run();
}

Result<std::filesystem::path> service_data_dir(const std::function<const char*(const char*)>& getenv) {
  std::string chosen;
  if (const char* given = getenv("TOVU_SERVICE_DATA_DIR")) {
    chosen = given;
  } else {
    auto home = storage::paths::mac_data_dir();
    if (!home) return fail(std::move(home.error()));
    chosen = home->string();
  }
  // A variable set to empty skips the fallback and fails here. The empty test comes first because
  // front() on an empty string is undefined.
  if (chosen.empty() || chosen.front() != '/') return fail("Service connection path must be absolute");
  return std::filesystem::path(chosen);
}

}  // namespace tovu::desktop
