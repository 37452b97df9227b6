/*
 * Checks what stands between a binding file on disk and a service allowed to start. The fixture
 * builds a bundle in a temporary directory and binds a data directory to it, then each test
 * damages one thing and looks at the message. Reading checks the file's privacy and the binding's
 * contents; loading adds the phase, the recovery receipt and the package itself. A test that goes
 * on to a later check has to repair the earlier one first.
 */
#include "platform/deployment/deployment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/package_fixture.h"

namespace tovu::platform::deployment {
namespace {

class Deployment : public ::testing::Test {
 protected:
  // The bundle has to exist before it is bound, because the binding describes that package.
  Deployment() {
    testing::make_bundle(app());
    binding_ = testing::bind(dir_.path(), data(), app(), false, true);
  }
  std::filesystem::path app() const { return dir_.path() / "TOVU.app"; }
  std::filesystem::path data() const { return dir_.path() / "d"; }
  std::filesystem::path file() const { return data() / kBindingPath; }
  // Writes the encoded text straight to the file, so a binding that store would refuse can still
  // be put in front of read. The binding must be encodable, since the result is dereferenced
  // unchecked.
  void rewrite(const Binding& binding) { testing::write_private(file(), *binding.encode()); }
  std::string loaded() const {
    auto binding = load(data());
    return binding ? "ok" : binding.error().message;
  }
  // Keeps three answers apart: an error, a valid binding, and no file at all, which read reports
  // as success with an empty value.
  std::string read_text() const {
    auto binding = read(data());
    if (!binding) return binding.error().message;
    return *binding ? "binding" : "none";
  }
  testing::ShortTempDir dir_;
  Binding binding_;
};

TEST_F(Deployment, ABoundDevelopmentInstallationLoads) {
  EXPECT_EQ(loaded(), "ok");
  const auto spec = binding_.spec();
  EXPECT_EQ(spec.service_binary, app() / "Contents/MacOS/tovu-service");
  EXPECT_EQ(spec.resources, app() / "Contents/Resources");
  EXPECT_EQ(spec.gui_app, app() / "Contents/Helpers/TOVUClient.app");
  EXPECT_TRUE(spec.installed);
}

TEST_F(Deployment, TheFileMustBeAPrivateSingleLinkOfTheUser) {
  ::chmod(file().c_str(), 0644);
  EXPECT_EQ(read_text(), kUnsafeBinding);
  ::chmod(file().c_str(), 0600);
  // A second name raises the link count to 2, which is refused although the mode is 0600 again;
  // removing it makes the same file readable.
  std::filesystem::create_hard_link(file(), dir_.path() / "second-link");
  EXPECT_EQ(read_text(), kUnsafeBinding);
  std::filesystem::remove(dir_.path() / "second-link");
  EXPECT_EQ(read_text(), "binding");
  std::filesystem::remove(file());
  EXPECT_EQ(read_text(), "none");
  // The missing file that read accepts as "none" is an error for load.
  EXPECT_EQ(loaded(), kNotBound);
}

TEST_F(Deployment, ValidationMessagesInOrder) {
  struct Case {
    const char* name;
    std::function<void(Binding&)> change;
    std::string message;
  };
  // The lower-case team also has a bad code hash, yet the production message wins, so that check
  // runs before the hash check. The last case differs from it in having an acceptable team and
  // hash, and so gets as far as the paths, which lie in a temporary directory.
  const std::vector<Case> cases = {
      {"schema", [](Binding& b) { b.schema = 2; }, std::string(kInvalidInstalledBinding)},
      {"phase", [](Binding& b) { b.phase = "done"; }, std::string(kInvalidInstalledBinding)},
      {"uuid", [](Binding& b) { b.database_id = "x"; }, std::string(kInvalidInstalledBinding)},
      {"other data dir", [this](Binding& b) { b.data_dir = dir_.path() / "other"; },
       std::string(kInvalidInstalledBinding)},
      {"production team", [](Binding& b) {
         b.development = false;
         b.team_id = "ABCDE1234";
       }, std::string(kProductionNeedsSupervision)},
      {"production lower-case team", [](Binding& b) {
         b.development = false;
         b.supervised = true;
         b.team_id = "abcde12345";
         b.code_hash = "bad";
       }, std::string(kProductionNeedsSupervision)},
      {"code hash", [](Binding& b) { b.code_hash = std::string(39, 'a'); }, std::string(kInvalidCodeIdentity)},
      {"production paths", [](Binding& b) {
         b.development = false;
         b.supervised = true;
         b.team_id = "ABCDE12345";
       }, std::string(kProductionNeedsCanonicalPaths)},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that changes do not add up.
    Binding binding = binding_;
    c.change(binding);
    rewrite(binding);
    EXPECT_EQ(read_text(), c.message) << c.name;
  }
  Binding trailing = binding_;
  // A trailing slash still names the same directory, so the comparison must not be one of plain
  // text.
  trailing.data_dir = data().string() + "/";
  rewrite(trailing);
  EXPECT_EQ(read_text(), "binding");
}

TEST_F(Deployment, TheStartGate) {
  Binding changing = binding_;
  changing.phase = "changing";
  rewrite(changing);
  EXPECT_EQ(read_text(), "binding");
  EXPECT_EQ(loaded(), kRecoveryRequired);
  // Back to the original phase; otherwise the checks below would stop at the recovery message and
  // never reach the receipt.
  rewrite(binding_);

  std::filesystem::remove(data() / storage::recovery::kReceiptPath);
  EXPECT_EQ(loaded(), kReceiptMissing);
  storage::recovery::Receipt receipt;
  receipt.phase = "ready";
  // A well-formed id that is not the binding's, so the receipt is refused for belonging to another
  // database.
  receipt.database_id = "00000000-0000-4000-8000-000000000000";
  testing::write_private(data() / storage::recovery::kReceiptPath, *receipt.encode());
  EXPECT_EQ(loaded(), kReceiptInvalid);
  receipt.database_id = binding_.database_id;
  testing::write_private(data() / storage::recovery::kReceiptPath, *receipt.encode());
  EXPECT_EQ(loaded(), "ok");

  // The same version rebuilt: another code hash.
  testing::write_file(app() / "Contents/MacOS/tovu", "rebuilt");
  // The seal is renewed for the changed file, so the bundle agrees with itself and differs only
  // from what the binding recorded.
  ASSERT_TRUE(package::write_seal(app(), package::kIdentifier, std::nullopt));
  EXPECT_EQ(loaded(), kPackageChanged);
}

TEST_F(Deployment, TheLauncherNeedsAnExecutableInsideAPackage) {
  // The test program does not run from inside an app bundle, so there is nothing to bind. The
  // production lookup below treats its case differently: it succeeds with an empty answer.
  EXPECT_EQ(bind_current_executable().error().message, kNotInPackage);
  auto production = production_data(dir_.path());
  ASSERT_TRUE(production.has_value());
  EXPECT_FALSE(*production);
}

}  // namespace
}  // namespace tovu::platform::deployment
