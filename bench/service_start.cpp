// The start of the real tovu-service (--background --no-workers) as a child
// process: the time from process start to "SERVICE_CONTROL_READY" in its
// log and to the first answered session.authenticate on the control
// socket (counter ready_ms: to the log line), on an empty data directory,
// on one holding 10,000, 200,000 or 1,000,000 completed jobs, and on one
// of 20,000 or 200,000 jobs all waiting for the retry of their summary (a
// backlog the start's recovery looks through), and the resident memory of
// the idle service after start-up (counter rss_mib). Targets: 150 ms
// empty, 1 s with 10,000 jobs, 40 MiB resident; with the backlog, a start
// that grows with its size alone (ten times the backlog, about ten times
// the time).
// TOVU_BENCH_SERVICE names another build's tovu-service, to compare builds.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/process/process.h"
#include "base/runtime/runtime.h"
#include "control/client.h"
#include "base/unix_socket.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/db/job_rows.h"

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

bool accepts(const fs::path& path) {
  const int fd = tovu::unix_socket::connect(path);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

double rss_mib(pid_t pid) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct DataDir {
  fs::path root;
  DataDir() {
    char name[] = "/tmp/tv-bench-XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp");
    root = name;
    fs::create_directories(root / "r");
  }
  ~DataDir() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path data() const { return root / "d"; }
};

// `count` jobs, completed, or (`waiting`) all waiting for the retry of
// their summary after an attempt that found no AI service.
void seed_jobs(const fs::path& data_dir, int count, bool waiting) {
  fs::create_directories(data_dir);
  auto opened = db::Database::open_profile(data_dir);
  if (!opened) throw std::runtime_error(opened.error().message);
  auto database = std::make_unique<db::Database>(std::move(*opened));
  auto done = database->call_blocking([count, waiting](db::Connection& c) {
    return db::transaction(c, [&]() -> tovu::Result<void> {
      const std::int64_t now = tovu::domain::model::now_ms();
      for (int i = 0; i < count; ++i) {
        tovu::domain::model::jobs::Job job;
        job.id = "job-" + std::to_string(i);
        job.source_id = "src";
        job.kind = "event";
        job.priority = "normal";
        job.sensitivity = "normal";
        job.title = "Message " + std::to_string(i);
        job.created_at = job.updated_at = job.ready_at = now - i * 1000;
        if (waiting) {
          job.status = "pending_summary";
          job.original_text = "Text of message " + std::to_string(i);
          job.summary_retry.attempts = 1;
          job.summary_retry.failure_kind = "connection";
          job.wait_reason = "summary_retry_scheduled";
        } else {
          job.status = "completed";
          job.text = "Summary of message " + std::to_string(i);
        }
        if (auto written = db::write_job(c, job); !written) return written;
      }
      return {};
    });
  });
  if (!done) throw std::runtime_error(done.error().message);
  auto exit = database->worker_exit();
  database.reset();
  (void)db::await_worker_exit(*exit, std::chrono::seconds(30));
}

void BM_ServiceStart(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const bool waiting = state.range(1) != 0;
  double ready_total = 0;
  double rss = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DataDir dir;
    if (jobs > 0) seed_jobs(dir.data(), jobs, waiting);
    tovu::process::Command command;
    const char* other = std::getenv("TOVU_BENCH_SERVICE");
    command.program = other && *other ? std::string(other) : std::string(TOVU_LIBEXEC_DIR) + "/tovu-service";
    command.arguments = {"--data-dir", dir.data().string(), "--resources", (dir.root / "r").string(),
                         "--background", "--no-workers"};
    command.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG"});
    const fs::path log = dir.data() / "logs/tovu-service.log";
    const fs::path socket = dir.data() / "control/owner.sock";
    state.ResumeTiming();
    const auto started = Clock::now();
    auto child = tovu::process::spawn(command);
    if (!child) throw std::runtime_error("spawn");
    while (read_file(log).find("SERVICE_CONTROL_READY") == std::string::npos)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const auto ready = Clock::now();
    while (!accepts(socket)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto client = tovu::runtime::block_on(tovu::control::client::connect(dir.data()));
    if (!client) throw std::runtime_error(client.error().message);
    const auto serving = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(serving - started).count());
    state.PauseTiming();
    ready_total += std::chrono::duration<double, std::milli>(ready - started).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // idle after start-up
    rss = std::max(rss, rss_mib(child->pid()));
    ::kill(child->pid(), SIGTERM);
    (void)child->wait(tovu::process::Clock::now() + std::chrono::seconds(10));
    state.ResumeTiming();
  }
  state.counters["ready_ms"] = ready_total / static_cast<double>(state.iterations());
  state.counters["rss_mib"] = rss;
}
// jobs: the history's size; waiting: 1 all of them wait for their summary.
BENCHMARK(BM_ServiceStart)
    ->ArgNames({"jobs", "waiting"})
    ->Args({0, 0})
    ->Args({10'000, 0})
    ->Args({200'000, 0})
    ->Args({20'000, 1})
    ->Args({200'000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// A history of a million completed jobs: one start (its seeding takes
// about ten minutes).
BENCHMARK(BM_ServiceStart)
    ->ArgNames({"jobs", "waiting"})
    ->Args({1'000'000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
