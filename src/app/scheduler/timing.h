// The clock and the time limits of the background workers, in one record
// so that tests can run the workers against a clock they move and with
// short waits.
//
//   app::scheduler::Timing timing;                 // wall clock, the service's limits
//   timing.clock = [&] { return fake_now; };       // every "now" of a worker
//   timing.pause = std::chrono::milliseconds(10);
//   auto start = timing.read_wall();                // ... work that went by start.ms ...
//   if (!kept_pace(start, timing.read_wall(), 1s))  // the clock was set, or read wrong
#ifndef TOVU_APP_SCHEDULER_TIMING_H_
#define TOVU_APP_SCHEDULER_TIMING_H_

#include <chrono>
#include <cstdint>
#include <functional>

#include "base/runtime/timer.h"
#include "domain/model/clock.h"

namespace tovu::app::scheduler {

// One reading of the wall clock (ms since the Unix epoch) between two of
// the steady clock.
struct WallReading {
  std::int64_t ms = 0;
  runtime::Clock::time_point before;
  runtime::Clock::time_point after;
};

struct Timing {
  // Wall-clock milliseconds since the Unix epoch; unset: the real clock.
  std::function<std::int64_t()> clock;
  runtime::Clock::duration pause = std::chrono::seconds(1);                 // between passes
  runtime::Clock::duration attempt_limit = std::chrono::seconds(900);       // one summary attempt
  runtime::Clock::duration heartbeat = std::chrono::seconds(30);            // while a review runs
  runtime::Clock::duration translation_budget = std::chrono::seconds(900);  // one full translation
  runtime::Clock::duration retention_interval = std::chrono::hours(1);
  runtime::Clock::duration live_classification = std::chrono::seconds(20);  // one live mail
  // The mail worker: the scheduler's pass, and the second its back-offs
  // (connection 5 s doubling to 300 s, waiting 5 s doubling to 60 s), the
  // 10 s retry after a storage failure and the timed polling count in.
  runtime::Clock::duration mail_pass = std::chrono::seconds(3);
  runtime::Clock::duration mail_second = std::chrono::seconds(1);
  // The calendar: the pause between ticks, how long a downloaded
  // subscription is used again, the limit of one download and the time
  // one reading of its events may take (one event past it finishes, so
  // that a tick ends within 2 s of its document); and the pause after a
  // tick whose wall clock, read again as the tick ends, has not moved with
  // the steady clock (it was set, or one of the readings was wrong).
  runtime::Clock::duration calendar_pause = std::chrono::seconds(30);
  runtime::Clock::duration calendar_recheck = std::chrono::milliseconds(250);
  runtime::Clock::duration calendar_cache = std::chrono::seconds(300);
  runtime::Clock::duration calendar_fetch = std::chrono::seconds(15);
  runtime::Clock::duration calendar_parse = std::chrono::seconds(1);
  // The notification collection: the pause after a pass (and after a
  // failed source list).
  runtime::Clock::duration notification_pause = std::chrono::seconds(3);

  std::int64_t now() const { return clock ? clock() : domain::model::now_ms(); }
  WallReading read_wall() const {
    WallReading reading;
    reading.before = runtime::Clock::now();
    reading.ms = now();
    reading.after = runtime::Clock::now();
    return reading;
  }
};

// Whether the wall clock moved from `earlier` to `later` as far as the
// steady clock did, give or take `slack` and however long each reading
// took: false when the clock was set in between or one of the two
// readings was wrong.
inline bool kept_pace(const WallReading& earlier, const WallReading& later, runtime::Clock::duration slack) {
  using std::chrono::milliseconds;
  const std::int64_t least = std::chrono::floor<milliseconds>(later.before - earlier.after - slack).count();
  const std::int64_t most = std::chrono::ceil<milliseconds>(later.after - earlier.before + slack).count();
  const std::int64_t moved = later.ms - earlier.ms;
  return moved >= least && moved <= most;
}

// The piece size of the content pipeline for the summary model's context
// size: context_tokens less 3,072, kept within 512 and 4,000.
inline std::uint64_t piece_bytes(std::uint32_t context_tokens) {
  const std::int64_t left = static_cast<std::int64_t>(context_tokens) - 3072;
  if (left < 512) return 512;
  return left > 4000 ? 4000 : static_cast<std::uint64_t>(left);
}

}  // namespace tovu::app::scheduler

#endif  // TOVU_APP_SCHEDULER_TIMING_H_
