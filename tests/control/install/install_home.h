// The setting of an installation test: a home under a temporary directory
// (HOME) holding the data directory and the target, and the test's own
// supervisor state (XDG_RUNTIME_DIR); the service and its job are stopped
// at the end.
#ifndef TOVU_TESTS_CONTROL_INSTALL_INSTALL_HOME_H_
#define TOVU_TESTS_CONTROL_INSTALL_INSTALL_HOME_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "base/runtime/runtime.h"
#include "control/install_run.h"
#include "control/lifecycle.h"
#include "platform/deployment/deployment.h"
#include "platform/supervisor/client.h"
#include "platform/supervisor_managed.h"
#include "support/service_process.h"

namespace tovu::testing {

// The text member `key` of an answer, or "".
inline std::string text(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  return member && member->as_string() ? std::string(*member->as_string()) : std::string();
}

class InstallHome : public ::testing::Test {
 protected:
  InstallHome() {
    std::filesystem::create_directories(home() / "Applications");
    ::setenv("HOME", home().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  ~InstallHome() override {
    if (std::filesystem::exists(data())) (void)runtime::block_on(control::lifecycle::stop(data()));
    auto bound = platform::deployment::read(data());
    if (std::filesystem::exists(dir_.path() / "tovu-supervisor/supervisor.sock") && bound && *bound)
      (void)platform::supervisor::request({"bootout", platform::supervisor_managed::target(**bound)});
    ::unsetenv("XDG_RUNTIME_DIR");
  }

  std::filesystem::path home() const { return dir_.path() / "home"; }
  std::filesystem::path data() const { return home() / "fixture"; }
  std::filesystem::path target() const { return home() / "Applications/TOVU.app"; }

  // Installs `package` under the development policy, without workers.
  Result<json::Value> install(const std::filesystem::path& package, bool supervised = false, bool start = true,
                              control::install::Tools tools = {}) {
    platform::install::Request request{.home = home(),
                                       .data_dir = data(),
                                       .package = package,
                                       .target = target(),
                                       .development = true,
                                       .supervised = supervised,
                                       .workers = false,
                                       .start = start};
    // Seal checks are slow under the sanitizers on a busy machine.
    tools.inspector.deadline = std::chrono::seconds(120);
    tools.cutover.archive.inspector.deadline = std::chrono::seconds(120);
    return runtime::block_on(control::install::run(std::move(request), std::move(tools)));
  }

  platform::deployment::Binding binding() const {
    auto read = platform::deployment::read(data());
    EXPECT_TRUE(read && *read);
    return read && *read ? **read : platform::deployment::Binding{};
  }

  ShortTempDir dir_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_CONTROL_INSTALL_INSTALL_HOME_H_
