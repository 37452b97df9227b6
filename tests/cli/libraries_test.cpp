// The command-line tool and the helper programs start on every hook call
// and every verification: they load none of the desktop libraries that only
// the service and the GUI need.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "base/process/process.h"

namespace tovu {
namespace {

// Every library the dynamic loader maps for the program, by file name.
std::vector<std::string> loaded_libraries(const std::string& program) {
  process::Command command;
  command.program = "/usr/bin/ldd";
  command.arguments = {std::string(TOVU_TEST_BINARY_DIR) + "/" + program};
  command.environment = process::copy_environment({"PATH"});
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(30));
  EXPECT_TRUE(outcome && outcome->exit.success()) << program;
  std::vector<std::string> names;
  if (!outcome) return names;
  std::istringstream lines(outcome->output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    if (words >> name) names.push_back(name);
  }
  return names;
}

TEST(ProgramLibraries, TheCommandLineAndHelpersLoadNoDesktopLibrary) {
  constexpr std::string_view kDesktop[] = {
      "libgtk-",  "libgdk-",     "libwebkit2gtk", "libjavascriptcoregtk", "libopencv_", "libgst",
      "libpulse", "libespeak-ng", "libX11",       "libtovu_core",         "libcairo",   "libsoup"};
  for (const char* program : {"tovu", "tovu-seal-verify", "tovu-supervisor", "tovu-launchctl"}) {
    const auto names = loaded_libraries(program);
    EXPECT_FALSE(names.empty()) << program;
    for (const auto& name : names)
      for (const auto prefix : kDesktop) EXPECT_FALSE(name.starts_with(prefix)) << program << " loads " << name;
  }
}

}  // namespace
}  // namespace tovu
