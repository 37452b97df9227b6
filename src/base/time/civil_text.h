// The text forms of calendar dates ("%Y-%m-%d", 2026-11-14) and times of
// day ("%H:%M", 07:30).
//
// Readers take the whole text and nothing else: no white space, no sign, no
// trailing characters. By default every field has its full width (four-digit
// year, two-digit month, day, hour and minute); Digits::one_or_two also takes
// one-digit month, day, hour and minute, the way strptime does. Dates must be
// real calendar dates; times of day run from 00:00 to 23:59.
#ifndef TOVU_BASE_TIME_CIVIL_TEXT_H_
#define TOVU_BASE_TIME_CIVIL_TEXT_H_

#include <compare>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time/civil.h"

namespace tovu::timefmt {

struct TimeOfDay {
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  auto operator<=>(const TimeOfDay&) const = default;
};

enum class Digits { two, one_or_two };

Result<CivilDate> parse_date(std::string_view text, Digits digits = Digits::two);
Result<TimeOfDay> parse_time_of_day(std::string_view text, Digits digits = Digits::two);

// "2026-11-14": years 0 to 9999 in four digits (others with a sign and at
// least four digits), month and day in two.
std::string format_date(const CivilDate& date);
// "07:30".
std::string format_time_of_day(const TimeOfDay& time);

}  // namespace tovu::timefmt

#endif  // TOVU_BASE_TIME_CIVIL_TEXT_H_
