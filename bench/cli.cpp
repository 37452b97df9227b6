// The command-line tool as a process, from its start to its exit:
//   BM_ServiceStatus  `tovu --data-dir D service status` against a running
//                     service (--background --no-workers); goal 30 ms.
//   BM_HookInstalled  `tovu hook codex` of an installed package, as the GUI
//                     writes the hook (no --data-dir, the payload on
//                     standard input), to its "{}" with the signal
//                     delivered to the installed service, with 40 MB in
//                     the package's models; goal 500 ms. Arg 1 runs the same
//                     copy with --data-dir, which skips the binding's
//                     package check: the difference is the check's share.
// The installed package is the test suite's sealed development fixture.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "platform/package/seal.h"
#include "platform/supervisor/client.h"
#include "platform/supervisor_managed.h"
#include "support/installed_fixture.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kStop = R"({"hook_event_name":"Stop","session_id":"bench","turn_id":"t"})";

double run_ms(tovu::process::Command command) {
  const auto started = Clock::now();
  auto outcome = tovu::process::run(command, std::chrono::seconds(60));
  if (!outcome || !outcome->exit.success()) throw std::runtime_error("tovu failed");
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

void BM_ServiceStatus(benchmark::State& state) {
  tovu::testing::ShortTempDir dir;
  fs::create_directories(dir.path() / "r");
  const fs::path data = dir.path() / "d";
  tovu::process::Command service;
  service.program = std::string(TOVU_LIBEXEC_DIR) + "/tovu-service";
  service.arguments = {"--data-dir", data.string(), "--resources", (dir.path() / "r").string(), "--background",
                       "--no-workers"};
  service.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG"});
  auto child = tovu::process::spawn(service);
  if (!child) throw std::runtime_error("spawn");
  tovu::process::Command status;
  status.program = std::string(TOVU_LIBEXEC_DIR) + "/tovu";
  status.arguments = {"--data-dir", data.string(), "service", "status"};
  status.environment = service.environment;
  status.output = tovu::process::Capture{};
  for (int i = 0; i < 600; ++i) {
    auto outcome = tovu::process::run(status, std::chrono::seconds(10));
    if (outcome && outcome->exit.success()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (auto _ : state) state.SetIterationTime(run_ms(status) / 1000.0);
  ::kill(child->pid(), SIGTERM);
  (void)child->wait(tovu::process::Clock::now() + std::chrono::seconds(10));
}
BENCHMARK(BM_ServiceStatus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_HookInstalled(benchmark::State& state) {
  tovu::testing::ShortTempDir dir;
  const fs::path home = dir.path() / "h";
  const fs::path data = home / ".tovu";
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  auto binding = tovu::testing::install(dir.path(), data, /*supervised=*/true);
  const fs::path app = dir.path() / "TOVU.app";
  {
    std::ofstream models(app / tovu::platform::package::kResourcesPath / "models/model.bin", std::ios::binary);
    const std::string chunk(1 << 20, 'm');
    for (int i = 0; i < 40; ++i) models << chunk;
  }
  // Sealed again with the models, and the binding names the new seal.
  if (!tovu::platform::package::write_seal(app, tovu::platform::package::kIdentifier, std::nullopt))
    throw std::runtime_error("seal");
  binding.code_hash = tovu::platform::package::read_seal(app)->code_hash;
  tovu::testing::write_private(data / tovu::platform::deployment::kBindingPath, *binding.encode());

  tovu::process::Command hook;
  hook.program = app / tovu::platform::package::kCliPath;
  hook.arguments = {"hook", "codex"};
  if (state.range(0) == 1) hook.arguments.insert(hook.arguments.begin(), {"--data-dir", data.string()});
  hook.environment = {{"HOME", home.string()}, {"PATH", "/usr/bin:/bin"}};
  hook.input = tovu::process::InputBytes{.bytes = kStop};
  hook.output = tovu::process::Capture{};
  hook.error = tovu::process::Capture{};
  // The installed service, started through its supervisor as the binding says.
  if (!tovu::platform::supervisor_managed::start(binding.spec())) throw std::runtime_error("service start");
  tovu::process::Command service = hook;
  service.input = tovu::process::NoInput{};
  service.arguments = {"service", "status"};
  for (int i = 0; i < 600; ++i) {
    auto outcome = tovu::process::run(service, std::chrono::seconds(10));
    if (outcome && outcome->exit.success()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  {
    auto first = tovu::process::run(hook, std::chrono::seconds(60));
    if (!first || first->output != "{}\n" || !first->error.empty()) throw std::runtime_error("hook");
  }
  for (auto _ : state) state.SetIterationTime(run_ms(hook) / 1000.0);
  (void)tovu::platform::supervisor::request({"bootout", tovu::platform::supervisor_managed::target(binding)});
  ::unsetenv("XDG_RUNTIME_DIR");
}
BENCHMARK(BM_HookInstalled)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
