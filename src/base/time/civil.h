// Calendar arithmetic on the proleptic Gregorian calendar.
//
// Civil dates and date-times of years kMinYear to kMaxYear; instants are
// signed milliseconds since the Unix epoch. Conversions report values outside
// that range (or invalid fields) as errors instead of wrapping. Instants are
// split towards minus infinity, so -1 ms is 1969-12-31 23:59:59.999.
#ifndef TOVU_BASE_TIME_CIVIL_H_
#define TOVU_BASE_TIME_CIVIL_H_

#include <compare>
#include <cstdint>

#include "base/error.h"

namespace tovu::timefmt {

inline constexpr int kMinYear = -32767;
inline constexpr int kMaxYear = 32767;

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the length of the month
  auto operator<=>(const CivilDate&) const = default;
};

struct CivilDateTime {
  CivilDate date;
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
  int millisecond = 0;
  auto operator<=>(const CivilDateTime&) const = default;
};

bool is_leap_year(std::int64_t year);
// 28 to 31; 0 for a month outside 1 to 12.
int days_in_month(std::int64_t year, int month);
// A real calendar date within the supported years.
bool is_valid_date(const CivilDate& date);

// Days since 1970-01-01 and back.
Result<std::int64_t> days_from_civil(const CivilDate& date);
Result<CivilDate> civil_from_days(std::int64_t days);
Result<CivilDate> add_days(const CivilDate& date, std::int64_t days);
// 0 for Sunday to 6 for Saturday.
int weekday(std::int64_t days);

// The civil date-time of an instant at a fixed UTC offset (seconds east).
Result<CivilDateTime> to_civil(std::int64_t ms, std::int32_t offset_seconds = 0);
// The instant of a civil date-time at a fixed UTC offset.
Result<std::int64_t> from_civil(const CivilDateTime& civil, std::int32_t offset_seconds = 0);

// Division that rounds towards minus infinity (divisor > 0).
constexpr std::int64_t floor_div(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor < 0) ? quotient - 1 : quotient;
}
constexpr std::int64_t floor_mod(std::int64_t value, std::int64_t divisor) {
  const std::int64_t rest = value % divisor;
  return rest < 0 ? rest + divisor : rest;
}

// The arithmetic of days_from_civil without any check, by the era method
// (eras of 400 years, 146097 days each, counted from 0000-03-01); exact for
// |year| below 2^40.
constexpr std::int64_t days_from_civil_unchecked(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace tovu::timefmt

#endif  // TOVU_BASE_TIME_CIVIL_H_
