// tovu-supervisor [--login]: the per-user supervisor. Started with --login
// (by the desktop session's autostart entry) it first loads the definitions
// of ~/Library/LaunchAgents whose RunAtLoad is true; when a supervisor
// already serves, it hands them to that one (bootstrap) and ends.
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/supervisor/client.h"
#include "platform/supervisor/protocol.h"
#include "platform/supervisor/supervisor.h"
#include "storage/paths.h"

namespace supervisor = tovu::platform::supervisor;

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> login_agents;
  if (argc == 2 && std::string_view(argv[1]) == "--login") {
    auto home = tovu::storage::paths::home_dir();
    if (!home) return 1;
    login_agents = *home / "Library/LaunchAgents";
  } else if (argc != 1) {
    return 64;
  }
  auto dir = supervisor::state_dir();
  if (!dir) return 1;
  const int status = supervisor::serve(*dir, login_agents);
  if (status != 2 || !login_agents) return status;
  // Another supervisor serves (started on demand before this login, or
  // kept by an earlier one): it loads them; a job it has loaded stays as it is.
  const std::string domain = "gui/" + std::to_string(::geteuid());
  for (const auto& [file, definition] : supervisor::login_definitions(*login_agents)) {
    auto reply = supervisor::request({"bootstrap", domain, file.string()});
    if (!reply) return 1;
  }
  return 0;
}
