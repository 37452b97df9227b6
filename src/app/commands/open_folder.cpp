// Opening a folder with the desktop's file manager: xdg-open, started
// detached with the path as its only argument, never waited for.
#include "app/commands/commands.h"
#include "platform/launch/launch.h"

namespace tovu::app::commands {

Result<void> open_folder(const std::filesystem::path& path, const std::filesystem::path& opener) {
  const std::string args[] = {path.string()};
  if (!platform::launch::spawn_detached(opener, args, platform::launch::clean_environment())) {
    return fail(std::string(kCannotOpenFolder));
  }
  return {};
}

}  // namespace tovu::app::commands
