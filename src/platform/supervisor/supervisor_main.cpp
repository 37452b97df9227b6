// tovu-supervisor [--login]: the per-user supervisor. Started with --login
// (by the desktop session's autostart entry) it first loads the definitions
// of ~/Library/LaunchAgents whose RunAtLoad is true.
#include <string_view>

#include "platform/supervisor/protocol.h"
#include "platform/supervisor/supervisor.h"
#include "storage/paths.h"

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> login_agents;
  if (argc == 2 && std::string_view(argv[1]) == "--login") {
    auto home = tovu::storage::paths::home_dir();
    if (!home) return 1;
    login_agents = *home / "Library/LaunchAgents";
  } else if (argc != 1) {
    return 64;
  }
  auto dir = tovu::platform::supervisor::state_dir();
  if (!dir) return 1;
  return tovu::platform::supervisor::serve(*dir, login_agents);
}
