// The offline commands on a stopped data directory whose database, seeded
// through the stores' own row writers, is grown to about 100 MB: `service prepare` (recovery::prepare: checks, a backup,
// the storage start-up, the proof, the fence, the shutdown) and `service
// backup` (recovery::backup). Counters: db_mib, the database's size.
// Targets: 8 s for the preparation, 4 s for the backup; the online copy's
// pauses alone are about 2 s per 100 MB of 4 KiB pages.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/runtime/runtime.h"
#include "seeded_database.h"
#include "storage/recovery/backup.h"
#include "storage/recovery/offline.h"

namespace {

namespace fs = std::filesystem;
namespace db = tovu::storage::db;
namespace recovery = tovu::storage::recovery;
using Clock = std::chrono::steady_clock;

constexpr std::uintmax_t kTargetBytes = 100u * 1024 * 1024;

// A stopped data directory whose database holds a history of 7,000 jobs
// (the storage benchmarks' seed) grown to the target size with further
// jobs through the same row writer.
struct DataDirectory {
  DataDirectory() {
    tovu::bench::SeededDatabase seeded([](db::Connection& c) { return tovu::bench::seed_history(c, 7'000); });
    int next = 0;
    for (;;) {
      // The service's log copier may be copying meanwhile: the truncation
      // is tried again until no copy stood in its way.
      for (;;) {
        auto busy = seeded.database->call_blocking(
            [](db::Connection& c) { return db::query_nullable_integer(c, "PRAGMA wal_checkpoint(TRUNCATE)", {}); });
        if (!busy) throw std::runtime_error(busy.error().message);
        if (*busy == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (fs::file_size(seeded.file()) >= kTargetBytes) break;
      auto grown = seeded.database->call_blocking([&next](db::Connection& c) -> tovu::Result<void> {
        return db::transaction(c, [&]() -> tovu::Result<void> {
          for (int i = 0; i < 5'000; ++i, ++next) {
            tovu::domain::model::jobs::Job job;
            job.id = "grow-" + std::to_string(next);
            job.source_id = "bench";
            job.kind = "event";
            job.status = "completed";
            job.title = "Grown job " + std::to_string(next);
            job.text = std::string(900, static_cast<char>('a' + next % 26));
            job.original_text = job.text;
            job.priority = "normal";
            job.sensitivity = "normal";
            if (auto written = db::write_job(c, job); !written) return written;
          }
          return {};
        });
      });
      if (!grown) throw std::runtime_error(grown.error().message);
    }
    // The log is empty after the checkpoint: the file is the whole database.
    dir = seeded.dir.parent_path() / ("tovu-bench-offline-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_all);
    fs::copy_file(seeded.file(), dir / "tovu.sqlite");
    bytes = fs::file_size(dir / "tovu.sqlite");
  }
  ~DataDirectory() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // Each run's backups go, so that the next run copies the same tree.
  void drop_backups() const {
    std::error_code ignored;
    fs::remove_all(dir / "backups", ignored);
  }

  fs::path dir;
  std::uintmax_t bytes = 0;
};

DataDirectory& data_directory() {
  static DataDirectory made;
  return made;
}

void BM_Prepare(benchmark::State& state) {
  DataDirectory& data = data_directory();
  for (auto _ : state) {
    data.drop_backups();
    const auto began = Clock::now();
    auto report = tovu::runtime::block_on(recovery::prepare(data.dir));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    if (!report) state.SkipWithError(report.error().message.c_str());
  }
  state.counters["db_mib"] = static_cast<double>(data.bytes) / (1024.0 * 1024.0);
}

void BM_Backup(benchmark::State& state) {
  DataDirectory& data = data_directory();
  for (auto _ : state) {
    data.drop_backups();
    const auto began = Clock::now();
    auto made = recovery::backup(data.dir);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
    if (!made) state.SkipWithError(made.error().message.c_str());
  }
  state.counters["db_mib"] = static_cast<double>(data.bytes) / (1024.0 * 1024.0);
}

}  // namespace

BENCHMARK(BM_Prepare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Backup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
