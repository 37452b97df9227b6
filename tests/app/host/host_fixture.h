// Cores with a session host for the host's tests: one shared by the tests
// that leave it running, and fresh ones (on folders of their own) for the
// tests that stop theirs. Each has the fake native layer and an event
// stream; the bridge reads the fake desktop, so no system bus is asked.
#ifndef TOVU_TESTS_APP_HOST_HOST_FIXTURE_H_
#define TOVU_TESTS_APP_HOST_HOST_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "TovuNative/testing.h"
#include "app/core/core.h"
#include "app/events.h"
#include "app/host/core_options.h"
#include "app/host/session_host.h"
#include "app/shutdown.h"
#include "base/runtime/runtime.h"
#include "support/core_data_dir.h"
#include "support/fakes/native_ui.h"

namespace tovu::testing {

struct HostedCore {
  std::shared_ptr<app::host::SessionHost> host;
  std::shared_ptr<app::core::Core> core;
  std::shared_ptr<app::events::Events> events;
  std::shared_ptr<fakes::FakeNativeUi> ui;
  std::optional<app::ShutdownReceiver> shutdown;
};

class HostHarness {
 public:
  static HostHarness& get() {
    static HostHarness* harness = new HostHarness();  // lives to the end
    return *harness;
  }

  runtime::Runtime& runtime() { return *runtime_; }
  HostedCore& shared() { return shared_; }
  template <class T>
  T run(boost::asio::awaitable<T> task) {
    return runtime::block_on(*runtime_, std::move(task));
  }

  // A core of its own, for a test that stops it.
  HostedCore fresh(bool native_shell = true) {
    static int count = 0;
    return start(dir_ / ("fresh-" + std::to_string(++count)), native_shell);
  }

  HostedCore start(const std::filesystem::path& dir, bool native_shell) {
    std::filesystem::create_directories(dir / "logs");
    auto [sender, receiver] = app::make_shutdown();
    HostedCore made{.host = std::make_shared<app::host::SessionHost>(platform::launch::LaunchSpec{}, sender, native_shell),
                    .core = nullptr,
                    .events = std::make_shared<app::events::Events>(128),
                    .ui = std::make_shared<fakes::FakeNativeUi>(),
                    .shutdown = std::move(receiver)};
    app::host::CoreOptions options;
    options.data_dir = dir;
    options.resources_dir = dir;
    options.log_dir = dir / "logs";
    options.host = made.host;
    options.native = made.ui;
    auto started = runtime::block_on(*runtime_, app::core::Core::start(std::move(options)));
    EXPECT_TRUE(started.has_value()) << (started ? "" : started.error().message);
    if (started) made.core = *started;
    made.host->attach_core(made.core);
    made.host->attach_events(made.events);
    made.host->start(*runtime_);
    return made;
  }

 private:
  HostHarness() {
    (void)native::testing::use_fake();
    dir_ = core_data_dir("tovu-host", {});
    runtime_ = std::move(*runtime::Runtime::create());
    shared_ = start(dir_, true);
  }

  std::filesystem::path dir_;
  std::unique_ptr<runtime::Runtime> runtime_;
  HostedCore shared_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_APP_HOST_HOST_FIXTURE_H_
