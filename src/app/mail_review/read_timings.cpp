/*
 * Keeps the process-wide time limits as millisecond counts in two atomics, which start from the
 * ReadTimings defaults.
 */
#include "app/mail_review/read_timings.h"

#include <atomic>

namespace tovu::app::mail_review {

namespace {

std::atomic<std::chrono::milliseconds::rep> original_read_ms{ReadTimings{}.original_read.count()};
std::atomic<std::chrono::milliseconds::rep> reading_budget_ms{ReadTimings{}.reading_budget.count()};

}  // namespace

ReadTimings read_timings() {
  // Each call builds a fresh copy, so a caller keeps the limits it read until it asks again.
  return ReadTimings{std::chrono::milliseconds(original_read_ms.load()),
                     std::chrono::milliseconds(reading_budget_ms.load())};
}

void set_read_timings(ReadTimings timings) {
  original_read_ms.store(timings.original_read.count());
  reading_budget_ms.store(timings.reading_budget.count());
}

}  // namespace tovu::app::mail_review
