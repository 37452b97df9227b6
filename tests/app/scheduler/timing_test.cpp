// Whether the wall clock kept pace with the steady clock between two
// readings: slow readings are not taken for a clock that was set, a clock
// set back or forth, or standing still, is.
#include "app/scheduler/timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovu::app::scheduler {
namespace {

using namespace std::chrono_literals;

TEST(KeptPace, HoldsWhileTheWallClockMovesWithTheSteadyOneHoweverSlowTheReadings) {
  constexpr std::int64_t kDay = 86'400'000;
  const runtime::Clock::time_point t0 = runtime::Clock::now();
  const std::int64_t wall = 1'800'000'000'000;
  struct Case {
    std::string name;
    WallReading earlier, later;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"moved alike", {wall, t0, t0}, {wall + 10'000, t0 + 10s, t0 + 10s}, true},
      {"within the slack", {wall, t0, t0}, {wall + 10'900, t0 + 10s, t0 + 10s}, true},
      {"past the slack", {wall, t0, t0}, {wall + 11'100, t0 + 10s, t0 + 10s}, false},
      // Each reading took 3 s; the wall clock was read late in the first
      // and early in the second.
      {"slow readings", {wall, t0, t0 + 3s}, {wall + 7'000, t0 + 10s, t0 + 13s}, true},
      {"slow readings the other way", {wall + 3'000, t0, t0 + 3s}, {wall + 16'000, t0 + 10s, t0 + 13s}, true},
      {"stood still", {wall, t0, t0}, {wall, t0 + 5s, t0 + 5s}, false},
      {"set back half a year", {wall, t0, t0}, {wall + 10 - 182 * kDay, t0 + 10ms, t0 + 10ms}, false},
      {"read half a year behind first", {wall - 182 * kDay, t0, t0}, {wall + 10, t0 + 10ms, t0 + 10ms}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kept_pace(c.earlier, c.later, 1s), c.kept) << c.name;
  }
}

}  // namespace
}  // namespace tovu::app::scheduler
