// Storage calls per second through the database thread: a small write that
// moves the replay fence (a fenced cursor key of `meta`), with the fence
// installed and without it, and a call that moves nothing. The fence must
// cost at most one file write per call that moved it, and none for a call
// that moved nothing. Then a client's call while background callers keep
// the thread busy, each with a call of 5 ms always queued (as the return
// briefing's windows, the summary worker and the intake do): a client's
// call waits for the one call under way, not for every call queued ahead
// of it (client_wait_ms_max within 10 ms whatever the callers).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/context/context.h"
#include "base/runtime/runtime.h"
#include "storage/db/connection.h"
#include "storage/db/database.h"
#include "storage/replay_fence/fence.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
namespace fence = tovu::storage::replay_fence;

struct Bench {
  fs::path dir;
  std::unique_ptr<db::Database> database;
  std::int64_t counter = 0;

  explicit Bench(bool fenced) {
    std::string pattern = (fs::temp_directory_path() / "tovu-bench-XXXXXX").native();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    dir = pattern;
    auto opened = db::Database::open(dir / "tovu.sqlite");
    if (!opened) throw std::runtime_error(opened.error().message);
    database = std::make_unique<db::Database>(std::move(*opened));
    if (!fenced) return;
    // As the installer leaves a prepared directory: the fence installed and
    // its file acknowledging the database's revision.
    auto state = database->call_blocking([](db::Connection& c) -> tovu::Result<fence::FenceRecord> {
      if (auto installed = fence::install(c); !installed) return tovu::fail(installed.error());
      return fence::state(c);
    });
    if (!state) throw std::runtime_error(state.error().message);
    fs::create_directories(dir / "control");
    std::ofstream(dir / fence::kFencePath) << *state->encode();
    auto started = tovu::runtime::block_on(database->start_fence(dir));
    if (!started) throw std::runtime_error(started.error().message);
  }
  ~Bench() {
    auto exit = database->worker_exit();
    database.reset();
    (void)db::await_worker_exit(*exit, std::chrono::seconds(10));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Upserts the cursor key "mail_cursor:a:b", as the mail worker does.
  void write_cursor() {
    const std::string value = std::to_string(++counter);
    auto done = database->call_blocking([value](db::Connection& c) {
      return db::execute(c,
                         "INSERT INTO meta(key,value) VALUES('mail_cursor:a:b',?1) ON CONFLICT(key) DO "
                         "UPDATE SET value=excluded.value",
                         {value});
    });
    if (!done) throw std::runtime_error(done.error().message);
  }

  void read_meta() {
    auto done = database->call_blocking([](db::Connection& c) {
      return db::query_text(c, "SELECT value FROM meta WHERE key='schema_version'");
    });
    if (!done) throw std::runtime_error(done.error().message);
  }
};

void BM_CursorWrite(benchmark::State& state, bool fenced) {
  Bench bench(fenced);
  for (auto _ : state) bench.write_cursor();
  state.SetItemsProcessed(state.iterations());
}

void BM_ReadOnly(benchmark::State& state, bool fenced) {
  Bench bench(fenced);
  for (auto _ : state) bench.read_meta();
  state.SetItemsProcessed(state.iterations());
}

// The same read through the awaitable call, as runtime tasks make it.
void BM_ReadOnlyAwaited(benchmark::State& state) {
  Bench bench(true);
  auto runtime = tovu::runtime::Runtime::create();
  if (!runtime) throw std::runtime_error(runtime.error().message);
  for (auto _ : state) {
    auto value = tovu::runtime::block_on(**runtime, bench.database->meta_value("schema_version"));
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}

// One client call after another, 2 ms apart, beside `background` threads
// each calling on without pause with a call that holds the thread 5 ms.
void BM_ClientCallBesideBackgroundCalls(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Bench bench(false);
  std::atomic<bool> stop{false};
  std::vector<std::thread> background;
  for (int i = 0; i < state.range(0); ++i) {
    background.emplace_back([&] {
      while (!stop) {
        auto held = bench.database->call_blocking([](db::Connection&) -> tovu::Result<void> {
          const auto end = Clock::now() + std::chrono::milliseconds(5);
          while (Clock::now() < end) {
          }
          return {};
        });
        if (!held) return;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<double> waits;
  {
    const tovu::context::Scope client(tovu::context::Call{});
    for (auto _ : state) {
      const auto start = Clock::now();
      bench.read_meta();
      waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  stop = true;
  for (std::thread& thread : background) thread.join();
  std::sort(waits.begin(), waits.end());
  const auto at = [&](double share) { return waits[static_cast<std::size_t>(share * (waits.size() - 1))]; };
  state.counters["client_wait_ms_median"] = at(0.5);
  state.counters["client_wait_ms_p99"] = at(0.99);
  state.counters["client_wait_ms_max"] = waits.back();
}

BENCHMARK_CAPTURE(BM_CursorWrite, without_fence, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_CursorWrite, with_fence, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadOnly, without_fence, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadOnly, with_fence, true)->UseRealTime();
BENCHMARK(BM_ReadOnlyAwaited)->UseRealTime();
BENCHMARK(BM_ClientCallBesideBackgroundCalls)
    ->ArgName("background")
    ->Arg(1)
    ->Arg(4)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
