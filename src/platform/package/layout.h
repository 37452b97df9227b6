// How a package bundle is laid out: the Info.plists of the service and its
// nested GUI client, the executables, the manifest and the resource folders,
// sealed nested bundle first. The package build (tovu-make-package) and the
// tests' fixture packages both lay bundles out through lay_out.
#ifndef TOVU_PLATFORM_PACKAGE_LAYOUT_H_
#define TOVU_PLATFORM_PACKAGE_LAYOUT_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/package/manifest.h"

namespace tovu::platform::package {

inline constexpr std::string_view kClientExecutable = "TOVUClient";

// One file of the bundle: `bytes`, or the existing `file`, copied (or,
// with `link`, hard-linked). An executable ends with mode 0755.
struct Source {
  std::string bytes;
  std::optional<std::filesystem::path> file;
  bool link = false;
  bool executable = true;
};

struct Layout {
  Manifest manifest;
  std::optional<std::string> team_id;
  Source service;
  Source cli;
  Source client;  // the GUI client's executable
  // The service's vision module; a package made by the build has one.
  std::optional<Source> vision;
  // Folders whose files are copied into the GUI client's Contents/Resources
  // and into the package's Resources/models and Resources/native (which
  // exist, empty, when none is given).
  std::optional<std::filesystem::path> client_resources;
  std::optional<std::filesystem::path> models;
  std::optional<std::filesystem::path> native;
  // The verification-code panel's mark, placed as kCodeAlertMark in the
  // package's Resources: the service draws the panel and reads it there.
  std::optional<Source> code_alert_mark;
};

inline constexpr std::string_view kCodeAlertMark = "code-alert-mark.png";

// The XML Info.plist of a bundle.
std::string info_plist(std::string_view identifier, std::string_view executable);

// The manifest of a package the build makes: a release, its build id and
// version, database schemas 1 to kNewestDatabaseSchema.
Manifest release_manifest(std::string build_id, std::string version);

// Lays the bundle out at `app` (its files are written over) and seals it,
// the GUI client first, naming `layout.team_id`.
Result<void> lay_out(const std::filesystem::path& app, const Layout& layout);

}  // namespace tovu::platform::package

#endif  // TOVU_PLATFORM_PACKAGE_LAYOUT_H_
