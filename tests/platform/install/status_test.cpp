/*
 * These tests bind a fixture bundle to a data directory and compare the status reported for it as
 * compact JSON. The binding moves from absent to ready, then to ready with a damaged package, then
 * to changing, and each step builds on the files left by the one before.
 */
#include "platform/install/status.h"

#include <gtest/gtest.h>

#include "base/json/write.h"
#include "support/package_fixture.h"

namespace tovu::platform::install {
namespace {

namespace fs = std::filesystem;

class StatusTest : public ::testing::Test {
 protected:
  StatusTest() { testing::make_bundle(app()); }
  fs::path app() const { return dir_.path() / "TOVU.app"; }
  fs::path data() const { return dir_.path() / "d"; }
  // An error's message comes back in place of the JSON, so a leading brace tells a report from a
  // failure.
  std::string status() const {
    auto reported = installation_status(data());
    return reported ? json::write_compact(*reported) : reported.error().message;
  }
  testing::ShortTempDir dir_;
};

TEST_F(StatusTest, ReportsTheBindingAsReadWhileChangingAndOnlyValidOnceReady) {
  fs::create_directories(data());
  EXPECT_EQ(status(), kNoBinding);
  // The two flags come back in the report as supervised false and workers true.
  auto binding = testing::bind(dir_.path(), data(), app(), false, true);
  const std::string ready = "{\"app\":\"" + app().string() +
                            "\",\"build_id\":\"build-1\",\"installation_id\":\"" + binding.installation_id +
                            "\",\"phase\":\"ready\",\"supervised\":false,\"workers\":true}";
  EXPECT_EQ(status(), ready);

  // A changed package fails the ready binding's load.
  testing::write_file(app() / "Contents/MacOS/tovu-service", "changed");
  // Checks only that no report is given, without fixing the wording of the error.
  EXPECT_FALSE(status().starts_with("{")) << status();

  // While an installation changes it, the binding is reported unvalidated.
  binding.phase = "changing";
  // The bundle was built as build-1 and its service binary is still altered, so a report naming
  // build-2 shows that nothing was compared with the package.
  binding.build_id = "build-2";
  testing::write_private(data() / deployment::kBindingPath, *binding.encode());
  EXPECT_EQ(status(), "{\"app\":\"" + app().string() + "\",\"build_id\":\"build-2\",\"installation_id\":\"" +
                          binding.installation_id + "\",\"phase\":\"changing\",\"supervised\":false,\"workers\":true}");
}

}  // namespace
}  // namespace tovu::platform::install
