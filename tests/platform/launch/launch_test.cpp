/*
 * These tests follow a launch description from its checks to a started process. The first group
 * validates paths and derives the arguments and environment of the service. The second reads the
 * description back from the data directory and compares it with that directory and with the
 * installation binding. The third opens the graphical client of a fixture bundle, which records
 * its environment in a file, so the tests can tell whether it ran and what it was given.
 */
#include "platform/launch/launch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/package_fixture.h"

namespace tovu::platform::launch {
namespace {

// The two fixed paths are absolute, so a validation failure can come only from the arguments a
// test passes.
LaunchSpec spec_of(const std::filesystem::path& data_dir, std::optional<std::filesystem::path> gui = {}) {
  return LaunchSpec{.data_dir = data_dir,
                    .resources = "/opt/tovu/Resources",
                    .service_binary = "/opt/tovu/tovu-service",
                    .gui_app = std::move(gui),
                    .installed = false};
}

TEST(Launch, ValidationAndArguments) {
  EXPECT_TRUE(spec_of("/d").validate());
  EXPECT_EQ(spec_of("d").validate().error().message, kLaunchPathsNotAbsolute);
  // In turn: a relative path, a name without the extension, a name that is nothing but the
  // extension, and a path whose last component is "..".
  for (const char* gui : {"gui.app", "/opt/Gui", "/opt/.app", "/opt/x.app/.."})
    EXPECT_EQ(spec_of("/d", gui).validate().error().message, kGuiNotPlatformClient) << gui;
  EXPECT_TRUE(spec_of("/d", "/opt/TOVUClient.app").validate());

  EXPECT_EQ(arguments(spec_of("/d")),
            (std::vector<std::string>{"--data-dir", "/d", "--resources", "/opt/tovu/Resources", "--background"}));
  const auto with_gui = arguments(spec_of("/d", "/opt/G.app"));
  // Five arguments without a client plus the flag and its value make 7. The assertion is fatal
  // because the next lines index 5 and 6.
  ASSERT_EQ(with_gui.size(), 7u);
  EXPECT_EQ(with_gui[5], "--gui-app");
  EXPECT_EQ(with_gui[6], "/opt/G.app");
}

TEST(Launch, TheReducedEnvironmentPassesNoTovuVariable) {
  ::setenv("TOVU_SUMMARY_API_KEY", "secret", 1);
  ::setenv("DISPLAY", ":7", 1);
  ::setenv("XAUTHORITY", "/run/user/1000/gdm/Xauthority", 1);  // the display's cookie file
  ::setenv("SOMETHING_ELSE", "x", 1);
  auto command = spec_of("/d").command();
  ASSERT_TRUE(command.has_value());
  // The flags are needed because the loop can reject a wrong variable by itself, but a missing one
  // shows only after the whole list has been seen.
  bool display = false;
  bool authority = false;
  for (const auto& [name, value] : command->environment) {
    EXPECT_FALSE(name.starts_with("TOVU_"));
    EXPECT_NE(name, "SOMETHING_ELSE");
    display = display || (name == "DISPLAY" && value == ":7");
    authority = authority || (name == "XAUTHORITY" && value == "/run/user/1000/gdm/Xauthority");
  }
  EXPECT_TRUE(display);
  EXPECT_TRUE(authority);
  EXPECT_EQ(command->program, "/opt/tovu/tovu-service");
  ::unsetenv("TOVU_SUMMARY_API_KEY");
  ::unsetenv("XAUTHORITY");
}

class ReadSpec : public ::testing::Test {
 protected:
  std::filesystem::path data() const { return dir_.path() / "d"; }
  // The description must be encodable, since the result is dereferenced unchecked, and the file is
  // written with private access.
  void write(const LaunchSpec& spec) { testing::write_private(data() / kLaunchPath, *spec.encode()); }
  std::string read() const {
    auto spec = read_spec(data());
    return spec ? "ok" : spec.error().message;
  }
  testing::ShortTempDir dir_;
};

TEST_F(ReadSpec, ChecksTheFileAgainstItsDirectory) {
  // Creates the directory but no file, so the first read reports a missing configuration.
  std::filesystem::create_directories(data() / "control");
  EXPECT_EQ(read(), kNoLaunchConfiguration);
  write(spec_of(data()));
  EXPECT_EQ(read(), "ok");
  // The file is well formed, but it names another directory than the one it was read from.
  write(spec_of(dir_.path() / "other"));
  EXPECT_EQ(read(), kMetadataOtherDirectory);
  // The link leads to the very same directory, yet it is refused: the path must match as written,
  // not merely after links are resolved.
  std::filesystem::create_directory_symlink(data(), dir_.path() / "l");
  write(spec_of(dir_.path() / "l"));
  EXPECT_EQ(read(), kMetadataOtherDirectory);
  // Valid JSON without the required fields counts as invalid metadata.
  testing::write_private(data() / kLaunchPath, "{}");
  EXPECT_EQ(read(), kInvalidLaunchMetadata);
}

TEST_F(ReadSpec, AnInstalledSpecMustStillBeTheBindingsOwn) {
  const auto app = dir_.path() / "TOVU.app";
  testing::make_bundle(app);
  const auto binding = testing::bind(dir_.path(), data(), app, false, true);
  write(binding.spec());
  EXPECT_EQ(read(), "ok");
  // The data directory stays right, so the altered resources path is what the comparison with the
  // binding catches.
  LaunchSpec edited = binding.spec();
  edited.resources = dir_.path() / "elsewhere";
  write(edited);
  EXPECT_EQ(read(), kInstalledMetadataChanged);
}

class OpenGui : public ::testing::Test {
 protected:
  // The record path is handed to the bundle, whose client writes its environment there once it
  // runs.
  OpenGui() { testing::make_bundle(app(), std::nullopt, record()); }
  std::filesystem::path app() const { return dir_.path() / "TOVU.app"; }
  std::filesystem::path gui() const { return app() / "Contents/Helpers/TOVUClient.app"; }
  std::filesystem::path record() const { return dir_.path() / "gui-env"; }
  testing::ShortTempDir dir_;
};

// Stand in for the session check, so that the result does not depend on the session the tests run
// in.
bool not_blocked() { return false; }
bool blocked() { return true; }

TEST_F(OpenGui, StartsTheGuiDetachedWithOnlyItsDataDirectory) {
  ::setenv("TOVU_SERVICE_DATA_DIR", "/inherited", 1);
  // The variable is still set in this process during the call, so the value passed to the client
  // has to replace the inherited one.
  ASSERT_TRUE(open_gui(spec_of("/the/data", gui()), GuiOpener{&not_blocked}));
  ::unsetenv("TOVU_SERVICE_DATA_DIR");
  // The client runs detached, so its record appears some time after the call has returned.
  ASSERT_TRUE(testing::eventually([&] { return std::filesystem::exists(record()); }));
  const std::string env = testing::read_file(record());
  EXPECT_NE(env.find("TOVU_SERVICE_DATA_DIR=/the/data\n"), std::string::npos) << env;
  EXPECT_EQ(env.find("/inherited"), std::string::npos);
}

TEST_F(OpenGui, RefusesWithoutAGuiOrWhileBlockedOrForTheServiceBundle) {
  EXPECT_EQ(open_gui(spec_of("/d"), GuiOpener{&not_blocked}).error().message, kGuiNotConfigured);
  EXPECT_EQ(open_gui(spec_of("/d", gui()), GuiOpener{&blocked}).error().message, kSessionBlocked);
  // This is the outer service bundle, which exists and ends in .app but must not be started as the
  // client.
  EXPECT_EQ(open_gui(spec_of("/d", app()), GuiOpener{&not_blocked}).error().message, kRefusingLegacyExecutor);
  EXPECT_EQ(open_gui(spec_of("/d", dir_.path() / "None.app"), GuiOpener{&not_blocked}).error().message,
            kGuiMetadataUnavailable);
  // Only the executable goes; the bundle's metadata stays readable, so the failure moves on to the
  // start itself.
  std::filesystem::remove(gui() / "Contents/MacOS/TOVUClient");
  EXPECT_EQ(open_gui(spec_of("/d", gui()), GuiOpener{&not_blocked}).error().message, kCannotOpenGui);
  // None of the refusals above may have started the client.
  EXPECT_FALSE(std::filesystem::exists(record()));
}

}  // namespace
}  // namespace tovu::platform::launch
