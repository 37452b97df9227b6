/*
 * Builds an instant from date and time fields, doing the sum itself because from_civil rejects
 * second 60.
 */
#include "base/time/offset_date_time.h"

namespace tovu::timefmt {

Result<OffsetDateTime> make_offset_date_time(const CivilDate& date, int hour, int minute, int second,
                                             std::uint32_t nanosecond, std::int32_t offset_seconds) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60 ||
      nanosecond > 999'999'999) {
    return fail("invalid time of day");
  }
  auto days = days_from_civil(date);
  if (!days) return fail(days.error());
  OffsetDateTime value;
  value.seconds = *days * 86'400 + hour * 3600 + minute * 60 + second - offset_seconds;
  value.nanosecond = nanosecond;
  value.offset_seconds = offset_seconds;
  // Kept as a flag because 23:59:60 and 00:00:00 of the next day give the same `seconds`.
  value.leap_second = second == 60;
  return value;
}

}  // namespace tovu::timefmt
