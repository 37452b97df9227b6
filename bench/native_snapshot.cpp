// The native snapshot with warm caches: a test PulseAudio server with null
// sinks, logind's mock on a private bus and Xvfb, all started here; the
// time of one tovu_native_snapshot (the presence worker takes one a second
// and the delivery gates more).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "TovuNative/bridge.h"
#include "TovuNative/session.h"
#include "TovuNative/snapshot.h"
#include "tests/native/desktop_servers.h"

namespace {

namespace desktop = tovu::testing::desktop;

// The servers, started once for every repetition (the bridge keeps its
// connections to them).
struct Servers {
  desktop::PulseServer pulse;
  desktop::LogindBus bus;
  desktop::XServer x;
  bool ready = false;

  Servers() {
    ready = pulse.ready() && bus.ready() && x.ready() &&
            bus.call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock.AddSession",
                     {"b1", "seat0", "uint32 0", "root", "true"})
                .exit.success();
    ::setenv("XDG_SESSION_ID", "b1", 1);
    tovu_native_initialize();
  }
};

void BM_NativeSnapshot(benchmark::State& state) {
  static Servers servers;  // stopped when the process ends
  if (!servers.ready) {
    state.SkipWithError("a test server did not start");
    return;
  }
  // Warm: the watches are in place and the sound server's state is read.
  tovu_native_free(tovu_native_snapshot());
  desktop::run_until([] { return true; });
  for (auto _ : state) {
    char* text = tovu_native_snapshot();
    benchmark::DoNotOptimize(text);
    tovu_native_free(text);
  }
  desktop::run_until([] { return true; });  // the queued input refreshes
}
BENCHMARK(BM_NativeSnapshot)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
