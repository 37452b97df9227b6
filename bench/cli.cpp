// The command-line tool as a process, from its start to its exit, each
// against /bin/true started the same way in the same run (BM_True):
//   BM_ServiceStatus   `tovu --data-dir D service status` against a running
//                      service (--background --no-workers); goal 30 ms.
//   BM_StatusInstalled `tovu service status` of an installed package (the
//                      binding's package check and both seal checks
//                      included); goal 100 ms.
//   BM_HookInstalled   `tovu hook claude` of an installed package, as the
//                      GUI writes the hook (no --data-dir, a Stop payload on
//                      standard input), to its "{}" with the signal
//                      delivered to the installed service; goal 100 ms.
//                      Arg 1 runs the same copy with --data-dir, which skips
//                      the binding's package check: the difference is the
//                      check's share.
//   BM_McpInitialize   `tovu mcp` from its start to its answer of
//                      `initialize` (it then reads the end of its input and
//                      exits); goal 50 ms.
// The installed package is the test suite's sealed development fixture with
// the built GUI program in it, so that the seal covers what a real package
// holds. Each benchmark reports the median, fastest and slowest run, the
// median over /bin/true's (x_true) and peak_rss_mb, the largest resident set of
// the programs it ran (goal 15 MB).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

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

const std::string kStop =
    R"({"session_id":"3f2b8c1e-bench","transcript_path":"/tmp/bench.jsonl","cwd":"/tmp",)"
    R"("hook_event_name":"Stop","stop_hook_active":false})";

// The largest resident set of any child waited for so far (MB).
double children_peak_mb() {
  struct rusage usage {};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double run_ms(const tovu::process::Command& command) {
  const auto started = Clock::now();
  auto outcome = tovu::process::run(command, std::chrono::seconds(60));
  if (!outcome || !outcome->exit.success()) throw std::runtime_error("tovu failed");
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

double true_median_ms = 0;  // BM_True's, which runs first

// Runs the command once per iteration and reports the median, the fastest
// and the slowest run, the median's ratio to /bin/true's and the peak RSS.
double measure(benchmark::State& state, const tovu::process::Command& command) {
  std::vector<double> runs;
  for (auto _ : state) {
    runs.push_back(run_ms(command));
    state.SetIterationTime(runs.back() / 1000.0);
  }
  std::sort(runs.begin(), runs.end());
  const double median = runs.size() % 2 == 1 ? runs[runs.size() / 2]
                                             : (runs[runs.size() / 2 - 1] + runs[runs.size() / 2]) / 2;
  state.counters["median_ms"] = median;
  state.counters["min_ms"] = runs.front();
  state.counters["max_ms"] = runs.back();
  if (true_median_ms > 0) state.counters["x_true"] = median / true_median_ms;
  state.counters["peak_rss_mb"] = children_peak_mb();
  return median;
}

void BM_True(benchmark::State& state) {
  tovu::process::Command command;
  command.program = "/bin/true";
  command.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG"});
  command.output = tovu::process::Capture{};
  true_median_ms = measure(state, command);
}
BENCHMARK(BM_True)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);


void BM_McpInitialize(benchmark::State& state) {
  tovu::testing::ShortTempDir dir;
  tovu::process::Command mcp;
  mcp.program = std::string(TOVU_LIBEXEC_DIR) + "/tovu";
  mcp.arguments = {"--data-dir", (dir.path() / "d").string(), "mcp"};
  mcp.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG"});
  mcp.input = tovu::process::InputBytes{
      .bytes = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
               R"("capabilities":{},"clientInfo":{"name":"Claude Code","version":"2.0"}}})"
               "\n"};
  mcp.output = tovu::process::Capture{};
  mcp.error = tovu::process::Capture{};
  {
    auto first = tovu::process::run(mcp, std::chrono::seconds(30));
    if (!first || first->output.find("\"protocolVersion\"") == std::string::npos) throw std::runtime_error("mcp");
  }
  measure(state, mcp);
}
BENCHMARK(BM_McpInitialize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// An installed package with the built GUI program in it, its service
// started through its supervisor as the binding says; stopped at the end.
class Installed {
 public:
  Installed() {
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    binding_ = tovu::testing::install(dir_.path(), data(), /*supervised=*/true);
    const fs::path client = app() / tovu::platform::package::kClientPath / "Contents/MacOS/TOVUClient";
    fs::remove(client);
    fs::copy_file(std::string(TOVU_TEST_BINARY_DIR) + "/TOVUClient", client);
    // Sealed again with the GUI, and the binding names the new seal.
    for (const fs::path& bundle : {app() / tovu::platform::package::kClientPath, app()}) {
      const auto identifier = bundle == app() ? tovu::platform::package::kIdentifier
                                              : tovu::platform::package::kClientIdentifier;
      if (!tovu::platform::package::write_seal(bundle, identifier, std::nullopt)) throw std::runtime_error("seal");
    }
    binding_.code_hash = tovu::platform::package::read_seal(app())->code_hash;
    tovu::testing::write_private(data() / tovu::platform::deployment::kBindingPath, *binding_.encode());
    if (!tovu::platform::supervisor_managed::start(binding_.spec())) throw std::runtime_error("service start");
    tovu::process::Command status = command({"service", "status"});
    for (int i = 0; i < 600; ++i) {
      auto outcome = tovu::process::run(status, std::chrono::seconds(10));
      if (outcome && outcome->exit.success()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("service status");
  }
  ~Installed() {
    (void)tovu::platform::supervisor::request({"bootout", tovu::platform::supervisor_managed::target(binding_)});
    ::unsetenv("XDG_RUNTIME_DIR");
  }

  fs::path app() const { return dir_.path() / "TOVU.app"; }
  fs::path data() const { return dir_.path() / "h/.tovu"; }

  // The installed tovu with `args`, as the GUI and a shell start it.
  tovu::process::Command command(std::vector<std::string> args) const {
    tovu::process::Command command;
    command.program = app() / tovu::platform::package::kCliPath;
    command.arguments = std::move(args);
    command.environment = {{"HOME", (dir_.path() / "h").string()}, {"PATH", "/usr/bin:/bin"}};
    command.output = tovu::process::Capture{};
    command.error = tovu::process::Capture{};
    return command;
  }

 private:
  tovu::testing::ShortTempDir dir_;
  tovu::platform::deployment::Binding binding_;
};

void BM_StatusInstalled(benchmark::State& state) {
  Installed installed;
  const auto status = installed.command({"service", "status"});
  measure(state, status);
}
BENCHMARK(BM_StatusInstalled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HookInstalled(benchmark::State& state) {
  Installed installed;
  auto hook = installed.command({"hook", "claude"});
  if (state.range(0) == 1) hook.arguments.insert(hook.arguments.begin(), {"--data-dir", installed.data().string()});
  hook.input = tovu::process::InputBytes{.bytes = kStop};
  {
    auto first = tovu::process::run(hook, std::chrono::seconds(60));
    if (!first || first->output != "{}\n" || !first->error.empty()) throw std::runtime_error("hook");
  }
  measure(state, hook);
}
BENCHMARK(BM_HookInstalled)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Last: the service it starts is a child of this process, and once it is
// waited for its resident set would count as the programs'.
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
  measure(state, status);
  ::kill(child->pid(), SIGTERM);
  (void)child->wait(tovu::process::Clock::now() + std::chrono::seconds(10));
}
BENCHMARK(BM_ServiceStatus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
