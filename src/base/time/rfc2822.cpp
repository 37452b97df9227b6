/*
 * Parses a mail date from left to right into an OffsetDateTime. A Reader holds the position, and
 * parse_rfc2822 takes the parts from it in order, calling skip_cfws between them; where the answer
 * of that call is checked, a separator is mandatory. The numbers are gathered as written and
 * judged together by make_offset_date_time after the text has been read to its end. A day name is
 * compared last, since it needs the finished date.
 */
#include "base/time/rfc2822.h"

#include <array>
#include <cstddef>
#include <optional>

#include "base/text/unicode.h"
#include "base/time/civil.h"

namespace tovu::timefmt {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_fws(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A reader over the text that skips folding white space and comments.
struct Reader {
  std::string_view text;
  std::size_t pos = 0;
  bool broken = false;  // an unterminated comment

  bool at_end() const { return pos >= text.size(); }
  // The end of the text reads as '\0', so callers can compare the next character without a bounds
  // check.
  char peek() const { return at_end() ? '\0' : text[pos]; }

  // Skips white space and comments; answers whether anything was skipped.
  bool skip_cfws() {
    const std::size_t start = pos;
    while (!at_end()) {
      if (is_fws(text[pos])) {
        ++pos;
      } else if (text[pos] == '(') {
        // The first pass consumes the opening parenthesis itself and raises the depth to 1, which
        // is why the test stands at the end of the loop. "(a(b)c)" goes through depths 1, 2, 1, 0.
        int depth = 0;
        do {
          if (at_end()) {
            // Some callers ignore the answer, so the failure must outlast this call: after the
            // zone in "+0000 (x" the position is at the end, and without the flag the text would
            // pass as complete.
            broken = true;
            return false;
          }
          const char c = text[pos++];
          if (c == '\\') {
            if (at_end()) {
              broken = true;
              return false;
            }
            // The escaped character is stepped over unread, so "\)" does not close the comment.
            ++pos;
          } else if (c == '(') {
            ++depth;
          } else if (c == ')') {
            --depth;
          }
        } while (depth > 0);
      } else {
        break;
      }
    }
    return pos > start;
  }

  // May return an empty view; callers notice because it matches none of their names.
  std::string_view word() {
    const std::size_t start = pos;
    while (!at_end() && is_alpha(text[pos])) ++pos;
    return text.substr(start, pos - start);
  }

  // A run of digits whose length lies between min_width and max_width.
  std::optional<int> number(std::size_t min_width, std::size_t max_width) {
    const std::size_t start = pos;
    int value = 0;
    while (!at_end() && is_digit(text[pos])) {
      // One digit too many fails here and is not left for the next part: "123" as a day is
      // refused, not read as 12 followed by "3".
      if (pos - start == max_width) return std::nullopt;
      value = value * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos - start < min_width) return std::nullopt;
    return value;
  }
};

// The index is the weekday number, 0 for Sunday, that parse_rfc2822 compares with weekday(), so
// the order matters.
constexpr std::array<std::string_view, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct ZoneName {
  std::string_view name;
  int hours;
};
constexpr std::array<ZoneName, 10> kZoneNames = {{{"UT", 0},
                                                  {"GMT", 0},
                                                  {"EST", -5},
                                                  {"EDT", -4},
                                                  {"CST", -6},
                                                  {"CDT", -5},
                                                  {"MST", -7},
                                                  {"MDT", -6},
                                                  {"PST", -8},
                                                  {"PDT", -7}}};

std::optional<std::int32_t> zone_offset(Reader& reader) {
  if (reader.peek() == '+' || reader.peek() == '-') {
    const bool west = reader.peek() == '-';
    ++reader.pos;
    const auto digits = reader.number(4, 4);
    if (!digits || *digits / 100 > 23 || *digits % 100 > 59) return std::nullopt;
    // The four digits are one number, split by 100: "-0530" gives 530, then 5 hours and 30
    // minutes, 19800 seconds, returned as -19800.
    const std::int32_t seconds = *digits / 100 * 3600 + *digits % 100 * 60;
    return west ? -seconds : seconds;
  }
  const std::string_view name = reader.word();
  for (const ZoneName& zone : kZoneNames) {
    if (text::equals_ignoring_ascii_case(name, zone.name)) return zone.hours * 3600;
  }
  // Military zones: their sign was defined backwards, so RFC 2822 reads
  // them all as an unknown offset (-0000).
  if (name.size() == 1 && name[0] != 'J' && name[0] != 'j') return 0;
  return std::nullopt;
}

}  // namespace

Result<OffsetDateTime> parse_rfc2822(std::string_view text) {
  const auto invalid = [] { return fail("invalid RFC 2822 date-time"); };
  Reader reader{text};
  reader.skip_cfws();

  std::optional<int> named_weekday;
  if (is_alpha(reader.peek())) {
    const std::string_view name = reader.word();
    for (std::size_t i = 0; i < kDayNames.size(); ++i) {
      if (text::equals_ignoring_ascii_case(name, kDayNames[i])) named_weekday = static_cast<int>(i);
    }
    if (!named_weekday) return invalid();
    reader.skip_cfws();
    if (reader.peek() != ',') return invalid();
    ++reader.pos;
    reader.skip_cfws();
  }

  CivilDate date;
  const auto day = reader.number(1, 2);
  if (!day || !reader.skip_cfws()) return invalid();
  date.day = *day;

  const std::string_view month_name = reader.word();
  // Zero marks a name not found, as matches give 1 to 12.
  date.month = 0;
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    if (text::equals_ignoring_ascii_case(month_name, kMonthNames[i])) date.month = static_cast<int>(i) + 1;
  }
  if (date.month == 0 || !reader.skip_cfws()) return invalid();

