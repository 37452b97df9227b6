#include <gtest/gtest.h>

#include <functional>

#include "platform/package/package.h"
#include "support/package_fixture.h"

namespace tovu::platform::package {
namespace {

namespace fs = std::filesystem;

// The desktop application of the previous generation: no manifest, its
// own executable, sealed under the same identifier.
void make_desktop_app(const fs::path& app, std::string_view executable, const std::optional<std::string>& team) {
  testing::write_file(app / "Contents/Info.plist", testing::info_plist(kIdentifier, executable));
  testing::write_file(app / "Contents/MacOS" / executable, "desktop");
  ASSERT_TRUE(write_seal(app, kIdentifier, team).has_value());
}

TEST(Predecessor, AServicePackageOrTheSealedDesktopApplication) {
  testing::ShortTempDir dir;
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string result;
  };
  const Case cases[] = {
      {"service package", [](const fs::path& app) { testing::make_bundle(app, std::nullopt, "/dev/null", "ABCDE12345"); },
       "ABCDE12345"},
      {"desktop application", [](const fs::path& app) { make_desktop_app(app, "tovu-desktop", std::nullopt); },
       "no team"},
      {"another executable", [](const fs::path& app) { make_desktop_app(app, "tovu-gui", std::nullopt); },
       "Invalid package executable name"},
      {"changed after sealing",
       [](const fs::path& app) {
         make_desktop_app(app, "tovu-desktop", std::nullopt);
         testing::write_file(app / "Contents/MacOS/tovu-desktop", "changed");
       },
       "Package signature or sealed resources are invalid"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path app = dir.path() / std::to_string(++n) / "TOVU.app";
    c.make(app);
    auto team = predecessor(app, true);
    EXPECT_EQ(team ? team->value_or("no team") : team.error().message, c.result) << c.name;
  }
}

}  // namespace
}  // namespace tovu::platform::package
