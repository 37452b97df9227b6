#include "base/time/posix_tz.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/time/civil.h"

namespace tovu::timefmt {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Parser {
  std::string_view text;
  std::size_t pos = 0;

  bool at_end() const { return pos >= text.size(); }
  char peek() const { return at_end() ? '\0' : text[pos]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos;
    return true;
  }

  bool number(int max_digits, int& value) {
    int digits = 0;
    value = 0;
    while (digits < max_digits && is_digit(peek())) {
      value = value * 10 + (text[pos++] - '0');
      ++digits;
    }
    return digits > 0;
  }

  // A zone abbreviation: three or more letters, or "<...>" of letters,
  // digits, "+" and "-".
  bool name() {
    if (take('<')) {
      const std::size_t start = pos;
      while (is_alpha(peek()) || is_digit(peek()) || peek() == '+' || peek() == '-') ++pos;
      return pos > start && take('>');
    }
    const std::size_t start = pos;
    while (is_alpha(peek())) ++pos;
    return pos - start >= 3;
  }

  // [+-]hh[:mm[:ss]], hours up to 167.
  bool duration(std::int32_t& seconds) {
    int sign = 1;
    if (take('-')) {
      sign = -1;
    } else {
      take('+');
    }
    int hours = 0;
    int minutes = 0;
    int secs = 0;
    if (!number(3, hours) || hours > 167) return false;
    if (take(':')) {
      if (!number(2, minutes) || minutes > 59) return false;
      if (take(':') && (!number(2, secs) || secs > 59)) return false;
    }
    seconds = sign * (hours * 3600 + minutes * 60 + secs);
    return true;
  }

  bool change(PosixChange& change) {
    if (take('J')) {
      change.kind = PosixChange::Kind::julian_no_leap;
      if (!number(3, change.day) || change.day < 1 || change.day > 365) return false;
    } else if (take('M')) {
      change.kind = PosixChange::Kind::month_week_day;
      if (!number(2, change.month) || change.month < 1 || change.month > 12 || !take('.') ||
          !number(1, change.week) || change.week < 1 || change.week > 5 || !take('.') || !number(1, change.day) ||
          change.day > 6) {
        return false;
      }
    } else {
      change.kind = PosixChange::Kind::julian_zero;
      if (!number(3, change.day) || change.day > 365) return false;
    }
    change.time = 7200;
    if (take('/')) return duration(change.time);
    return true;
  }
};

// Days since the epoch of the day on which a change falls in `year`.
std::int64_t change_day(const PosixChange& change, std::int64_t year) {
  const std::int64_t january_first = days_from_civil_unchecked(year, 1, 1);
  switch (change.kind) {
    case PosixChange::Kind::julian_no_leap:
      return january_first + change.day - 1 + (is_leap_year(year) && change.day >= 60 ? 1 : 0);
    case PosixChange::Kind::julian_zero:
      return january_first + change.day;
    case PosixChange::Kind::month_week_day:
      break;
  }
  const std::int64_t month_first = days_from_civil_unchecked(year, change.month, 1);
  std::int64_t day = month_first + floor_mod(change.day - weekday(month_first), 7) + 7 * (change.week - 1);
  while (day - month_first >= days_in_month(year, change.month)) day -= 7;
  return day;
}

// The instant of a change in `year`, its wall time read at `offset_before`.
std::int64_t change_instant(const PosixChange& change, std::int64_t year, std::int32_t offset_before) {
  return change_day(change, year) * 86'400 + change.time - offset_before;
}

}  // namespace

Result<PosixTz> parse_posix_tz(std::string_view text) {
  const auto invalid = [] { return fail("invalid POSIX TZ rule"); };
  Parser parser{text};
  PosixTz tz;
  std::int32_t west = 0;
  if (!parser.name() || !parser.duration(west)) return invalid();
  tz.standard_offset = -west;
  if (parser.at_end()) return tz;

  if (!parser.name()) return invalid();
  PosixDaylight daylight;
  daylight.offset = tz.standard_offset + 3600;
  if (parser.peek() != ',') {
    if (!parser.duration(west)) return invalid();
    daylight.offset = -west;
  }
  if (!parser.take(',') || !parser.change(daylight.start) || !parser.take(',') || !parser.change(daylight.end) ||
      !parser.at_end()) {
    return invalid();
  }
  tz.daylight = daylight;
  return tz;
}

std::int32_t posix_offset_at(const PosixTz& tz, std::int64_t utc_seconds) {
  if (!tz.daylight) return tz.standard_offset;
  const PosixDaylight& daylight = *tz.daylight;
  // The changes of the years around the instant bracket it whatever the
  // offsets and however late in a year a change lies; the year is only
  // estimated (400 years have 146097 days), so two years on either side.
  const std::int64_t year = 1970 + floor_div(floor_div(utc_seconds, 86'400) * 400, 146'097);
  struct Change {
    std::int64_t instant;
    bool to_daylight;
  };
  std::array<Change, 10> changes{};
  std::size_t count = 0;
  for (std::int64_t y = year - 2; y <= year + 2; ++y) {
    changes[count++] = {change_instant(daylight.end, y, daylight.offset), false};
    changes[count++] = {change_instant(daylight.start, y, tz.standard_offset), true};
  }
  // At equal instants the end comes first, so a rule that ends daylight time
  // exactly when it starts again (all-year daylight time) stays in it.
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return a.instant != b.instant ? a.instant < b.instant : !a.to_daylight && b.to_daylight;
  });
  bool in_daylight = false;
  for (const Change& change : changes) {
    if (change.instant > utc_seconds) break;
    in_daylight = change.to_daylight;
  }
  return in_daylight ? daylight.offset : tz.standard_offset;
}

}  // namespace tovu::timefmt
