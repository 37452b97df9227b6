#include "platform/package/package.h"

#include <gtest/gtest.h>

#include "platform/package/seal.h"
#include "support/package_fixture.h"

namespace tovu::platform::package {
namespace {

using namespace std::chrono_literals;

class Package : public ::testing::Test {
 protected:
  Package() { testing::make_bundle(app()); }
  std::filesystem::path app() const { return dir_.path() / "TOVU.app"; }
  std::string inspected(bool development = true, Inspector inspector = {}) const {
    auto manifest = inspect(app(), development, inspector);
    return manifest ? "ok" : manifest.error().message;
  }
  testing::ShortTempDir dir_;
};

TEST_F(Package, ASealedBundlePassesAndGivesItsIdentity) {
  EXPECT_EQ(inspected(), "ok");
  auto id = identity(app());
  ASSERT_TRUE(id.has_value()) << id.error().message;
  EXPECT_EQ(id->team_id, std::nullopt);
  EXPECT_EQ(id->code_hash, read_seal(app())->code_hash);
  EXPECT_EQ(id->code_hash.size(), 64u);
}

TEST_F(Package, ChangedExtraOrMissingFilesBreakTheSeal) {
  const std::string invalid = "Package signature or sealed resources are invalid";
  testing::write_file(app() / kCliPath, "changed");
  EXPECT_EQ(inspected(), invalid);
  testing::write_file(app() / kCliPath, "cli");
  EXPECT_EQ(inspected(), "ok");
  testing::write_file(app() / "Contents/Resources/models/extra.bin", "x");
  EXPECT_EQ(inspected(), invalid);
  std::filesystem::remove(app() / "Contents/Resources/models/extra.bin");
  std::filesystem::remove(app() / "Contents/Helpers/TOVUClient.app/Contents/_CodeSignature/seal.json");
  EXPECT_EQ(inspected(), invalid);
}

TEST_F(Package, AProductionInspectionNeedsAProductionBuildAndATeam) {
  EXPECT_EQ(inspected(false), "Development packages cannot be installed as a production release");
  auto manifest = testing::fixture_manifest();
  manifest.development = false;
  testing::write_file(app() / kManifestPath, manifest.write_json());
  ASSERT_TRUE(write_seal(app(), kIdentifier, std::nullopt));
  // The seal names no team: the anchor requirement of a release fails.
  EXPECT_EQ(inspected(false), "Package signature or sealed resources are invalid");
  ASSERT_TRUE(write_seal(app() / kClientPath, kClientIdentifier, std::string("ABCDE12345")));
  ASSERT_TRUE(write_seal(app(), kIdentifier, std::string("ABCDE12345")));
  EXPECT_EQ(inspected(false), "ok");
  EXPECT_EQ(identity(app())->team_id, "ABCDE12345");
}

TEST_F(Package, AVerifierThatHangsIsKilledAtTheDeadline) {
  const auto hang = dir_.path() / "hang";
  testing::write_file(hang, "#!/bin/sh\nexec sleep 30\n");
  ::chmod(hang.c_str(), 0755);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(inspected(true, Inspector{hang, 200ms}), "Package signature verification timed out");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(inspected(true, Inspector{dir_.path() / "missing", 200ms}), "Cannot verify package signature");
}

TEST_F(Package, PathsLayoutAndMetadataChecks) {
  const auto link = dir_.path() / "Link.app";
  std::filesystem::create_directory_symlink(app(), link);
  EXPECT_EQ(inspect(link, true).error().message, "Package paths must be canonical absolute paths");
  EXPECT_EQ(inspect(dir_.path() / "TOVU.app/Contents/../../TOVU.app", true).error().message,
            "Package paths must be canonical absolute paths");
  EXPECT_EQ(inspect(dir_.path() / "Missing.app", true).error().message, "Package path is missing");
  EXPECT_EQ(check_path(app() / kCliPath, true).error().message, "Package file type is invalid");

  testing::write_file(app() / "Contents/Info.plist", testing::info_plist(kIdentifier, "tovu"));
  EXPECT_EQ(inspected(), "Invalid package executable name");
  testing::write_file(app() / "Contents/Info.plist", testing::info_plist("com.other", "tovu-service"));
  EXPECT_EQ(inspected(), "Package bundle identifier does not match its contract");
  testing::write_file(app() / "Contents/Info.plist", "not a plist");
  EXPECT_EQ(inspected(), "Cannot decode package metadata");

  const auto other = dir_.path() / "TOVU";
  std::filesystem::create_directory(other);
  EXPECT_EQ(inspect(other, true).error().message, "Expected a Service app bundle");
}

TEST_F(Package, IdentityOfABundleWithoutSeal) {
  EXPECT_EQ(identity(dir_.path()).error().message, "Signing metadata unavailable");
}

}  // namespace
}  // namespace tovu::platform::package
