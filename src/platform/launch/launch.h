// How the service of one data directory is started, and the GUI opened.
//
// `arguments` is the service's command line of a LaunchSpec (also the
// launch agent's); `clean_environment` is the reduced environment every
// process the service launches gets (no TOVU_ variable passes); `read_spec`
// reads back control/launch.json for a client that starts the same service
// again; `open_gui` starts the GUI executable of the spec's bundle, detached,
// with the data directory as TOVU_SERVICE_DATA_DIR.
#ifndef TOVU_PLATFORM_LAUNCH_LAUNCH_H_
#define TOVU_PLATFORM_LAUNCH_LAUNCH_H_

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/process/process.h"
#include "platform/launch/launch_spec.h"

namespace tovu::platform::launch {

inline constexpr std::string_view kLaunchPathsNotAbsolute = "Launch paths must be absolute";
inline constexpr std::string_view kGuiNotPlatformClient = "GUI must be an explicitly configured platform client";
inline constexpr std::string_view kExecutableUnavailable = "Executable location unavailable";
inline constexpr std::string_view kExecutableDirectoryUnavailable = "Executable directory unavailable";
inline constexpr std::string_view kCannotResolveDataDir = "Cannot resolve data directory";
inline constexpr std::string_view kMetadataOtherDirectory = "Launch metadata does not match this data directory";
inline constexpr std::string_view kInstalledMetadataChanged =
    "Installed launch metadata changed; reconcile before starting";
inline constexpr std::string_view kSessionBlocked = "The user session is locked or inactive";
inline constexpr std::string_view kGuiNotConfigured = "GUI app path is not configured";
inline constexpr std::string_view kGuiMetadataUnavailable = "GUI bundle metadata unavailable";
inline constexpr std::string_view kGuiIdentifierUnavailable = "GUI bundle identifier unavailable";
inline constexpr std::string_view kRefusingLegacyExecutor = "Refusing to open the legacy executor as a GUI client";
inline constexpr std::string_view kCannotOpenGui = "Cannot open GUI client";
inline constexpr std::string_view kGuiCouldNotOpen = "GUI client could not be opened";

// The variables a launched process gets from this one, when set, in order.
inline constexpr std::string_view kPassedVariables[] = {
    "HOME",       "USER",      "LOGNAME",         "PATH",         "SHELL",
    "TMPDIR",     "LANG",      "LC_ALL",          "LC_CTYPE",     "LC_MESSAGES",
    "LC_TIME",    "LC_NUMERIC", "__CF_USER_TEXT_ENCODING", "SystemRoot", "WINDIR",
    "USERPROFILE", "APPDATA",  "LOCALAPPDATA",    "COMSPEC",      "TEMP",
    "TMP",        "DISPLAY",   "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
    "XAUTHORITY"};

// --data-dir D --resources R --background [--gui-app G].
std::vector<std::string> arguments(const LaunchSpec& spec);

// Replaces the command's environment with the passed variables.
void clean_environment(process::Command& command);
process::Environment clean_environment();

// tovu-service beside the running executable.
Result<std::filesystem::path> sibling_service();

// The running executable (/proc/self/exe).
Result<std::filesystem::path> current_executable();

// The spec recorded in control/launch.json of the data directory, checked
// against the directory and, when installed, against its binding.
Result<LaunchSpec> read_spec(const std::filesystem::path& data_dir);

// Where the GUI is started from and how long opening may take; the
// defaults are the system's.
struct GuiOpener {
  // null: logind's answer, asked on a connection of its own (a program
  // without the native bridge); the service passes the bridge's watched one.
  bool (*session_blocked)() = nullptr;
};

Result<void> open_gui(const LaunchSpec& spec, const GuiOpener& opener = {});

// Starts `program` with `args` detached (a session of its own, reparented
// away from this process, standard streams on /dev/null) and answers
// whether exec succeeded; it never waits for the program.
bool spawn_detached(const std::filesystem::path& program, std::span<const std::string> args,
                    const process::Environment& environment);

// A plain last component other than ".." whose text after its last "." is
// "app" with something before that dot.
bool is_app_bundle_name(const std::filesystem::path& path);

}  // namespace tovu::platform::launch

#endif  // TOVU_PLATFORM_LAUNCH_LAUNCH_H_
