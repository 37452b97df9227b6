/*
 * Converts between RFC 3339 text and date-times. Reading moves one position through the text with
 * read_fixed and read_char, which advance it only on success, and the first mismatch refuses the
 * whole text; the collected fields then go to make_offset_date_time. Writing starts from epoch
 * milliseconds, has to_civil work out the local fields, and refuses offsets and years that the
 * form cannot hold.
 */
#include "base/time/rfc3339.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdlib>

#include "base/time/civil.h"

namespace tovu::timefmt {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exactly `width` digits at `pos`.
bool read_fixed(std::string_view text, std::size_t& pos, std::size_t width, int& value) {
  // On failure `pos` stays where it was, but `value` may hold part of a number, so callers must
  // give up at once.
  if (pos + width > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const char c = text[pos + i];
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  pos += width;
  return true;
}

bool read_char(std::string_view text, std::size_t& pos, char expected) {
  if (pos >= text.size() || text[pos] != expected) return false;
  ++pos;
  return true;
}

}  // namespace

Result<OffsetDateTime> parse_rfc3339(std::string_view text) {
  const auto invalid = [] { return fail("invalid RFC 3339 date-time"); };
  CivilDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::size_t pos = 0;
  if (!read_fixed(text, pos, 4, date.year) || !read_char(text, pos, '-') || !read_fixed(text, pos, 2, date.month) ||
      !read_char(text, pos, '-') || !read_fixed(text, pos, 2, date.day)) {
    return invalid();
  }
  if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')) return invalid();
  ++pos;
  if (!read_fixed(text, pos, 2, hour) || !read_char(text, pos, ':') || !read_fixed(text, pos, 2, minute) ||
      !read_char(text, pos, ':') || !read_fixed(text, pos, 2, second)) {
    return invalid();
  }

  std::uint32_t nanosecond = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    std::size_t digits = 0;
    for (; pos < text.size() && is_digit(text[pos]); ++pos, ++digits) {
      // Digits after the ninth are still consumed and counted but not added, which keeps the value
      // below 1,000,000,000 and within 32 bits.
      if (digits < 9) nanosecond = nanosecond * 10 + static_cast<std::uint32_t>(text[pos] - '0');
    }
    if (digits == 0) return invalid();
    // Scales a short fraction up to nanoseconds: ".25" has read 25 and is multiplied by ten seven
    // times, giving 250,000,000.
    for (; digits < 9; ++digits) nanosecond *= 10;
  }

  std::int32_t offset = 0;
  if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
    ++pos;
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    const bool west = text[pos] == '-';
    ++pos;
    int offset_hours = 0;
    int offset_minutes = 0;
    if (!read_fixed(text, pos, 2, offset_hours) || !read_char(text, pos, ':') ||
        !read_fixed(text, pos, 2, offset_minutes) || offset_hours > 23 || offset_minutes > 59) {
      return invalid();
    }
    offset = (offset_hours * 3600 + offset_minutes * 60) * (west ? -1 : 1);
  } else {
    return invalid();
  }
  if (pos != text.size()) return invalid();

  // The reads above checked the date and time of day for digits alone, so "2026-02-30" gets as far
  // as this call.
  auto value = make_offset_date_time(date, hour, minute, second, nanosecond, offset);
  if (!value) return invalid();
  return value;
}

Result<std::string> format_rfc3339(std::int64_t ms, std::int32_t offset_seconds, Rfc3339Format format) {
  // The largest offset that passes is 86,340 seconds, written "+23:59".
  if (offset_seconds % 60 != 0 || offset_seconds <= -86'400 || offset_seconds >= 86'400) {
    return fail("UTC offset cannot be written in RFC 3339");
  }
  auto civil = to_civil(ms, offset_seconds);
  // The year tested is the local one: 20:00 UTC on 31 December 9999 fails at +08:00, where it is
  // already year 10000.
  if (!civil || civil->date.year < 0 || civil->date.year > 9999) {
    return fail("instant cannot be written in RFC 3339");
  }
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", civil->date.year, civil->date.month,
                                civil->date.day, civil->hour, civil->minute, civil->second);
  // With whole_seconds the milliseconds are dropped, not rounded. Padding matters here: 5 ms must
  // read ".005".
  if (!format.whole_seconds && civil->millisecond != 0) out += fmt::format(".{:03}", civil->millisecond);
  if (offset_seconds == 0 && format.z_for_utc) {
    out += 'Z';
  } else {
    // The sign is written separately, so the division works on the magnitude: -19800 gives 330
    // minutes and "-05:30".
    const int minutes = std::abs(offset_seconds) / 60;
    out += fmt::format("{}{:02}:{:02}", offset_seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
  }
  return out;
}

}  // namespace tovu::timefmt
