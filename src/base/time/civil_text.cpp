/*
 * Reads and writes dates and times of day as text. Each reader moves one position through the
 * text, field by field, and its chain of conditions stops at the first piece that does not fit;
 * only then are the values themselves checked.
 */
#include "base/time/civil_text.h"

#include <fmt/format.h>

#include <cstddef>

namespace tovu::timefmt {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of min_width to max_width digits at `pos` and advances it.
bool read_number(std::string_view text, std::size_t& pos, std::size_t min_width, std::size_t max_width,
                 int& value) {
  std::size_t width = 0;
  value = 0;
  // The width limit, at most 4 for the callers here, also keeps `value` from overflowing.
  while (width < max_width && pos + width < text.size() && is_digit(text[pos + width])) {
    value = value * 10 + (text[pos + width] - '0');
    ++width;
  }
  if (width < min_width) return false;
  // A further digit would make the field wider than allowed.
  if (pos + width < text.size() && is_digit(text[pos + width])) return false;
  // The position moves only on success, though `value` may already be overwritten on failure.
  pos += width;
  return true;
}

bool read_char(std::string_view text, std::size_t& pos, char expected) {
  if (pos >= text.size() || text[pos] != expected) return false;
  ++pos;
  return true;
}

}  // namespace

Result<CivilDate> parse_date(std::string_view text, Digits digits) {
  const std::size_t min_width = digits == Digits::two ? 2 : 1;
  CivilDate date;
  std::size_t pos = 0;
  // With Digits::two "2026-1-5" fails at the month; with one_or_two it is read. The final position
  // test rejects trailing characters.
  if (!read_number(text, pos, 4, 4, date.year) || !read_char(text, pos, '-') ||
      !read_number(text, pos, min_width, 2, date.month) || !read_char(text, pos, '-') ||
      !read_number(text, pos, min_width, 2, date.day) || pos != text.size()) {
    return fail("invalid date");
  }
  // Digits alone would let 2026-02-30 through.
  if (!is_valid_date(date)) return fail("invalid date");
  return date;
}

Result<TimeOfDay> parse_time_of_day(std::string_view text, Digits digits) {
  const std::size_t min_width = digits == Digits::two ? 2 : 1;
  TimeOfDay time;
  std::size_t pos = 0;
  if (!read_number(text, pos, min_width, 2, time.hour) || !read_char(text, pos, ':') ||
      !read_number(text, pos, min_width, 2, time.minute) || pos != text.size()) {
    return fail("invalid time of day");
  }
  if (time.hour > 23 || time.minute > 59) return fail("invalid time of day");
  return time;
}

std::string format_date(const CivilDate& date) {
  // The sign is written apart because a width of 4 would count it: year -5 becomes "-0005", not
  // "-005".
  if (date.year < 0) return fmt::format("-{:04}-{:02}-{:02}", -static_cast<long>(date.year), date.month, date.day);
  return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

std::string format_time_of_day(const TimeOfDay& time) { return fmt::format("{:02}:{:02}", time.hour, time.minute); }

}  // namespace tovu::timefmt
