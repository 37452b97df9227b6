// One tick of the caption panel with its drawing: the reveal, fade and
// countdown step, then the card painted as its window paints it (Cairo and
// Pango into an image of the card's size). A 200-character caption, mid
// reveal. The panel ticks 30 times a second, so a tick must stay well under
// 33 ms; the target is a median under 4 ms.
//
//   build/release/bench_caption_tick --benchmark_repetitions=10
#include <benchmark/benchmark.h>

#include <string>

#include "TovuNative/caption_hud.h"
#include "TovuNative/windows.h"

namespace {

void CaptionTickWithDrawing(benchmark::State& state) {
  std::string text;
  while (text.size() < 200) text += "Your parcel arrives today between two and four. ";
  text.resize(200);
  tovu::native::CaptionView view({"bench", "Mail", text, false, std::nullopt, false, 0}, 520, 800, 0);
  double now = 1.5;  // halfway through the reveal
  for (auto _ : state) {
    benchmark::DoNotOptimize(view.tick({.now = now, .in_window = true}));
    tovu::native::paint_caption_offscreen(view);
    now += 1e-6;
  }
}
BENCHMARK(CaptionTickWithDrawing)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
