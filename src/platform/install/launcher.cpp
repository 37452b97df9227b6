/*
 * Publishes the desktop entry and icon of an installed application from its binding alone.
 * `publish_launcher` prepares each folder with `own_folder`, then writes the text built by
 * `launcher_entry` and copies the icon out of the package. Both file names come from the package
 * identifier, which is also the entry's Icon value, so the three have to change together.
 */
#include "platform/install/launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "platform/package/manifest.h"
#include "platform/supervisor_managed.h"
#include "storage/private_files.h"

namespace tovu::platform::install {
namespace {

constexpr std::size_t kIconLimit = 1024 * 1024;

// Makes the folder (and its missing parents) and checks that it is this
// user's own, a real directory, and not writable by all.
Result<void> own_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // `create_directories` reports no error for a folder that already exists, so its state is
  // checked here. `lstat` does not follow a symbolic link, so a link to a directory is refused
  // too; write access for the group is accepted.
  struct stat info {};
  if (error || ::lstat(folder.c_str(), &info) != 0) return fail(std::string(kCannotPublishLauncher));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & S_IWOTH) != 0)
    return fail(std::string(kCannotPublishLauncher));
  return {};
}


}  // namespace

std::filesystem::path launcher_path(const std::filesystem::path& home) {
  return home / kLauncherFolder / (std::string(package::kIdentifier) + ".desktop");
}

std::filesystem::path launcher_icon_path(const std::filesystem::path& home) {
  return home / kIconFolder / (std::string(package::kIdentifier) + ".png");
}

std::string launcher_entry(const deployment::Binding& binding) {
  using supervisor_managed::exec_argument;
  const std::string launcher = (binding.app / package::kServicePath).native();
  std::string exec = exec_argument(launcher);
  // The launcher binds .tovu of HOME: a development installation's is the
  // fixture home it was installed for, not the account's.
  if (binding.development)
    exec = "/usr/bin/env " + exec_argument("HOME=" + binding.login_home.native()) + " " + exec;
  // TryExec names the launcher even when Exec starts with env: desktops use it to hide an entry
  // whose program is gone, and env would always be found.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=TOVU\n"
         "Comment=Starts TOVU and opens its window\n"
         "TryExec=" + exec_argument(launcher) + "\n"
         "Exec=" + exec + "\n"
         "Icon=" + std::string(package::kIdentifier) + "\n"
         "Terminal=false\n"
         "StartupNotify=false\n"
         "Categories=Utility;\n";
}

Result<void> publish_launcher(const deployment::Binding& binding) {
  const std::filesystem::path entry = launcher_path(binding.login_home);
  if (auto made = own_folder(entry.parent_path()); !made) return made;
  if (!storage::private_files::put(entry, launcher_entry(binding))) return fail(std::string(kCannotPublishLauncher));
  const std::filesystem::path source = binding.app / package::kClientPath / package::kResourcesPath / kPackageIcon;
  // The entry is already in place here, so a failure from now on leaves it published. A package
  // without an icon is a success, and an icon placed earlier stays.
  auto icon = storage::private_files::read(source, kIconLimit);
  if (!icon) return fail(std::string(kCannotPublishLauncher));
  if (!*icon) return {};
  const std::filesystem::path placed = launcher_icon_path(binding.login_home);
  if (auto made = own_folder(placed.parent_path()); !made) return made;
  if (!storage::private_files::put(placed, **icon)) return fail(std::string(kCannotPublishLauncher));
  return {};
}

}  // namespace tovu::platform::install
