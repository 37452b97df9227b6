// The idle cost of the real tovu-service with its workers (--background),
// nothing connected, on a copy of the shared history of 10,000 and of
// 100,000 jobs (seeded_database.h: half completed, an eighth each failed,
// interrupted, pending_summary and queued, so a quarter waits), its week
// moved to end now, with the source "mail" enabled as a webhook source with
// summaries off (no summary service is set up: the waiting jobs wait with
// their reason and nothing works through them). The service is started
// once to give every waiting job its reason (prime_s: how long that took;
// the history so primed is kept for the size's other runs, which report
// 0), stopped, and started again on that history:
//   - startup_s: from "SERVICE_CONTROL_READY" in its log to the end of its
//     start-up work, the first second in which it used under 5 % of a core,
//     committed nothing and its database thread was idle (given up after
//     15 s, which then counts as 15);
//   - cpu_pct: its CPU time (/proc/<pid>/stat) over the 30 s after that, in
//     percent of one core;
//   - held_ms: the longest hold of the database thread by one call in those
//     30 s, from its "STORAGE_CALL_SLOW held_ms=" lines (0: no call held it
//     5 ms or longer; the call is named on the standard error);
//   - rss_mib, anon_mib, file_mib: its resident memory at the end, and the
//     anonymous and file-mapped parts of it (/proc/<pid>/status).
// Targets: cpu_pct <= 1 at both sizes, held_ms < 5 and anon_mib <= 80 at
// 10,000 jobs, startup_s <= 2 at 10,000 jobs. Each size runs three times
// (median, min and max). TOVU_BENCH_SERVICE names another tovu-service
// program to measure (an older build, for a comparison).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/scheduler/delivery/pass.h"
#include "app/scheduler/summary/worker.h"
#include "base/process/process.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/source.h"
#include "process_usage.h"
#include "seeded_database.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
using Clock = std::chrono::steady_clock;
using tovu::bench::cpu_seconds;

constexpr auto kWindow = std::chrono::seconds(30);
constexpr auto kStartLimit = std::chrono::seconds(15);
constexpr auto kPrimeLimit = std::chrono::seconds(300);
constexpr double kSettledShare = 0.05;  // of one core, over one second
// The last moment of the shared history's week (seeded_database.h).
constexpr std::int64_t kHistoryEnd = 1'760'000'000'000 + 7LL * 24 * 3600 * 1000;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}


double status_mib(pid_t pid, std::string_view key) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(key)) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

