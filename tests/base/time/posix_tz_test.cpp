#include "base/time/posix_tz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "base/time/civil.h"

namespace tovu::timefmt {
namespace {

std::int64_t utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  return *from_civil(CivilDateTime{{year, month, day}, hour, minute, second, 0}) / 1000;
}

TEST(PosixTz, ReadsTheRuleForms) {
  auto fixed = parse_posix_tz("<+03>-3");
  ASSERT_TRUE(fixed.has_value());
  EXPECT_EQ(fixed->standard_offset, 3 * 3600);
  EXPECT_FALSE(fixed->daylight.has_value());

  auto india = parse_posix_tz("IST-5:30");
  ASSERT_TRUE(india.has_value());
  EXPECT_EQ(india->standard_offset, 19'800);

  auto new_york = parse_posix_tz("EST5EDT,M3.2.0,M11.1.0");
  ASSERT_TRUE(new_york.has_value());
  EXPECT_EQ(new_york->standard_offset, -5 * 3600);
  ASSERT_TRUE(new_york->daylight.has_value());
  EXPECT_EQ(new_york->daylight->offset, -4 * 3600);
  EXPECT_EQ(new_york->daylight->start.month, 3);
  EXPECT_EQ(new_york->daylight->start.week, 2);
  EXPECT_EQ(new_york->daylight->start.time, 7200);

  auto lord_howe = parse_posix_tz("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0");
  ASSERT_TRUE(lord_howe.has_value());
  EXPECT_EQ(lord_howe->daylight->offset, 11 * 3600);

  for (const std::string_view refused :
       {"", "EST", "ES5", "EST5EDT", "EST5EDT,M3.2.0", "EST5EDT,M13.2.0,M11.1.0", "EST5EDT,M3.6.0,M11.1.0",
        "EST5EDT,M3.2.7,M11.1.0", "EST5EDT,J0,J365", "EST5EDT,366,J365", "EST5EDT,M3.2.0/168,M11.1.0",
        "EST5EDT,M3.2.0,M11.1.0x", "<>5", "EST5:60"}) {
    EXPECT_FALSE(parse_posix_tz(refused).has_value()) << refused;
  }
}

TEST(PosixTz, OffsetsAroundTheChanges) {
  struct Case {
    std::string_view rule;
    std::int64_t instant;
    std::int32_t offset;
  };
  const Case cases[] = {
      // US: second Sunday of March 02:00 local standard time, first Sunday
      // of November 02:00 local daylight time.
      {"EST5EDT,M3.2.0,M11.1.0", utc(2040, 3, 11, 6, 59, 59), -5 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2040, 3, 11, 7), -4 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2040, 11, 4, 5, 59, 59), -4 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", utc(2040, 11, 4, 6), -5 * 3600},
      // Southern hemisphere, change at 03:00 daylight time.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2040, 1, 1, 0), 11 * 3600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2040, 3, 31, 15, 59, 59), 11 * 3600},  // 1 Apr 02:59:59 AEDT
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2040, 3, 31, 16), 10 * 3600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2040, 12, 31, 23), 11 * 3600},
      // "Last week" of a month with four of that weekday: M3.5.0 is the last Sunday.
      {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2040, 3, 25, 0, 59, 59), 3600},
      {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2040, 3, 25, 1), 7200},
      // Change times past 24 hours (Thursday 26:00 is Friday 02:00).
      {"IST-2IDT,M3.4.4/26,M10.5.0", utc(2040, 3, 22, 23, 59, 59), 7200},
      {"IST-2IDT,M3.4.4/26,M10.5.0", utc(2040, 3, 23, 0), 3 * 3600},
      // Negative change times: 25 March -1:00 is 24 March 23:00 local.
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", utc(2040, 3, 25, 0, 59, 59), -2 * 3600},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", utc(2040, 3, 25, 1), -3600},
      // Daylight time all year: it ends exactly when it starts again.
      {"EST5EDT,0/0,J365/25", utc(2040, 1, 1, 5), -4 * 3600},
      {"EST5EDT,0/0,J365/25", utc(2040, 6, 1, 0), -4 * 3600},
      {"EST5EDT,0/0,J365/25", utc(2041, 1, 1, 4, 59, 59), -4 * 3600},
      // Julian days without February 29: J60 is always 1 March.
      {"XST0XDT,J60/0,J300/0", utc(2040, 2, 29, 23, 59, 59), 0},
      {"XST0XDT,J60/0,J300/0", utc(2040, 3, 1, 0), 3600},
      // Zero-based days count February 29: day 59 of 2040 is 29 February.
      {"XST0XDT,59/0,300/0", utc(2040, 2, 28, 23, 59, 59), 0},
      {"XST0XDT,59/0,300/0", utc(2040, 2, 29, 0), 3600},
  };
  for (const Case& c : cases) {
    auto rule = parse_posix_tz(c.rule);
    ASSERT_TRUE(rule.has_value()) << c.rule;
    EXPECT_EQ(posix_offset_at(*rule, c.instant), c.offset) << c.rule << " at " << c.instant;
  }
}

}  // namespace
}  // namespace tovu::timefmt
