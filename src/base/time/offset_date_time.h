// An instant read from a date-time text together with the UTC offset it was
// written in, so that callers can take both the instant and the writer's
// local date and time.
//
// A text with second 60 (a leap second) is kept as the instant one second
// after second 59 of that minute, the same instant as second 0 of the next
// minute, and marks `leap_second`; the milliseconds of such a text are those
// of `seconds * 1000 + fraction`, as if the minute had 61 seconds.
#ifndef TOVU_BASE_TIME_OFFSET_DATE_TIME_H_
#define TOVU_BASE_TIME_OFFSET_DATE_TIME_H_

#include <cstdint>

#include "base/error.h"
#include "base/time/civil.h"

namespace tovu::timefmt {

struct OffsetDateTime {
  std::int64_t seconds = 0;         // since the Unix epoch
  std::uint32_t nanosecond = 0;     // 0 to 999999999, the fraction as written
  std::int32_t offset_seconds = 0;  // UTC offset of the text, east positive
  bool leap_second = false;         // the text said second 60

  // Milliseconds since the epoch; the rest of the fraction is dropped, so
  // this rounds towards minus infinity.
  std::int64_t milliseconds() const { return seconds * 1000 + nanosecond / 1'000'000; }
};

// The value of a date-time written at a UTC offset; checks that the date
// exists, hour <= 23, minute <= 59 and second <= 60.
Result<OffsetDateTime> make_offset_date_time(const CivilDate& date, int hour, int minute, int second,
                                             std::uint32_t nanosecond, std::int32_t offset_seconds);

// The date and time as they read at the text's own offset.
inline Result<CivilDateTime> local_civil(const OffsetDateTime& value) {
  return to_civil(value.milliseconds(), value.offset_seconds);
}

}  // namespace tovu::timefmt

#endif  // TOVU_BASE_TIME_OFFSET_DATE_TIME_H_
