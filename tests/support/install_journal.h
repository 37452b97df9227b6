// Interrupted installations made by hand: sealed packages of the build's
// programs, and the journal the installer writes when it upgrades the
// installation of a data directory to another package, at any phase.
#ifndef TOVU_TESTS_SUPPORT_INSTALL_JOURNAL_H_
#define TOVU_TESTS_SUPPORT_INSTALL_JOURNAL_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/uuid.h"
#include "platform/deployment/deployment.h"
#include "platform/install/app_target.h"
#include "platform/install/journal.h"
#include "platform/package/manifest.h"
#include "platform/package/package.h"
#include "platform/package/seal.h"
#include "storage/private_files.h"
#include "support/package_fixture.h"

namespace tovu::testing {

// A sealed package at `app` holding the build's service and command-line
// programs; another build id gives another code hash.
inline std::filesystem::path program_package(const std::filesystem::path& app, const std::string& build_id,
                                             const std::optional<std::string>& team = std::nullopt) {
  make_bundle(app, program_path("tovu-service"), "/dev/null", team, program_path("tovu"));
  if (build_id != "build-1") {
    auto manifest = fixture_manifest();
    manifest.build_id = build_id;
    write_file(app / platform::package::kManifestPath, manifest.write_json());
    EXPECT_TRUE(platform::package::write_seal(app, platform::package::kIdentifier, team).has_value());
  }
  return app;
}

// The journal of an upgrade of the ready installation bound in `data_dir`
// to `package` (of build `build_id`), at `phase`: a fresh, empty staging
// directory beside the target and a fresh previous path. Nothing else is
// changed; write it with write_journal.
inline platform::install::Journal upgrade_journal(const std::filesystem::path& data_dir,
                                                  const std::filesystem::path& package, const std::string& build_id,
                                                  std::string_view phase) {
  namespace pi = platform::install;
  platform::install::Journal journal;
  auto bound = platform::deployment::read(data_dir);
  auto last = pi::read_journal(data_dir);
  auto next = platform::package::identity(package);
  EXPECT_TRUE(bound && *bound && last && *last && next);
  if (!bound || !*bound || !last || !*last || !next) return journal;
  const platform::deployment::Binding& old = **bound;
  auto old_identity = platform::package::identity(old.app);
  EXPECT_TRUE(old_identity.has_value());
  const std::filesystem::path parent = old.app.parent_path();
  const std::filesystem::path staging = parent / (".tovu-install-" + *uuid::generate_v4_hyphenated());
  EXPECT_TRUE(storage::private_files::directory(staging).has_value());
  journal.phase = std::string(phase);
  journal.source = package;
  journal.stage = staging / pi::kAppName;
  journal.previous = parent / ("TOVU.previous-" + *uuid::generate_v4_hyphenated() + ".app");
  journal.backup = (*last)->backup;
  journal.old_binding = old;
  if (old_identity) journal.old_identity = *old_identity;
  journal.new_binding = old;
  journal.new_binding.phase = "changing";
  journal.new_binding.build_id = build_id;
  journal.new_binding.team_id = next->team_id;
  journal.new_binding.code_hash = next->code_hash;
  return journal;
}

// Writes the journal into `data_dir` as it stands, whatever data
// directory it names.
inline void write_journal(const std::filesystem::path& data_dir, const platform::install::Journal& journal) {
  auto text = platform::install::encode(journal);
  ASSERT_TRUE(text.has_value()) << text.error().message;
  write_private(data_dir / platform::install::kJournalPath, *text);
}

inline void write_binding(const std::filesystem::path& data_dir, const platform::deployment::Binding& binding) {
  auto text = binding.encode();
  ASSERT_TRUE(text.has_value()) << text.error().message;
  write_private(data_dir / platform::deployment::kBindingPath, *text);
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_INSTALL_JOURNAL_H_
