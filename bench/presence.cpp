// One pass of the presence worker on a started core whose job store holds
// the shared 10,000-job history (its mail source enabled, camera assist on,
// so the candidate query runs; 2,500 of its jobs are candidates): the native snapshot, the permission report,
// the profile status, the candidate query and the runtime work. Goal: a
// median under 10 ms. The parts are measured alone as well, to show where
// the time goes.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/core/core.h"
#include "app/host/core_options.h"
#include "app/host/native_ui.h"
#include "app/scheduler/presence/worker.h"
#include "base/runtime/runtime.h"
#include "domain/model/jobs/source.h"
#include "platform/native/permissions.h"
#include "platform/native/session_state.h"
#include "seeded_database.h"
#include "storage/db/connection.h"
#include "storage/db/presence_candidates.h"
#include "storage/db/rows.h"
#include "storage/env_file/store.h"
#include "storage/paths.h"
#include "storage/private_files.h"

namespace {

namespace app = tovu::app;

// Times a presence pass against a running core, then parts of that pass on their own. The core
// runs over a copy of the seeded database in a temporary directory; it is made on first use and
// shared by the benchmarks that need it, so their candidate counts come from the same store. The
// snapshot and permission benchmarks call the platform directly and need no core. Awaitable calls
// are driven to their end with block_on on the core's own runtime, while candidate_rows reaches
// the database through call_blocking.
struct StartedCore {
  std::filesystem::path dir;
  std::unique_ptr<tovu::runtime::Runtime> runtime = std::move(*tovu::runtime::Runtime::create());
  std::shared_ptr<app::core::Core> core;

  StartedCore() {
    char pattern[] = "/tmp/tovu-bench-presence-XXXXXX";
    // mkdtemp writes the directory's final name over the X's, so the pattern has to be a writable
    // array and not a string literal.
    dir = ::mkdtemp(pattern);
    (void)tovu::storage::paths::set_service_data_dir(dir);
    auto env = tovu::storage::env_file::EnvStore::open(dir, {}, {});
    (void)tovu::storage::env_file::set_global(*env);
    (void)tovu::storage::private_files::directory(dir / "logs");
    // The copy is in place before the core starts, so the start finds the seeded history, and
    // later writes go to the copy and not to the shared file.
    std::filesystem::copy_file(tovu::bench::shared_history_file(10'000), dir / "tovu.sqlite");
    app::host::CoreOptions options;
    options.data_dir = dir;
    options.resources_dir = dir;
    options.log_dir = dir / "logs";
    options.native = std::make_shared<app::host::DesktopUi>();
    auto started = tovu::runtime::block_on(*runtime, app::core::Core::start(std::move(options)));
    if (!started) throw std::runtime_error(started.error().message);
    core = *started;
    tovu::domain::model::jobs::Source mail;
    mail.id = "mail";
    mail.name = "Mail";
    mail.kind = "mail";
    mail.enabled = true;
    mail.sensitivity = "normal";
    mail.summary_enabled = true;
    // OR REPLACE lets this row take the place of a source the history may already hold under the
    // same id.
    auto saved = core->db().call_blocking([&](tovu::storage::db::Connection& c) {
      return tovu::storage::db::execute(c, "INSERT OR REPLACE INTO sources(id,data) VALUES(?1,?2)",
                                        {mail.id, mail.to_text()});
    });
    if (!saved) throw std::runtime_error(saved.error().message);
    // The guard is held until the constructor returns, so the three settings change under one
    // lock.
    auto settings = core->settings().lock_anyway();
    settings->presence_enabled = true;
    settings->camera_assist_enabled = true;
    settings->speech.provider = "system";
  }
  ~StartedCore() {
    // The order matters: the stop is awaited on the runtime, which must still exist, the core is
    // released before the runtime, and the directory goes last. Removal reports into an error
    // code, so it does not throw out of the destructor.
    tovu::runtime::block_on(*runtime, core->stop());
    core.reset();
    runtime.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

StartedCore& started() {
  // Callers fetch the core before their timed loop, so its start is not measured.
  static StartedCore* core = new StartedCore();
  return *core;
}

void presence_pass(benchmark::State& state) {
  auto& s = started();
  // Both objects are made outside the loop, so the passes of a run are handed the same ones.
  app::scheduler::presence::Sources sources;
  app::scheduler::presence::PassState carried;
  for (auto _ : state) {
    auto outcome = tovu::runtime::block_on(*s.runtime, app::scheduler::presence::pass(s.core, sources, carried));
    benchmark::DoNotOptimize(outcome);
  }
}
// The goal is a median, so the pass is measured five times and only the aggregates are reported.
BENCHMARK(presence_pass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void native_snapshot(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tovu::platform::native::snapshot());
}
BENCHMARK(native_snapshot)->Unit(benchmark::kMillisecond);

void permission_report(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tovu::platform::native::permissions());
}
BENCHMARK(permission_report)->Unit(benchmark::kMillisecond);

void candidate_query(benchmark::State& state) {
  auto& s = started();
  std::size_t listed = 0;
  for (auto _ : state) {
    auto jobs = tovu::runtime::block_on(*s.runtime, s.core->db().presence_candidate_jobs());
    if (!jobs) {
      // A failed query ends the benchmark here, before the counter is set.
      state.SkipWithError(jobs.error().message.c_str());
      return;
    }
    listed = jobs->size();
  }
  state.counters["candidates"] = static_cast<double>(listed);
}
BENCHMARK(candidate_query)->Unit(benchmark::kMillisecond);

// The candidate statement alone: its rows as texts, no job decoded.
void candidate_rows(benchmark::State& state) {
  auto& s = started();
  std::size_t listed = 0;
  for (auto _ : state) {
    // Only the number of rows leaves the lambda; the texts are freed inside it, so their release
    // is part of the measured time.
    auto rows = s.core->db().call_blocking([](tovu::storage::db::Connection& c) -> tovu::Result<std::size_t> {
      auto statement = tovu::storage::db::Statement::prepare(c, tovu::storage::db::kPresenceCandidates);
      if (!statement) return tovu::fail(std::move(statement.error()));
      auto texts = tovu::storage::db::text_rows(*statement);
      if (!texts) return tovu::fail(std::move(texts.error()));
      return texts->size();
    });
    if (!rows) {
      state.SkipWithError(rows.error().message.c_str());
      return;
    }
    listed = *rows;
  }
  state.counters["candidates"] = static_cast<double>(listed);
}
BENCHMARK(candidate_rows)->Unit(benchmark::kMillisecond);

}  // namespace
