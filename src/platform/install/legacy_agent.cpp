/*
 * Reads the old login item from the home and accepts it only when its content equals the one
 * registration expected for `app`. `legacy_agent` looks at the file itself and hands its bytes to
 * `check_legacy_registration`, which needs no file and so also serves for bytes kept in a journal.
 */
#include "platform/install/legacy_agent.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/json/value.h"
#include "base/text/utf8.h"
#include "platform/package/package.h"
#include "platform/plist.h"
#include "storage/private_files.h"

namespace tovu::platform::install {

Result<std::optional<LegacyAgent>> legacy_agent(const std::filesystem::path& home,
                                                const std::filesystem::path& app) {
  const std::filesystem::path path = home / kLegacyAgentPath;
  auto bytes = storage::private_files::read(path, kLegacyAgentLimit);
  if (!bytes) return fail(bytes.error());
  if (!*bytes) return std::optional<LegacyAgent>();
  if (auto checked = package::check_path(path, false); !checked) return fail(checked.error());
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return fail(std::string(kCannotInspectLegacyAgent));
  // A second hard link would keep the content reachable under another name, so exactly one link is
  // required, and this user as owner.
  if (info.st_nlink != 1 || info.st_uid != ::geteuid()) return fail(std::string(kUnsafeLegacyAgent));
  if (auto checked = check_legacy_registration(**bytes, app); !checked) return fail(checked.error());
  return std::optional<LegacyAgent>(LegacyAgent{path, std::move(**bytes)});
}

Result<void> check_legacy_registration(std::string_view bytes, const std::filesystem::path& app) {
  auto list = plist::parse(bytes);
  if (!list || !list->is_object()) return fail(std::string(kLegacyAgentNeedsReview));
  const std::string program = text::to_valid_utf8((app / "Contents/MacOS/tovu-desktop").native());
  json::Object known;
  known.emplace("Label", json::Value("TOVU"));
  known.emplace("ProgramArguments", json::Value(json::Array{json::Value(program)}));
  known.emplace("RunAtLoad", json::Value(true));
  // The whole object is compared, so an additional key such as KeepAlive, a second program
  // argument or another application's path is refused.
  if (!(*list == json::Value(std::move(known)))) return fail(std::string(kLegacyAgentDiffers));
  return {};
}

}  // namespace tovu::platform::install
