#include "desktop/shell.h"

#include <algorithm>
#include <cstdio>

#include "base/json/write.h"
#include "desktop/assets.h"
#include "platform/runtime_identity.h"

namespace tovu::desktop {

json::Value identity() {
  json::Value document = platform::runtime_identity("client");
  document["identifier"] = kIdentifier;
  document["frontend_embedded"] = find_asset("index.html") != nullptr;
  return document;
}

int entry(std::span<const std::string> args) {
  if (std::ranges::find(args, "--runtime-role") != args.end()) {
    const std::string line = json::write_compact(identity()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  }
  // The window shell is not part of this build yet.
  std::fputs("TOVU GUI is not available in this build\n", stderr);
  return 1;
}

}  // namespace tovu::desktop
