// One step of the desktop shell's session task on the shared 10,000-job
// history: the settings copy, the message counts (from their cache, as
// every step after the first reads them), the status line and the state,
// and the tray update queued for the main thread. Target: median under
// 2 ms. The queued updates are served after the timing.
#include <benchmark/benchmark.h>

#include "TovuNative/session.h"
#include "app/core/runtime_state.h"
#include "app/host/session_host.h"
#include "app/host/session_task.h"
#include "app/shutdown.h"
#include "base/sync/guarded.h"
#include "domain/model/clock.h"
#include "domain/model/settings/settings.h"
#include "bench_runtime.h"
#include "seeded_database.h"

namespace {

using namespace tovu;

void BM_SessionStep(benchmark::State& state) {
  bench::SeededDatabase data(bench::shared_history_file(10'000));
  auto on = bench::make_runtime();
  sync::Guarded<domain::model::settings::Settings> settings;
  app::core::runtime::Runtime fresh;
  sync::Guarded<app::core::runtime::Runtime> runtime(std::move(fresh));
  auto [sender, receiver] = app::make_shutdown();
  auto host = std::make_shared<app::host::SessionHost>(platform::launch::LaunchSpec{}, sender, true);
  (void)bench::wait_for(*on, data.database->message_counts());  // fills the cache

  std::uint64_t open = 0;
  for (auto _ : state) {
    const auto copy = *settings.lock_anyway();
    const auto counts = bench::wait_for(*on, data.database->message_counts());
    platform::tray::TrayState tray;
    {
      auto held = runtime.lock_anyway();
      tray = app::host::tray_state(copy, *held, counts, domain::model::now_ms());
    }
    open += tray.open;
    (void)host->dispatch([tray = std::move(tray), host]() { app::host::apply_tray_update(tray, *host); });
  }
  benchmark::DoNotOptimize(open);
  // After the timed loop: the main thread serves the queued updates.
  tovu_session_dispatch([](void*) { tovu_session_stop(); }, nullptr);
  tovu_session_run();
}
BENCHMARK(BM_SessionStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
