#include <sys/stat.h>

#include "platform/package/package.h"

namespace tovu::platform::package {

Result<std::optional<std::string>> predecessor(const std::filesystem::path& app, bool development,
                                               const Inspector& inspector) {
  struct stat info {};
  if (::stat((app / kManifestPath).c_str(), &info) == 0) {
    if (auto manifest = inspect(app, development, inspector); !manifest) return fail(manifest.error());
  } else {
    auto executable = read_bundle_metadata(app, kIdentifier, "tovu-desktop");
    if (!executable) return fail(executable.error());
    if (auto verified = verify_signature(app, kIdentifier, development, inspector); !verified)
      return fail(verified.error());
  }
  auto signer = identity(app);
  if (!signer) return fail(signer.error());
  return signer->team_id;
}

}  // namespace tovu::platform::package
