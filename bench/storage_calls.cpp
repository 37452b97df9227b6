// Storage calls per second through the database thread: a small write that
// moves the replay fence (a fenced cursor key of `meta`), with the fence
// installed and without it, and a call that moves nothing. The fence must
// cost at most one file write per call that moved it, and none for a call
// that moved nothing.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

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

BENCHMARK_CAPTURE(BM_CursorWrite, without_fence, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_CursorWrite, with_fence, true)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadOnly, without_fence, false)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadOnly, with_fence, true)->UseRealTime();
BENCHMARK(BM_ReadOnlyAwaited)->UseRealTime();

}  // namespace
