// Local-time conversions as a daily reminder search makes them: up to 370
// days of 24 times each in a zone with clock changes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/time/civil.h"
#include "base/time/zone.h"

namespace {

using tovu::timefmt::CivilDateTime;

// Walks the dates by day number, so month ends and leap days need no handling here. An unknown
// zone name ends the benchmark with an error before any timing.
void daily_search(benchmark::State& state, const char* zone_name, int first_year) {
  const auto zone = tovu::timefmt::zone(zone_name);
  if (!zone) {
    state.SkipWithError("zone not found");
    return;
  }
  const std::int64_t first_day = *tovu::timefmt::days_from_civil({first_year, 1, 1});
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::int64_t day = first_day; day < first_day + 370; ++day) {
      const auto date = *tovu::timefmt::civil_from_days(day);
      for (int hour = 0; hour < 24; ++hour) {
        // A local time that gets no result adds nothing to the sum, but still counts as an item
        // below.
        const auto instants = tovu::timefmt::from_local(*zone, CivilDateTime{date, hour, 30, 0, 0});
        if (instants) sum += instants->earlier;
      }
    }
    // Uses the sum, so the compiler cannot drop the conversions as dead work.
    benchmark::DoNotOptimize(sum);
  }
  // One iteration is 370 * 24 = 8,880 conversions, so the reported rate is per conversion, not per
  // search.
  state.SetItemsProcessed(state.iterations() * 370 * 24);
}

// From 1 January 2026, 370 days run through 5 January 2027.
void BM_DailySearchListedYears(benchmark::State& state) { daily_search(state, "America/New_York", 2026); }
void BM_DailySearchClosingRule(benchmark::State& state) { daily_search(state, "America/New_York", 2040); }

void BM_ToLocal(benchmark::State& state) {
  const auto zone = tovu::timefmt::zone("America/New_York");
  std::int64_t ms = 1'794'614'400'000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovu::timefmt::to_local(*zone, ms));
    // Moves on an hour each time, so the conversions cross clock changes instead of repeating one
    // instant.
    ms += 3'600'000;
  }
}

}  // namespace

BENCHMARK(BM_DailySearchListedYears);
BENCHMARK(BM_DailySearchClosingRule);
BENCHMARK(BM_ToLocal);
