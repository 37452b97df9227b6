// The package the build makes (the tovu-package target, build/TOVU.app) and
// further packages made by its program with the same inputs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "base/process/process.h"
#include "TovuNative/vision_module.h"
#include "base/uuid.h"
#include "platform/face/face_data.h"
#include "platform/face/verify.h"
#include "platform/package/layout.h"
#include "platform/package/package.h"
#include "platform/package/seal.h"
#include "platform/runtime_identity.h"
#include "support/face_camera.h"
#include "support/face_models.h"
#include "support/package_fixture.h"

namespace tovu::platform::package {
namespace {

namespace fs = std::filesystem;

fs::path built() { return fs::path(TOVU_TEST_BINARY_DIR) / "TOVU.app"; }
// The package the same rule lays out with the tests' face models.
fs::path built_with_faces() { return fs::path(TOVU_TEST_BINARY_DIR) / "faces/TOVU.app"; }

// Runs the package program as the target does, with `team`.
int make_package(const fs::path& app, const std::string& team = TOVU_TEST_SIGNING_TEAM) {
  const std::string bin = TOVU_TEST_BINARY_DIR;
  process::Command command{.program = bin + "/tovu-make-package",
                           .arguments = {app.string(), "--team", team, "--service", bin + "/tovu-service", "--cli",
                                         bin + "/tovu", "--vision", native::vision::module_path().string(),
                                         "--client", bin + "/TOVUClient", "--client-resources",
                                         std::string(TOVU_TEST_SOURCE_DIR) + "/TovuNative/resources",
                                         "--code-alert-mark",
                                         std::string(TOVU_TEST_SOURCE_DIR) + "/TovuNative/resources/code-alert-mark.png"}};
  auto outcome = process::run(command, std::chrono::seconds(60));
  if (!outcome || !outcome->exit.code) return -1;
  return *outcome->exit.code;
}

Manifest manifest_of(const fs::path& app) {
  auto manifest = Manifest::decode(testing::read_file(app / kManifestPath));
  EXPECT_TRUE(manifest.has_value());
  return manifest ? *manifest : Manifest{};
}

TEST(PackageBuild, TheBuiltPackageIsASealedReleaseOfTheConfiguredTeam) {
  // A production inspection: no development build, a seal naming a team.
  auto manifest = inspect(built(), false);
  ASSERT_TRUE(manifest.has_value()) << manifest.error().message;
  EXPECT_EQ(manifest->version, kPackageVersion);
  EXPECT_FALSE(manifest->development);
  EXPECT_EQ(manifest->supported_database_schemas, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(uuid::parse_hyphenated(manifest->build_id).has_value()) << manifest->build_id;
  EXPECT_EQ(manifest_of(built()), *manifest);
  auto id = identity(built());
  ASSERT_TRUE(id.has_value()) << id.error().message;
  EXPECT_EQ(id->team_id, TOVU_TEST_SIGNING_TEAM);
  EXPECT_EQ(id->code_hash, read_seal(built())->code_hash);
  EXPECT_EQ(read_seal(built() / kClientPath)->team_id, TOVU_TEST_SIGNING_TEAM);
}

TEST(PackageBuild, TheLayoutHoldsTheNamedEntriesAndNothingElse) {
  const std::string client = std::string(kClientPath) + "/";
  const std::set<std::string> expected = {
      "Contents/Info.plist",
      std::string(kServicePath),
      std::string(kCliPath),
      std::string(kVisionPath),
      std::string(kManifestPath),
      "Contents/Resources/code-alert-mark.png",
      client + "Contents/Info.plist",
      client + "Contents/MacOS/TOVUClient",
      client + "Contents/Resources/code-alert-mark.png",
      client + "Contents/Resources/tovu-icon.png",
      client + "Contents/_CodeSignature/seal.json",
  };
  auto seal = read_seal(built());
  ASSERT_TRUE(seal.has_value());
  std::set<std::string> sealed;
  for (const auto& [path, hash] : seal->files) sealed.insert(path);
  EXPECT_EQ(sealed, expected);
  for (const char* folder : {"Contents/Resources/models", "Contents/Resources/native"})
    EXPECT_TRUE(fs::is_directory(built() / folder)) << folder;

  // The programs and the vision module are the build's own, executable.
  const fs::path bin = TOVU_TEST_BINARY_DIR;
  for (const auto& [inside, program] : std::vector<std::pair<std::string, fs::path>>{
           {std::string(kServicePath), bin / "tovu-service"},
           {std::string(kCliPath), bin / "tovu"},
           {std::string(kVisionPath), native::vision::module_path()},
           {client + "Contents/MacOS/TOVUClient", bin / "TOVUClient"}}) {
    EXPECT_EQ(testing::read_file(built() / inside), testing::read_file(program)) << inside;
    struct stat info {};
    ASSERT_EQ(::stat((built() / inside).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << inside;
  }
  // The code panel's mark, which the service reads from its own Resources.
  EXPECT_EQ(testing::read_file(built() / "Contents/Resources/code-alert-mark.png"),
            testing::read_file(fs::path(TOVU_TEST_SOURCE_DIR) / "TovuNative/resources/code-alert-mark.png"));
  EXPECT_EQ(testing::read_file(built() / "Contents/Info.plist"), info_plist(kIdentifier, "tovu-service"));
  EXPECT_EQ(testing::read_file(built() / client / "Contents/Info.plist"),
            info_plist(kClientIdentifier, kClientExecutable));
}

TEST(PackageBuild, FaceModelsGivenToTheBuildAreSealedUnderTheirNamesAndEnrolTheOwner) {
  auto manifest = inspect(built_with_faces(), false);
  ASSERT_TRUE(manifest.has_value()) << manifest.error().message;
  // The two models beside everything the package without them holds.
  auto with_faces = read_seal(built_with_faces());
  auto without = read_seal(built());
  ASSERT_TRUE(with_faces && without);
  std::set<std::string> added;
  for (const auto& [path, hash] : with_faces->files)
    if (!without->files.contains(path)) added.insert(path);
  const fs::path models = built_with_faces() / kResourcesPath / "models";
  const std::string inside = std::string(kResourcesPath) + "/models/";
  EXPECT_EQ(added, (std::set<std::string>{inside + std::string(face::kDetectorModel),
                                           inside + std::string(face::kRecognizerModel)}));
  const fs::path made = fs::path(TOVU_TEST_BINARY_DIR) / "tests/face-models";
  EXPECT_EQ(testing::read_file(models / face::kDetectorModel), testing::read_file(made / "detector.onnx"));
  EXPECT_EQ(testing::read_file(models / face::kRecognizerModel), testing::read_file(made / "recognizer.onnx"));

  // The face check reads them from the package's resources: the owner is
  // enrolled, then recognised.
  testing::reset_identity();
  testing::FaceCamera camera;
  const std::vector<std::vector<std::uint8_t>> burst(8, testing::face_frame(testing::kOneFace, testing::kOwner));
  for (const char* action : {"enroll", "verify"}) {
    auto fed = camera.feed(burst, testing::kFaceFrameWidth, testing::kFaceFrameHeight);
    auto outcome = std::async(std::launch::async, [&] {
                     return face::verify_identity(action, built_with_faces() / kResourcesPath, "cam-1");
                   }).get();
    ASSERT_TRUE(fed.get()) << action;
    ASSERT_TRUE(outcome.has_value()) << action << ": " << outcome.error().message;
    EXPECT_EQ(outcome->outcome, std::string(action) == "enroll" ? "enrolled" : "owner") << outcome->detail.value_or("");
  }
  EXPECT_TRUE(inspect(built_with_faces(), false).has_value());
}

TEST(PackageBuild, EachPackageMadeGetsItsOwnBuildId) {
  testing::ShortTempDir dir;
  const fs::path app = dir.path() / "TOVU.app";
  ASSERT_EQ(make_package(app), 0);
  const std::string first = manifest_of(app).build_id;
  ASSERT_TRUE(inspect(app, false).has_value());
  EXPECT_NE(first, manifest_of(built()).build_id);
  EXPECT_NE(identity(app)->code_hash, identity(built())->code_hash);
  // Made again over the first: a new id, and nothing of the work left beside it.
  ASSERT_EQ(make_package(app), 0);
  auto again = inspect(app, false);
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_NE(again->build_id, first);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir.path()), fs::directory_iterator()),
            std::vector<fs::path>{app});
}

TEST(PackageBuild, ATeamOfAnotherFormIsRefusedAndNothingIsMade) {
  testing::ShortTempDir dir;
  const fs::path app = dir.path() / "TOVU.app";
  for (const std::string team : {"tovubuild1", "TOVU", "TOVUBUILD12", "TOVU-BUILD"}) {
    EXPECT_EQ(make_package(app, team), 1) << team;
    EXPECT_FALSE(fs::exists(app)) << team;
  }
}

}  // namespace
}  // namespace tovu::platform::package
