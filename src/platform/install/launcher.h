// The installed application's place in the desktop's application list: a
// desktop entry named after the package's bundle id under
// ~/.local/share/applications that runs the package's launcher (tovu-service
// without arguments: it starts the installed service under its supervisor
// when none runs, then opens the GUI client, whose second start shows the
// window of the one that runs), and the package's icon under
// ~/.local/share/icons/hicolor. One fixed file each, so an upgrade, a
// rollback or a repeated cutover leaves exactly one entry, naming the
// application that was installed last.
//
//   if (auto done = platform::install::publish_launcher(binding); !done) ...
#ifndef TOVU_PLATFORM_INSTALL_LAUNCHER_H_
#define TOVU_PLATFORM_INSTALL_LAUNCHER_H_

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/deployment/binding.h"

namespace tovu::platform::install {

inline constexpr std::string_view kLauncherFolder = ".local/share/applications";
inline constexpr std::string_view kIconFolder = ".local/share/icons/hicolor/128x128/apps";
// The package's icon, inside the GUI client's resources.
inline constexpr std::string_view kPackageIcon = "tovu-icon.png";
inline constexpr std::string_view kCannotPublishLauncher = "Cannot publish the application's desktop entry";

// The entry's file and the icon's, in the binding's login home.
std::filesystem::path launcher_path(const std::filesystem::path& home);
std::filesystem::path launcher_icon_path(const std::filesystem::path& home);

// The entry for the binding: the launcher of its application, and, for a
// development installation, the home it was installed for.
std::string launcher_entry(const deployment::Binding& binding);

// Writes the entry and copies the package's icon (when the package has one).
Result<void> publish_launcher(const deployment::Binding& binding);

}  // namespace tovu::platform::install

#endif  // TOVU_PLATFORM_INSTALL_LAUNCHER_H_
