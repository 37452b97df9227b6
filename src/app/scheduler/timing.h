// The clock and the time limits of the background workers, in one record
// so that tests can run the workers against a clock they move and with
// short waits.
//
//   app::scheduler::Timing timing;                 // wall clock, the service's limits
//   timing.clock = [&] { return fake_now; };       // every "now" of a worker
//   timing.pause = std::chrono::milliseconds(10);
#ifndef TOVU_APP_SCHEDULER_TIMING_H_
#define TOVU_APP_SCHEDULER_TIMING_H_

#include <chrono>
#include <cstdint>
#include <functional>

#include "base/runtime/timer.h"
#include "domain/model/clock.h"

namespace tovu::app::scheduler {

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
  // that a tick ends within 2 s of its document).
  runtime::Clock::duration calendar_pause = std::chrono::seconds(30);
  runtime::Clock::duration calendar_cache = std::chrono::seconds(300);
  runtime::Clock::duration calendar_fetch = std::chrono::seconds(15);
  runtime::Clock::duration calendar_parse = std::chrono::seconds(1);
  // The notification collection: the pause after a pass (and after a
  // failed source list).
  runtime::Clock::duration notification_pause = std::chrono::seconds(3);

  std::int64_t now() const { return clock ? clock() : domain::model::now_ms(); }
};

// The piece size of the content pipeline for the summary model's context
// size: context_tokens less 3,072, kept within 512 and 4,000.
inline std::uint64_t piece_bytes(std::uint32_t context_tokens) {
  const std::int64_t left = static_cast<std::int64_t>(context_tokens) - 3072;
  if (left < 512) return 512;
  return left > 4000 ? 4000 : static_cast<std::uint64_t>(left);
}

}  // namespace tovu::app::scheduler

#endif  // TOVU_APP_SCHEDULER_TIMING_H_
