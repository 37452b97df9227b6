// The installer's run, in process, on the test suite's sealed development
// package of the build's programs:
//   BM_InstallFresh   `service install --no-start --no-supervisor
//                     --no-workers` into a fresh development data
//                     directory; goal 3 s.
//   BM_Reinstall100MB the same package again over a data directory whose
//                     database holds 100 MB; goal 15 s. Counters split the
//                     run at the journal's phases: before the first journal
//                     (stop, preparation with its backup and ledger passes,
//                     offline backup, the checks), the copy, the cutover.
//   BM_ReinstallParts the pieces of the part before the journal on the
//                     same 100 MB directory: preparation, offline backup,
//                     one validation.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "base/runtime/runtime.h"
#include "control/install_run.h"
#include "storage/db/connection.h"
#include "storage/recovery/backup.h"
#include "storage/recovery/offline.h"
#include "storage/recovery/recovery.h"
#include "support/package_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace pi = tovu::platform::install;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Place {
  tovu::testing::ShortTempDir dir;
  fs::path home = dir.path() / "home";
  fs::path data = home / "fixture";
  fs::path target = home / "Applications/TOVU.app";
  fs::path package = dir.path() / "v1/TOVU.app";

  Place() {
    fs::create_directories(target.parent_path());
    ::setenv("HOME", home.c_str(), 1);
    tovu::testing::make_bundle(package, tovu::testing::program_path("tovu-service"), "/dev/null", std::nullopt,
                               tovu::testing::program_path("tovu"));
  }

  // Seconds of one run; `steps` gets the time of each observed step.
  double install(std::map<std::string, double>* steps = nullptr) {
    pi::Request request{.home = home,
                        .data_dir = data,
                        .package = package,
                        .target = target,
                        .development = true,
                        .supervised = false,
                        .workers = false,
                        .start = false};
    tovu::control::install::Tools tools;
    const auto start = Clock::now();
    if (steps) tools.cutover.observer = [steps, start](std::string_view step) {
      (*steps)[std::string(step)] = seconds_since(start);
    };
    auto done = tovu::runtime::block_on(tovu::control::install::run(std::move(request), std::move(tools)));
    if (!done) throw std::runtime_error(done.error().message);
    return seconds_since(start);
  }

  void fill_database(int megabytes) {
    auto connection =
        tovu::storage::db::Connection::open(data / "tovu.sqlite", tovu::storage::db::OpenMode::read_write_create);
    if (!connection) throw std::runtime_error("open");
    std::string sql = "CREATE TABLE bench_fill(b BLOB); BEGIN;";
    for (int i = 0; i < megabytes; ++i) sql += "INSERT INTO bench_fill VALUES (randomblob(1048576));";
    sql += "COMMIT;";
    if (!connection->execute_batch(sql)) throw std::runtime_error("fill");
  }
};

void BM_InstallFresh(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Place place;
    state.ResumeTiming();
    state.SetIterationTime(place.install());
  }
}
BENCHMARK(BM_InstallFresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Reinstall100MB(benchmark::State& state) {
  Place place;
  place.install();
  place.fill_database(100);
  std::map<std::string, double> steps;
  double total = 0;
  for (auto _ : state) {
    steps.clear();
    const double run = place.install(&steps);
    total += run;
    state.SetIterationTime(run);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["before_journal_s"] = steps["staging"];
  state.counters["copy_s"] = steps["staged"] - steps["copying"];
  state.counters["cutover_s"] = steps["stage_removed"] - steps["staged"];
  state.counters["mean_s"] = total / runs;
}
BENCHMARK(BM_Reinstall100MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReinstallParts(benchmark::State& state) {
  Place place;
  place.install();
  place.fill_database(100);
  double prepare = 0, backup = 0, validate = 0;
  for (auto _ : state) {
    const auto iteration = Clock::now();
    auto start = iteration;
    auto prepared = tovu::runtime::block_on(tovu::storage::recovery::prepare(place.data));
    if (!prepared) throw std::runtime_error(prepared.error().message);
    prepare += seconds_since(start);
    start = Clock::now();
    if (!tovu::storage::recovery::backup(place.data)) throw std::runtime_error("backup");
    backup += seconds_since(start);
    start = Clock::now();
    if (!tovu::storage::recovery::validate(place.data)) throw std::runtime_error("validate");
    validate += seconds_since(start);
    state.SetIterationTime(seconds_since(iteration));
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["prepare_s"] = prepare / runs;
  state.counters["backup_s"] = backup / runs;
  state.counters["validate_s"] = validate / runs;
}
BENCHMARK(BM_ReinstallParts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
