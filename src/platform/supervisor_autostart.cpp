// The login start of the supervisor on a Linux desktop: nothing loads
// ~/Library/LaunchAgents at login here, so the login item comes with an XDG
// autostart entry that starts our supervisor at graphical login; started so,
// the supervisor loads the RunAtLoad definitions of that folder.
#include <sys/stat.h>

#include <cerrno>

#include "platform/supervisor/client.h"
#include "platform/supervisor_managed.h"
#include "storage/private_files.h"

namespace tovu::platform::supervisor_managed {

std::string exec_argument(std::string_view argument) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  const bool quote = argument.find_first_of(kReserved) != std::string_view::npos;
  for (char c : argument) {
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    quoted += c;
  }
  if (quote) quoted = "\"" + quoted + "\"";
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += "\\\\";
    else if (c == '\n') value += "\\n";
    else if (c == '\t') value += "\\t";
    else value += c;
  }
  return value;
}

namespace {

// Whether the folder exists (made 0700 when missing and `create`); one that
// exists must be this user's own and not writable by all. A group may write
// there: a user's private group often can, and whoever writes there can
// start programs at this user's login anyway.
Result<bool> own_folder(const std::filesystem::path& path, bool create) {
  if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return fail("Cannot create login start folder");
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT && !create) return false;
    return fail("Cannot inspect login start folder");
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH) != 0)
    return fail("Unsafe login start folder");
  return true;
}

}  // namespace

std::string autostart_entry(const std::filesystem::path& supervisor) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=TOVU Supervisor\n"
         "Comment=Starts the TOVU service at login\n"
         "Exec=" +
         exec_argument(supervisor.native()) +
         " --login\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

Result<void> publish_autostart(const std::filesystem::path& home, bool enable) {
  const std::filesystem::path config = home / ".config";
  const std::filesystem::path folder = config / "autostart";
  const std::filesystem::path file = home / kAutostartPath;
  for (const auto& path : {config, folder}) {
    auto there = own_folder(path, enable);
    if (!there) return fail(there.error());
    if (!*there) return {};
  }
  auto current = storage::private_files::read(file, kAgentLimit);
  if (!current) return fail("Cannot read login start entry");
  if (!enable) {
    if (!*current) return {};
    if (!storage::private_files::remove(file, **current)) return fail("Cannot remove login start entry");
    return {};
  }
  const std::string entry = autostart_entry(supervisor::kSupervisorProgram);
  if (*current == entry) return {};
  if (!storage::private_files::write_atomic(file, entry, *current)) return fail("Cannot publish login start entry");
  return {};
}

}  // namespace tovu::platform::supervisor_managed