// The longest held_ms of the slow-call lines in `text`, and the call its
// line names.
std::pair<double, std::string> longest_hold(const std::string& text) {
  constexpr std::string_view kKey = "STORAGE_CALL_SLOW held_ms=";
  constexpr std::string_view kCall = "call=";
  double longest = 0;
  std::string call;
  for (auto at = text.find(kKey); at != std::string::npos; at = text.find(kKey, at + 1)) {
    const double held = std::stod(text.substr(at + kKey.size()));
    if (held <= longest) continue;
    longest = held;
    const auto end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const auto named = line.find(kCall);
    call = named == std::string::npos ? std::string() : line.substr(named + kCall.size());
  }
  return {longest, call};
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

// A copy of the shared history with its mail source, its week moved to
// end now (so that the history sweep keeps it all and the waiting jobs are
// due).
void copy_history(const fs::path& data_dir, int jobs) {
  fs::copy_file(tovu::bench::shared_history_file(jobs), data_dir / "tovu.sqlite");
  auto opened = db::Database::open_profile(data_dir);
  if (!opened) throw std::runtime_error(opened.error().message);
  auto database = std::make_unique<db::Database>(std::move(*opened));
  tovu::domain::model::jobs::Source mail;
  mail.id = "mail";
  mail.name = "Mail";
  mail.kind = "webhook";
  mail.enabled = true;
  mail.sensitivity = "normal";
  mail.summary_enabled = false;
  const std::string shift = std::to_string(tovu::domain::model::now_ms() - kHistoryEnd);
  auto saved = database->call_blocking([&](db::Connection& c) {
    return db::transaction(c, [&]() -> tovu::Result<void> {
      if (auto put = db::execute(c, "INSERT OR REPLACE INTO sources(id,data) VALUES(?1,?2)", {mail.id, mail.to_text()});
          !put) {
        return put;
      }
      // The reason the service gives each waiting job of the source (its
      // summaries off), set here in one statement so that the priming
      // start has little left to write (one commit a job, minutes at
      // 100,000 jobs); a job it would give another reason it still writes.
      if (auto held = db::execute(c,
                                  "UPDATE jobs SET data=json_set(data,'$.wait_reason',CASE status WHEN "
                                  "'queued' THEN ?1 ELSE ?2 END) WHERE status IN ('queued','pending_summary')",
                                  {std::string(tovu::app::scheduler::delivery::kNoSummaryHold),
                                   std::string(tovu::app::scheduler::summary::kSummariesOff)});
          !held) {
        return held;
      }
      return c.execute_batch(
          "UPDATE jobs SET created_at=created_at+" + shift + ",ready_at=ready_at+" + shift +
          ",data=json_set(data,'$.created_at',json_extract(data,'$.created_at')+" + shift +
          ",'$.updated_at',json_extract(data,'$.updated_at')+" + shift + ",'$.ready_at',json_extract(data,'$.ready_at')+" +
          shift + ");UPDATE events SET created_at=created_at+" + shift +
          ",data=json_set(data,'$.created_at',json_extract(data,'$.created_at')+" + shift + ");");
    });
  });
  if (!saved) throw std::runtime_error(saved.error().message);
  auto exit = database->worker_exit();
  database.reset();
  (void)db::await_worker_exit(*exit, std::chrono::seconds(60));
}

struct Started {
  tovu::process::Child child;
  Clock::time_point ready;
};

Started start(const DataDir& dir) {
  tovu::process::Command command;
  const char* other = std::getenv("TOVU_BENCH_SERVICE");
  command.program = other ? std::string(other) : std::string(TOVU_LIBEXEC_DIR) + "/tovu-service";
  command.arguments = {"--data-dir", dir.data().string(), "--resources", (dir.root / "r").string(), "--background"};
  command.environment = tovu::process::copy_environment({"PATH", "HOME", "LANG"});
  const fs::path log = dir.data() / "logs/tovu-service.log";
  const std::size_t from = fs::exists(log) ? fs::file_size(log) : 0;
  auto child = tovu::process::spawn(command);
  if (!child) throw std::runtime_error("spawn");
  for (;;) {
    const std::string text = read_file(log);
    if (text.size() > from && text.find("SERVICE_CONTROL_READY", from) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Started{std::move(*child), Clock::now()};
}

void stop(Started& started) {
  ::kill(started.child.pid(), SIGTERM);
  (void)started.child.wait(tovu::process::Clock::now() + std::chrono::seconds(60));
}

// Whether the process's database thread is running or waiting on the disk
// (a commit's sync that stalls uses no CPU and leaves the log's time as it
// was).
bool database_busy(pid_t pid) {
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::string comm = read_file(task.path() / "comm");
    if (!comm.starts_with("tovu-database")) continue;
    const std::string stat = read_file(task.path() / "stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'R' || stat[close + 2] == 'D');
  }
  return false;
}

std::optional<fs::file_time_type> written_at(const fs::path& file) {
  std::error_code error;
  auto at = fs::last_write_time(file, error);
  if (error) return std::nullopt;
  return at;
}

// Seconds from READY to the end of the start-up work: the first second in
// which the service used under the settled share of a core and committed
// nothing (its write-ahead log unchanged); `limit` when that never came.
double settle(const Started& started, const DataDir& dir, Clock::duration limit) {
  const pid_t pid = started.child.pid();
  const fs::path wal = dir.data() / "tovu.sqlite-wal";
  auto window_from = Clock::now();
  double cpu_from = cpu_seconds(pid);
  auto wal_from = written_at(wal);
  while (Clock::now() < started.ready + limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto now = Clock::now();
    const double cpu = cpu_seconds(pid);
    const auto wal_now = written_at(wal);
    if (wal_now != wal_from || cpu - cpu_from >= kSettledShare * 1.0 || database_busy(pid)) {
      window_from = now;
      cpu_from = cpu;
      wal_from = wal_now;
      continue;
    }
    if (now - window_from >= std::chrono::seconds(1)) {
      return std::chrono::duration<double>(window_from - started.ready).count();
    }
  }
  return std::chrono::duration<double>(limit).count();
}

// The primed data directories of this run, by size, removed when it ends.
struct PrimedHistories {
  std::map<int, fs::path> dirs;
  ~PrimedHistories() {
    std::error_code ignored;
    for (const auto& [jobs, dir] : dirs) fs::remove_all(dir, ignored);
  }
};

// Fills the data directory with the primed history of `jobs` jobs: the
// first time, the first start gives every waiting job its reason (one
// commit each) and the data directory it leaves (its log aside) is kept
// for the next runs; how long that took, else 0.
double primed_history(const DataDir& dir, int jobs) {
  static PrimedHistories primed;
  if (auto kept = primed.dirs.find(jobs); kept != primed.dirs.end()) {
    fs::copy(kept->second, dir.data(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return 0;
  }
  copy_history(dir.data(), jobs);
  Started first = start(dir);
  const double prime = settle(first, dir, kPrimeLimit);
  stop(first);
  // The stopped service checkpointed its log into the file.
  const fs::path kept = fs::temp_directory_path() / ("tovu-bench-idle-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(jobs));
  fs::copy(dir.data(), kept, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::error_code ignored;
  fs::remove_all(kept / "logs", ignored);
  primed.dirs[jobs] = kept;
  return prime;
}

void idle_service(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    DataDir dir;
    // The start measured is the one after the priming start, over a
    // history that start went through.
    const double prime = primed_history(dir, jobs);

    Started started = start(dir);
    const pid_t pid = started.child.pid();
    const fs::path log = dir.data() / "logs/tovu-service.log";
    const double startup = settle(started, dir, kStartLimit);

    const std::size_t log_from = read_file(log).size();
    const double cpu_from = cpu_seconds(pid);
    const auto window_start = Clock::now();
    std::this_thread::sleep_for(kWindow);
    const double cpu = cpu_seconds(pid) - cpu_from;
    const double elapsed = std::chrono::duration<double>(Clock::now() - window_start).count();
    const std::string text = read_file(log);
    state.counters["prime_s"] = prime;
    state.counters["startup_s"] = startup;
    state.counters["cpu_pct"] = 100.0 * cpu / elapsed;
    const auto [held, call] = longest_hold(text.size() > log_from ? text.substr(log_from) : std::string());
    state.counters["held_ms"] = held;
    if (held > 0) std::fprintf(stderr, "%d jobs: longest hold %.1f ms by %s\n", jobs, held, call.c_str());
    state.counters["rss_mib"] = status_mib(pid, "VmRSS:");
    state.counters["anon_mib"] = status_mib(pid, "RssAnon:");
    state.counters["file_mib"] = status_mib(pid, "RssFile:");
    state.SetIterationTime(elapsed);
    stop(started);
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
