// The first start of the real tovu-service (--background --no-workers) on a
// history whose search index an older build made in its own layout, and
// the second start of the same run on the same data directory: the time
// from process start to the first answered service.status on the control
// socket, at 10,000 and 100,000 jobs (the shared history of
// seeded_database.h). The older layout (markers without their codes,
// layout "5") stands beside the current one, which rebuilds nothing.
// Counters: first_ms and second_ms (each start to its answered status),
// first_to_second (their ratio) and indexed_ms (the first start to its
// SEARCH_INDEX_REBUILT line; 0 for the current layout). Target: the first
// start within a few seconds of the second at 100,000 jobs.
//
// TOVU_BENCH_SERVICE names another build's tovu-service, to compare builds
// on the same histories. Every start begins after a sync of the system's
// files.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/json/value.h"
#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "seeded_database.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
using Clock = std::chrono::steady_clock;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string service_program() {
  if (const char* other = ::getenv("TOVU_BENCH_SERVICE"); other && *other) return other;
  return std::string(TOVU_LIBEXEC_DIR) + "/tovu-service";
}

// The shared history with its index tables in the older layout.
fs::path older_layout_file(int jobs) {
  const fs::path file = fs::temp_directory_path() / ("tovu-bench-history-3-" +
                                                     std::string(db::search::kIndexVersion) + "-" +
                                                     std::to_string(jobs) + "-older-5.sqlite");
  if (fs::exists(file)) return file;
  const fs::path made = file.native() + ".part";
  fs::copy_file(tovu::bench::shared_history_file(jobs), made, fs::copy_options::overwrite_existing);
  tovu::bench::keep_in_older_layout(made, file);
  return file;
}

struct DataDir {
  fs::path root;
  explicit DataDir(const fs::path& history) {
    char name[] = "/tmp/tv-bench-XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp");
    root = name;
    fs::create_directories(root / "r");
    fs::create_directories(data());
    fs::copy_file(history, data() / db::kDatabaseFileName);
  }
  ~DataDir() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path data() const { return root / "d"; }
  fs::path log() const { return data() / "logs/tovu-service.log"; }
};

boost::asio::awaitable<tovu::Result<tovu::json::Value>> service_status(fs::path data_dir) {
  auto client = co_await tovu::control::client::connect(std::move(data_dir));
  if (!client) co_return tovu::fail(std::move(client.error()));
  co_return co_await tovu::control::client::call(*client, "service.status", tovu::json::Value::object());
}

// One run of the service on the directory: the time from its start to its
// first answered service.status, and (when `indexed` is set) from its
// start to its SEARCH_INDEX_REBUILT line, waited for before it stops.
double start_once(const DataDir& dir, double* indexed) {
  tovu::process::Command command;
  command.program = service_program();
  command.arguments = {"--data-dir", dir.data().string(), "--resources", (dir.root / "r").string(),
                       "--background", "--no-workers"};
  command.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG"});
  const std::size_t log_before = read_file(dir.log()).size();
  // Each start finds the files on disk, not the copy or the run before
  // still being written out by the system (which the first sync of the
  // database would wait for).
  ::sync();
  const auto started = Clock::now();
  auto child = tovu::process::spawn(command);
  if (!child) throw std::runtime_error("spawn");
  double answered_ms = 0;
  for (;;) {
    if (tovu::runtime::block_on(service_status(dir.data()))) {
      answered_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (Clock::now() - started > std::chrono::minutes(10)) throw std::runtime_error("no status in 10 minutes");
  }
  if (indexed) {
    while (read_file(dir.log()).find("SEARCH_INDEX_REBUILT", log_before) == std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (Clock::now() - started > std::chrono::minutes(10)) throw std::runtime_error("no rebuild in 10 minutes");
    }
    *indexed = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  }
  ::kill(child->pid(), SIGTERM);
  (void)child->wait(tovu::process::Clock::now() + std::chrono::seconds(60));
  return answered_ms;
}

void BM_LayoutStart(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const bool older = state.range(1) != 0;
  const fs::path history = older ? older_layout_file(jobs) : tovu::bench::shared_history_file(jobs);
  double first_total = 0, second_total = 0, indexed_total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DataDir dir(history);
    double indexed = 0;
    const double first = start_once(dir, older ? &indexed : nullptr);
    const double second = start_once(dir, nullptr);
    state.SetIterationTime(first / 1000.0);
    first_total += first;
    second_total += second;
    indexed_total += indexed;
    state.ResumeTiming();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["first_ms"] = first_total / runs;
  state.counters["second_ms"] = second_total / runs;
  state.counters["first_to_second"] = first_total / second_total;
  state.counters["indexed_ms"] = indexed_total / runs;
}
BENCHMARK(BM_LayoutStart)
    ->ArgNames({"jobs", "older"})
    ->Args({10'000, 1})
    ->Args({10'000, 0})
    ->Args({100'000, 1})
    ->Args({100'000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
