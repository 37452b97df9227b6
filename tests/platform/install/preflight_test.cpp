/*
 * These tests run the checks made before an installation against small sealed packages in a
 * temporary directory. The fixture prepares one development and one release package, and each
 * request starts from a valid shape that a test then bends in one respect. A successful result
 * holds the lock on its target for as long as it lives, so the scopes around results decide
 * whether the next call can succeed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/install/driver.h"
#include "storage/paths.h"
#include "support/package_fixture.h"

namespace tovu::platform::install {
namespace {

namespace fs = std::filesystem;

// A fixture package with its manifest changed and sealed again.
void make_package(const fs::path& app, const std::optional<std::string>& team,
                  const std::function<void(package::Manifest&)>& change = {}) {
  testing::make_bundle(app, std::nullopt, "/dev/null", team);
  // Without a change the bundle stays exactly as the fixture sealed it.
  if (!change) return;
  package::Manifest manifest = testing::fixture_manifest();
  change(manifest);
  // The changed manifest must be on disk before the seal is written, so that the seal covers the
  // new bytes.
  testing::write_file(app / package::kManifestPath, manifest.write_json());
  // A fatal assertion leaves just this function; the calling test carries on with the package as
  // it is.
  ASSERT_TRUE(package::write_seal(app, package::kIdentifier, team).has_value());
}

class PreflightTest : public ::testing::Test {
 protected:
  // The paths all derive from dir_, which is already constructed when this body runs. The target
  // itself is not created, so a test starts with nothing installed.
  PreflightTest() {
    fs::create_directories(home());
    fs::create_directories(parent());
    make_package(dev(), std::nullopt);
    make_package(release(), "ABCDE12345", [](package::Manifest& m) { m.development = false; });
  }
  fs::path home() const { return dir_.path() / "home"; }
  fs::path parent() const { return dir_.path() / "Applications"; }
  fs::path target() const { return parent() / "TOVU.app"; }
  fs::path dev() const { return dir_.path() / "dev/TOVU.app"; }
  fs::path release() const { return dir_.path() / "release/TOVU.app"; }
  Request development() const {
    return Request{.home = home(), .data_dir = dir_.path() / "data", .package = dev(), .target = target(),
                   .development = true};
  }
  // Uses the real account's home and data directory, not temporary ones, because the production
  // policy compares against them. Workers and supervision stay at the defaults of Request, which
  // two table rows switch off. Each production row in the table expects a refusal.
  Request production() const {
    const fs::path account = *storage::paths::account_home();
    return Request{.home = account, .data_dir = account / ".tovu", .package = release(), .target = target()};
  }
  static std::string message(const Result<Preflight>& checked) { return checked ? "ok" : checked.error().message; }
  testing::ShortTempDir dir_;
};

TEST_F(PreflightTest, PlacementPolicy) {
  const fs::path account = *storage::paths::account_home();
  struct Case {
    const char* name;
    std::function<void(Request&)> change;
    bool production;
    std::string_view message;
  };
  // Each change runs just before its own check, so packages built inside a lambda do not exist for
  // the rows before it.
  const Case cases[] = {
      {"development", [](Request&) {}, false, ""},
      {"no workers", [](Request& r) { r.workers = false; }, true, kProductionPolicy},
      {"no supervisor", [](Request& r) { r.supervised = false; }, true, kProductionPolicy},
      {"no team", [&](Request& r) {
         make_package(dir_.path() / "teamless/TOVU.app", std::nullopt,
                      [](package::Manifest& m) { m.development = false; });
         r.package = dir_.path() / "teamless/TOVU.app";
       }, true, "Package signature or sealed resources are invalid"},  // a release is signed by a team
      {"home elsewhere", [&](Request& r) {
         // The data directory moves along with the home, so the pair still matches and the foreign
         // home is the one thing wrong.
         r.home = home();
         r.data_dir = home() / ".tovu";
       }, true, kProductionPolicy},
      {"another data directory", [&](Request& r) { r.data_dir = dir_.path() / "data"; }, true, kProductionPolicy},
      {"development in the account's .tovu", [&](Request& r) { r.data_dir = account / ".tovu"; }, false,
       kDevelopmentPolicy},
      {"development as the account", [&](Request& r) { r.home = account; }, false, kDevelopmentPolicy},
      {"schema 6 missing", [&](Request& r) {
         // The values 1 and 5 leave out schema 6, which the installation needs.
         make_package(dir_.path() / "old/TOVU.app", std::nullopt,
                      [](package::Manifest& m) { m.supported_database_schemas = {1, 5}; });
         r.package = dir_.path() / "old/TOVU.app";
       }, false, kSchemaUnsupported},
      {"package is the target", [&](Request& r) {
         make_package(target(), std::nullopt);
         r.package = target();
       }, false, kSamePackage},
  };
  for (const Case& c : cases) {
    // The last row puts a package at the target. Clearing it before each row keeps the rows
    // independent of their order.
    fs::remove_all(target());
    Request request = c.production ? production() : development();
    c.change(request);
    auto checked = preflight(request);
    EXPECT_EQ(checked ? "" : checked.error().message, c.message) << c.name;
  }
}

TEST_F(PreflightTest, TheApplicationAtTheTarget) {
  {
    // The result lives only in this block, so its lock is released before the next call on the
    // same target.
    auto empty = preflight(development());
    ASSERT_TRUE(empty.has_value()) << empty.error().message;
    EXPECT_FALSE(empty->old_identity.has_value());
  }
  // Here the result is a temporary that ends with the statement, which frees the lock for the
  // block below.
  EXPECT_EQ(message(preflight(development())), "ok");
  {
    // A second installer of the same target stops at the lock.
    auto held = preflight(development());
    EXPECT_EQ(message(preflight(development())), kLockHeld);
  }

  // The installed application has a team and the development package has none, which already
  // counts as different teams.
  make_package(target(), "ZYXWV98765");
  const std::string before = testing::read_file(target() / package::kManifestPath);
  EXPECT_EQ(message(preflight(development())), kTeamsDiffer);
  // The refusal must leave the installed manifest byte for byte as it was.
  EXPECT_EQ(testing::read_file(target() / package::kManifestPath), before);

  fs::remove_all(target());
  make_package(target(), std::nullopt);
  auto upgrade = preflight(development());
  ASSERT_TRUE(upgrade.has_value()) << upgrade.error().message;
  // An accepted upgrade carries the identity of the application being replaced, read from the
  // target and not from the new package.
  EXPECT_EQ(upgrade->old_identity->code_hash, package::identity(target())->code_hash);
}

}  // namespace
}  // namespace tovu::platform::install
