/*
 * Converts between calendar dates, day numbers counted from 1970-01-01 and millisecond instants.
 * The day number is the common ground: dates and instants both pass through it, and adding days is
 * plain addition there. Ranges are checked before the unchecked era formula or its inverse runs,
 * and a failed inner conversion is handed on to the caller.
 */
#include "base/time/civil.h"

namespace tovu::timefmt {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kMsPerDay = kSecondsPerDay * 1000;

// Derived from the year limits, so the range of day numbers accepted always matches the range of
// dates accepted.
constexpr std::int64_t kFirstDay = days_from_civil_unchecked(kMinYear, 1, 1);
constexpr std::int64_t kLastDay = days_from_civil_unchecked(kMaxYear, 12, 31);

}  // namespace

bool is_leap_year(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int days_in_month(std::int64_t year, int month) {
  constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kLengths[month - 1];
}

bool is_valid_date(const CivilDate& date) {
  // A month outside 1 to 12 has length 0, so no day from 1 up can pass; that is the month check.
  return date.year >= kMinYear && date.year <= kMaxYear && date.day >= 1 &&
         date.day <= days_in_month(date.year, date.month);
}

Result<std::int64_t> days_from_civil(const CivilDate& date) {
  if (!is_valid_date(date)) return fail("invalid calendar date");
  return days_from_civil_unchecked(date.year, date.month, date.day);
}

// The inverse of days_from_civil_unchecked, by the same eras.
Result<CivilDate> civil_from_days(std::int64_t days) {
  if (days < kFirstDay || days > kLastDay) return fail("date out of range");
  // Moves day 0 from 1970-01-01 to 0000-03-01. Starting years in March puts the leap day last, so
  // it shifts no other month.
  const std::int64_t shifted = days + 719468;
  const std::int64_t era = floor_div(shifted, 146097);
  const std::int64_t day_of_era = shifted - era * 146097;
  // Takes out the leap days before dividing by 365. Day 0 gives era 4, day of era 135080, year of
  // era 369 and day of year 306, hence month index 10 and January 1; the year is 369 + 1600 + 1 =
  // 1970.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 is March
  const int day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const int month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{static_cast<int>(year), month, day};
}

Result<CivilDate> add_days(const CivilDate& date, std::int64_t days) {
  auto start = days_from_civil(date);
  if (!start) return fail(start.error());
  // Both bounds lie far inside the 64-bit range, so only `days` can overflow.
  if (days > kLastDay - *start || days < kFirstDay - *start) return fail("date out of range");
  return civil_from_days(*start + days);
}

// Flooring keeps days before the epoch in 0 to 6: day -1 gives 3, Wednesday.
int weekday(std::int64_t days) { return static_cast<int>(floor_mod(days + 4, 7)); }  // 1970-01-01: Thursday

Result<CivilDateTime> to_civil(std::int64_t ms, std::int32_t offset_seconds) {
  const std::int64_t day = floor_div(ms, kMsPerDay);
  // The offset is applied to the day and the time of day separately, so no
  // sum can leave the 64-bit range.
  std::int64_t ms_of_day = floor_mod(ms, kMsPerDay) + static_cast<std::int64_t>(offset_seconds) * 1000;
  // The offset can push the time of day below zero or past midnight, and the carry goes to the
  // day. For -1 ms at +3600 s, 89999999 ms carries one day: 1970-01-01 00:59:59.999.
  const std::int64_t local_day = day + floor_div(ms_of_day, kMsPerDay);
  ms_of_day = floor_mod(ms_of_day, kMsPerDay);
  auto date = civil_from_days(local_day);
  if (!date) return fail(date.error());
  CivilDateTime civil;
  civil.date = *date;
  civil.hour = static_cast<int>(ms_of_day / 3'600'000);
  civil.minute = static_cast<int>(ms_of_day / 60'000 % 60);
  civil.second = static_cast<int>(ms_of_day / 1000 % 60);
  civil.millisecond = static_cast<int>(ms_of_day % 1000);
  return civil;
}

Result<std::int64_t> from_civil(const CivilDateTime& civil, std::int32_t offset_seconds) {
  if (civil.hour < 0 || civil.hour > 23 || civil.minute < 0 || civil.minute > 59 || civil.second < 0 ||
      civil.second > 59 || civil.millisecond < 0 || civil.millisecond > 999) {
    return fail("invalid time of day");
  }
  auto days = days_from_civil(civil.date);
  if (!days) return fail(days.error());
  // At most about 1.2e15 ms from the epoch: far inside the 64-bit range.
  const std::int64_t seconds = *days * kSecondsPerDay + civil.hour * 3600 + civil.minute * 60 + civil.second -
                               offset_seconds;
  return seconds * 1000 + civil.millisecond;
}

}  // namespace tovu::timefmt
