// A package bundle of the service as the package build lays it out, with
// its seal, and the installation files of a data directory bound to it.
#ifndef TOVU_TESTS_SUPPORT_PACKAGE_FIXTURE_H_
#define TOVU_TESTS_SUPPORT_PACKAGE_FIXTURE_H_

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/deployment/binding.h"
#include "platform/package/layout.h"
#include "platform/package/manifest.h"
#include "platform/package/seal.h"
#include "storage/recovery/receipt.h"
#include "support/service_process.h"

namespace tovu::testing {

// Builds on disk a bundle and the data directory files that name it. make_bundle lays out the
// bundle from fixture_manifest; bind reads the seal at the same `app` and copies its team id and
// code hash into the binding, so make_bundle has to run first. A failed step is reported as a
// gtest expectation, which lets the test go on.
inline std::string info_plist(std::string_view identifier, std::string_view executable) {
  return platform::package::info_plist(identifier, executable);
}

// The build id, version and development flag appear again as literals in bind. Changing them here
// alone leaves a binding that describes another build than the bundle it points to.
inline platform::package::Manifest fixture_manifest() {
  namespace package = platform::package;
  return package::Manifest{.schema = 1,
                           .layout = std::string(package::kLayout),
                           .contract = 1,
                           .installation_contract = 1,
                           .identifier = std::string(package::kIdentifier),
                           .client_identifier = std::string(package::kClientIdentifier),
                           .build_id = "build-1",
                           .version = "0.1.0-beta.4",
                           .development = true,
                           .service = std::string(package::kServicePath),
                           .cli = std::string(package::kCliPath),
                           .client = std::string(package::kClientPath),
                           .resources = std::string(package::kResourcesPath),
                           .supported_database_schemas = {1, 6}};
}

// Lays out the bundle at `app` as the package build does, with the fixture
// manifest; the service executable is a hard link to `service` (or a small
// text file) and the GUI a shell script that records its environment in
// `gui_record`.
inline void make_bundle(const std::filesystem::path& app, const std::optional<std::filesystem::path>& service = {},
                        const std::filesystem::path& gui_record = "/dev/null",
                        const std::optional<std::string>& team = std::nullopt,
                        const std::optional<std::filesystem::path>& cli = std::nullopt) {
  namespace package = platform::package;
  package::Layout layout;
  layout.manifest = fixture_manifest();
  layout.team_id = team;
  // A hard link shares its inode with the original, so a test that writes into the bundled service
  // in place also changes the file given as `service`.
  if (service) layout.service = {.bytes = "", .file = *service, .link = true, .executable = true};
  else layout.service = {.bytes = "service", .file = std::nullopt, .link = false, .executable = true};
  if (cli) layout.cli = {.bytes = "", .file = *cli, .link = true, .executable = false};
  else layout.cli = {.bytes = "cli", .file = std::nullopt, .link = false, .executable = false};
  // The environment goes to a .tmp name first and is then renamed, so a test that polls for the
  // record sees no file or a complete one. The path stands between single quotes in the script and
  // must not contain one itself.
  layout.client.bytes = "#!/bin/sh\nenv > '" + gui_record.string() + ".tmp' && mv '" + gui_record.string() +
                        ".tmp' '" + gui_record.string() + "'\n";
  auto laid = package::lay_out(app, layout);
  // The streamed part is evaluated only when the expectation fails, so error() is not read on a
  // successful result.
  EXPECT_TRUE(laid.has_value()) << laid.error().message;
}

// The mode is set after writing, so it ends as 0600 whatever umask applied when the file was
// created.
inline void write_private(const std::filesystem::path& path, const std::string& bytes) {
  write_file(path, bytes);
  ::chmod(path.c_str(), 0600);
}

// A development binding of `data_dir` to `app`, its receipt, and a login
// home under `root`.
inline platform::deployment::Binding bind(const std::filesystem::path& root, const std::filesystem::path& data_dir,
                                          const std::filesystem::path& app, bool supervised, bool workers) {
  // A missing seal fails the test but does not return: the binding is then written without a team
  // id and with an empty code hash.
  auto seal = platform::package::read_seal(app);
  EXPECT_TRUE(seal.has_value());
  std::filesystem::create_directories(root / "home");
  // This creates data_dir as well when it is absent. Both directories are set to 0700 afterwards
  // because new directories get their mode from the umask.
  std::filesystem::create_directories(data_dir / "control");
  ::chmod(data_dir.c_str(), 0700);
  ::chmod((data_dir / "control").c_str(), 0700);
  // The two ids are constants, so data directories bound in the same test share them.
  platform::deployment::Binding binding{.schema = 1,
                                        .installation_id = "0b6d43f6-7f1d-4f6a-9d0e-1f2a3b4c5d6e",
                                        .phase = "ready",
                                        .data_dir = data_dir,
                                        .app = app,
                                        .login_home = root / "home",
                                        .database_id = "7a1c2e3d-4b5f-4a6b-8c7d-9e0f1a2b3c4d",
                                        .build_id = "build-1",
                                        .version = "0.1.0-beta.4",
                                        .team_id = seal ? seal->team_id : std::nullopt,
                                        .code_hash = seal ? seal->code_hash : "",
                                        .development = true,
                                        .supervised = supervised,
                                        .workers = workers};
  write_private(data_dir / platform::deployment::kBindingPath, *binding.encode());
  // The receipt takes its database id from the binding and has the same phase, so the two files
  // agree. The backup path is only named; nothing here creates it.
  storage::recovery::Receipt receipt;
  receipt.phase = "ready";
  receipt.database_id = binding.database_id;
  receipt.backup = root / "backup";
  write_private(data_dir / storage::recovery::kReceiptPath, *receipt.encode());
  return binding;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_PACKAGE_FIXTURE_H_