  // The width has to be measured, because the value loses leading zeros: "99" means 1999 but
  // "0099" stays year 99.
  const std::size_t year_start = reader.pos;
  const auto year = reader.number(2, 4);
  if (!year) return invalid();
  const std::size_t year_digits = reader.pos - year_start;
  date.year = *year;
  if (year_digits == 2) date.year += *year < 50 ? 2000 : 1900;
  // "126" gives 2026.
  if (year_digits == 3) date.year += 1900;
  if (!reader.skip_cfws()) return invalid();

  const auto hour = reader.number(2, 2);
  reader.skip_cfws();
  if (!hour || reader.peek() != ':') return invalid();
  ++reader.pos;
  reader.skip_cfws();
  const auto minute = reader.number(2, 2);
  if (!minute) return invalid();
  int second = 0;
  // Seconds are optional, so white space skipped in search of a second ":" is given back when
  // there is none. Otherwise the mandatory separator check before the zone would find nothing left
  // to skip and refuse "08:00 +0800".
  const std::size_t after_minute = reader.pos;
  reader.skip_cfws();
  if (reader.peek() == ':') {
    ++reader.pos;
    reader.skip_cfws();
    const auto seconds = reader.number(2, 2);
    if (!seconds) return invalid();
    second = *seconds;
  } else {
    reader.pos = after_minute;
  }
  if (!reader.skip_cfws()) return invalid();

  const auto offset = zone_offset(reader);
  if (!offset) return invalid();
  reader.skip_cfws();
  if (reader.broken || !reader.at_end()) return invalid();

  // Until here the day, hour, minute and second have been checked for their digit count alone, so
  // "25:61" gets this far.
  auto value = make_offset_date_time(date, *hour, *minute, second, 0, *offset);
  if (!value) return invalid();
  if (named_weekday) {
    // The named day belongs to the date as written, not to the UTC date.
    const auto days = days_from_civil(date);
    // "Sat, 14 Nov 2026 00:30 +0800" is accepted although it is still Friday in UTC.
    if (!days || weekday(*days) != *named_weekday) return invalid();
  }
  return value;
}

}  // namespace tovu::timefmt
