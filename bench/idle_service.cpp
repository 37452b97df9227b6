// The idle cost of the real tovu-service with its workers (--background),
// nothing connected, on a copy of the shared history of 10,000 and of
// 100,000 jobs (seeded_database.h: half completed, an eighth each failed,
// interrupted, pending_summary and queued, so a quarter waits) with its
// "mail" source enabled and summarising:
//   - startup_s: from "SERVICE_CONTROL_READY" in its log to the end of its
//     start-up work, the first second in which it used under 5 % of a core
//     (given up after 15 s, which then counts as 15);
//   - cpu_pct: its CPU time (/proc/<pid>/stat) over the 30 s after that, in
//     percent of one core;
//   - held_ms: the longest hold of the database thread by one call in those
//     30 s, from its "STORAGE_CALL_SLOW held_ms=" lines (0: no call held it
//     5 ms or longer);
//   - rss_mib, anon_mib, file_mib: its resident memory at the end, and the
//     anonymous and file-mapped parts of it (/proc/<pid>/status).
// Targets: cpu_pct <= 1 at both sizes, held_ms < 5 and anon_mib <= 80 at
// 10,000 jobs, startup_s <= 2 at 10,000 jobs. Each size runs three times
// (median, min and max).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/process/process.h"
#include "domain/model/jobs/source.h"
#include "seeded_database.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
using Clock = std::chrono::steady_clock;

constexpr auto kWindow = std::chrono::seconds(30);
constexpr auto kStartLimit = std::chrono::seconds(15);
constexpr double kSettledShare = 0.05;  // of one core, over one second

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// utime + stime of the process, in seconds.
double cpu_seconds(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double status_mib(pid_t pid, std::string_view key) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(key)) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

// The longest held_ms of the slow-call lines in `text`.
double longest_hold(const std::string& text) {
  constexpr std::string_view kKey = "STORAGE_CALL_SLOW held_ms=";
  double longest = 0;
  for (auto at = text.find(kKey); at != std::string::npos; at = text.find(kKey, at + 1))
    longest = std::max(longest, std::stod(text.substr(at + kKey.size())));
  return longest;
}

struct DataDir {
  fs::path root;
  DataDir() {
    char name[] = "/tmp/tv-idle-XXXXXX";
    if (!::mkdtemp(name)) throw std::runtime_error("mkdtemp");
    root = name;
    fs::create_directories(root / "r");
    fs::create_directories(root / "d");
  }
  ~DataDir() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path data() const { return root / "d"; }
};

// A copy of the shared history with its mail source.
void copy_history(const fs::path& data_dir, int jobs) {
  fs::copy_file(tovu::bench::shared_history_file(jobs), data_dir / "tovu.sqlite");
  auto opened = db::Database::open_profile(data_dir);
  if (!opened) throw std::runtime_error(opened.error().message);
  auto database = std::make_unique<db::Database>(std::move(*opened));
  tovu::domain::model::jobs::Source mail;
  mail.id = "mail";
  mail.name = "Mail";
  mail.kind = "mail";
  mail.enabled = true;
  mail.sensitivity = "normal";
  mail.summary_enabled = true;
  auto saved = database->call_blocking([&](db::Connection& c) {
    return db::execute(c, "INSERT OR REPLACE INTO sources(id,data) VALUES(?1,?2)", {mail.id, mail.to_text()});
  });
  if (!saved) throw std::runtime_error(saved.error().message);
  auto exit = database->worker_exit();
  database.reset();
  (void)db::await_worker_exit(*exit, std::chrono::seconds(60));
}

void idle_service(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DataDir dir;
    copy_history(dir.data(), jobs);
    tovu::process::Command command;
    command.program = std::string(TOVU_LIBEXEC_DIR) + "/tovu-service";
    command.arguments = {"--data-dir", dir.data().string(), "--resources", (dir.root / "r").string(),
                         "--background"};
    command.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG"});
    const fs::path log = dir.data() / "logs/tovu-service.log";
    auto child = tovu::process::spawn(command);
    if (!child) throw std::runtime_error("spawn");
    const pid_t pid = child->pid();
    while (read_file(log).find("SERVICE_CONTROL_READY") == std::string::npos)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto ready = Clock::now();

    // Start-up ends with the first second under the settled share.
    std::vector<std::pair<Clock::time_point, double>> samples{{ready, cpu_seconds(pid)}};
    Clock::time_point settled = ready + kStartLimit;
    while (Clock::now() < ready + kStartLimit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      samples.emplace_back(Clock::now(), cpu_seconds(pid));
      const auto& [at, cpu] = samples.back();
      auto first = std::find_if(samples.begin(), samples.end(),
                                [&](const auto& sample) { return at - sample.first <= std::chrono::seconds(1); });
      if (first == samples.begin() || at - std::prev(first)->first < std::chrono::seconds(1)) continue;
      const auto& [from, from_cpu] = *std::prev(first);
      if (cpu - from_cpu < kSettledShare * std::chrono::duration<double>(at - from).count()) {
        settled = at;
        break;
      }
    }
    const double startup = std::chrono::duration<double>(std::min(settled, ready + kStartLimit) - ready).count();

    const std::size_t log_from = read_file(log).size();
    const double cpu_from = cpu_seconds(pid);
    const auto window_start = Clock::now();
    std::this_thread::sleep_for(kWindow);
    const double cpu = cpu_seconds(pid) - cpu_from;
    const double elapsed = std::chrono::duration<double>(Clock::now() - window_start).count();
    const std::string text = read_file(log);
    state.counters["startup_s"] = startup;
    state.counters["cpu_pct"] = 100.0 * cpu / elapsed;
    state.counters["held_ms"] = longest_hold(text.size() > log_from ? text.substr(log_from) : std::string());
    state.counters["rss_mib"] = status_mib(pid, "VmRSS:");
    state.counters["anon_mib"] = status_mib(pid, "RssAnon:");
    state.counters["file_mib"] = status_mib(pid, "RssFile:");
    state.SetIterationTime(elapsed);
    ::kill(pid, SIGTERM);
    (void)child->wait(tovu::process::Clock::now() + std::chrono::seconds(20));
  }
}

double smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

BENCHMARK(idle_service)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
