/*
 * Checks the reading and writing of dates as year-month-day and of times as hour:minute. Each text
 * is read twice, once in the default mode, which wants two digits in each field except the
 * four-digit year, and once with Digits::one_or_two, which also takes a single digit there.
 * Reading takes the whole text or gives nothing, and the numbers must form a real date or time of
 * day. Writing pads its fields with zeros.
 */
#include "base/time/civil_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tovu::timefmt {
namespace {

TEST(DateText, ReadsRealCalendarDates) {
  struct Case {
    std::string_view text;
    // The result of the default mode. Where it holds a value, the field after it holds the same
    // one, as the wider mode adds spellings but changes no meaning.
    std::optional<CivilDate> strict;
    std::optional<CivilDate> flexible;
  };
  // The year needs four digits in both modes, so "26" and "20261" fail. The wider mode has an
  // upper bound too: "011" is no month, while a mixture such as "2026-01-5" is accepted.
  const Case cases[] = {
      {"2026-11-14", CivilDate{2026, 11, 14}, CivilDate{2026, 11, 14}},
      {"2024-02-29", CivilDate{2024, 2, 29}, CivilDate{2024, 2, 29}},
      {"0000-01-01", CivilDate{0, 1, 1}, CivilDate{0, 1, 1}},
      {"2026-1-5", std::nullopt, CivilDate{2026, 1, 5}},
      {"2026-01-5", std::nullopt, CivilDate{2026, 1, 5}},
      {"2026-02-29", std::nullopt, std::nullopt},
      {"2026-11-31", std::nullopt, std::nullopt},
      {"2026-13-01", std::nullopt, std::nullopt},
      {"2026-00-10", std::nullopt, std::nullopt},
      {"2026-11-00", std::nullopt, std::nullopt},
      {"2026-011-14", std::nullopt, std::nullopt},
      {"26-11-14", std::nullopt, std::nullopt},
      {"20261-11-14", std::nullopt, std::nullopt},
      {"2026/11/14", std::nullopt, std::nullopt},
      {"2026-11-14 ", std::nullopt, std::nullopt},
      {" 2026-11-14", std::nullopt, std::nullopt},
      {"2026-11-14T00:00", std::nullopt, std::nullopt},
      {"+2026-11-14", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto strict = parse_date(c.text);
    const auto flexible = parse_date(c.text, Digits::one_or_two);
    // The result is rebuilt as a plain optional, and an empty one is not dereferenced. A mismatch
    // names its text and the remaining rows still run.
    EXPECT_EQ(strict ? std::optional(*strict) : std::nullopt, c.strict) << c.text;
    EXPECT_EQ(flexible ? std::optional(*flexible) : std::nullopt, c.flexible) << c.text;
  }
}

TEST(TimeOfDayText, ReadsHoursAndMinutes) {
  struct Case {
    std::string_view text;
    std::optional<TimeOfDay> strict;
    std::optional<TimeOfDay> flexible;
  };
  // The last time of day is 23:59, so "24:00" fails like "08:60". The colon is required and
  // seconds are not skipped, which rules out "0800" and "08:00:00", and a field may not be empty,
  // as in "08:" or ":30".
  const Case cases[] = {
      {"00:00", TimeOfDay{0, 0}, TimeOfDay{0, 0}},
      {"07:30", TimeOfDay{7, 30}, TimeOfDay{7, 30}},
      {"23:59", TimeOfDay{23, 59}, TimeOfDay{23, 59}},
      {"9:00", std::nullopt, TimeOfDay{9, 0}},
      {"10:5", std::nullopt, TimeOfDay{10, 5}},
      {"9:5", std::nullopt, TimeOfDay{9, 5}},
      {"24:00", std::nullopt, std::nullopt},
      {"08:60", std::nullopt, std::nullopt},
      {"0800", std::nullopt, std::nullopt},
      {"8", std::nullopt, std::nullopt},
      {"08:00:00", std::nullopt, std::nullopt},
      {"008:00", std::nullopt, std::nullopt},
      {"08:", std::nullopt, std::nullopt},
      {":30", std::nullopt, std::nullopt},
      {" 8:00", std::nullopt, std::nullopt},
      {"+8:00", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto strict = parse_time_of_day(c.text);
    // The second argument loosens the number of digits but not the ranges, so "24:00" must fail
    // here as well.
    const auto flexible = parse_time_of_day(c.text, Digits::one_or_two);
    EXPECT_EQ(strict ? std::optional(*strict) : std::nullopt, c.strict) << c.text;
    EXPECT_EQ(flexible ? std::optional(*flexible) : std::nullopt, c.flexible) << c.text;
  }
}

TEST(CivilText, WritesFixedWidths) {
  EXPECT_EQ(format_date({2026, 1, 5}), "2026-01-05");
  // A year below 1000 is filled up to four digits, the width that reading asks for.
  EXPECT_EQ(format_date({987, 12, 31}), "0987-12-31");
  // The sign comes on top of the four digits; counting it as part of the width would give "-044".
  EXPECT_EQ(format_date({-44, 3, 15}), "-0044-03-15");
  // Both fields are padded, since "7:5" would not be readable in the default mode.
  EXPECT_EQ(format_time_of_day({7, 5}), "07:05");
  EXPECT_EQ(format_time_of_day({23, 59}), "23:59");
}

}  // namespace
}  // namespace tovu::timefmt
