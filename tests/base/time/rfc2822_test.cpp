/*
 * Checks parse_rfc2822 against two tables of mail-style dates: texts it must read, with the
 * expected instant and offset, and texts for which it must return an empty result. Most accepted
 * rows spell one instant, midnight UTC on 14 November 2026, in different zones and layouts, so a
 * wrong offset sign or year rule shows up as a different millisecond count. The rows share no
 * state, so one can be added or removed without touching the others.
 */
#include "base/time/rfc2822.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tovu::timefmt {
namespace {

// 20,771 days of 86,400,000 ms after 1970-01-01.
constexpr std::int64_t kNov14 = 1'794'614'400'000;  // 2026-11-14T00:00:00Z

TEST(Rfc2822, Accepts) {
  struct Case {
    std::string_view text;
    std::int64_t ms;
    // Seconds east of UTC, so the instant is the written time minus this: 19:00 at -18'000 is
    // 19:00 plus five hours, which is midnight at the start of the next day.
    std::int32_t offset;
  };
  // The day name is compared with the date as written, not with the UTC date: 01:00 on Saturday at
  // +0800 is 17:00 on Friday in UTC and still has to say "Sat". Second 60 counts on into the next
  // minute, so 23:59:60 on 31 December 2016 has the instant of 2017-01-01T00:00:00Z.
  const Case cases[] = {
      {"Sat, 14 Nov 2026 08:00:00 +0800", kNov14, 28'800},
      {"14 Nov 2026 00:00:00 +0000", kNov14, 0},
      {"Sat, 14 Nov 2026 00:00 GMT", kNov14, 0},
      {"sat, 14 nov 2026 00:00:00 gmt", kNov14, 0},
      {"SAT, 14 NOV 2026 00:00:00 UT", kNov14, 0},
      {"Fri, 13 Nov 2026 19:00:00 -0500", kNov14, -18'000},
      {"Fri, 13 Nov 2026 19:00:00 EST", kNov14, -18'000},
      {"Fri, 13 Nov 2026 20:00:00 EDT", kNov14, -14'400},
      {"Fri, 13 Nov 2026 18:00:00 CST", kNov14, -21'600},
      {"Fri, 13 Nov 2026 19:00:00 CDT", kNov14, -18'000},
      {"Fri, 13 Nov 2026 17:00:00 MST", kNov14, -25'200},
      {"Fri, 13 Nov 2026 18:00:00 MDT", kNov14, -21'600},
      {"Fri, 13 Nov 2026 16:00:00 PST", kNov14, -28'800},
      {"Fri, 13 Nov 2026 17:00:00 PDT", kNov14, -25'200},
      {"Sat, 14 Nov 2026 05:30:00 +0530", kNov14, 19'800},
      {"Sat, 14 Nov 2026 00:00:00 -0000", kNov14, 0},
      {"14 Nov 2026 00:00:00 A", kNov14, 0},  // military zones: unknown offset
      {"14 Nov 2026 00:00:00 z", kNov14, 0},
      {"Sat, 14 Nov 26 00:00:00 +0000", kNov14, 0},   // two-digit year below 50
      {"14 Nov 76 00:00:00 +0000", 216'777'600'000, 0},  // 50 and above: 1900s
      {"14 Nov 126 00:00:00 +0000", kNov14, 0},       // three digits: plus 1900
      {"Sat,14 Nov 2026 00:00:00 +0000", kNov14, 0},
      {"Sat , 14 Nov 2026 00:00:00 +0000", kNov14, 0},
      {"  Sat, 14 Nov 2026 00:00:00 +0000 (UTC)  ", kNov14, 0},
      {"Sat, 14 Nov 2026 00:00:00 +0000 (Coordinated (Universal) Time \\) x)", kNov14, 0},
      {"Sat, 14\r\n Nov 2026\t00:00:00\r\n +0000", kNov14, 0},
      {"(sent) Sat (day), 14 (d) Nov (m) 2026 (y) 00 : 00 : 00 (t) +0000", kNov14, 0},
      {"Sun, 1 Nov 2026 00:00:00 +0000", 1'793'491'200'000, 0},
      {"Sat, 14 Nov 2026 01:00:00 +0800", kNov14 - 7 * 3'600'000, 28'800},  // Friday in UTC
      {"Sat, 31 Dec 2016 23:59:60 +0000", 1'483'228'800'000, 0},
  };
  for (const Case& c : cases) {
    auto value = parse_rfc2822(c.text);
    // Stops before the empty result would be dereferenced below. PrintToString escapes the line
    // breaks and tabs that some rows contain.
    ASSERT_TRUE(value.has_value()) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(value->milliseconds(), c.ms) << c.text;
    EXPECT_EQ(value->offset_seconds, c.offset) << c.text;
  }
  // Case has no field for the leap second. The instant alone equals that of the following
  // midnight, so this flag is what records that second 60 was written.
  EXPECT_TRUE(parse_rfc2822("Sat, 31 Dec 2016 23:59:60 +0000")->leap_second);
}

TEST(Rfc2822, Refuses) {
  // Most rows spoil one detail of a text that would otherwise parse, which ties a failure to one
  // rule. 14 November 2026 is a Saturday, so "Sun," contradicts its own date, and +0860 has an
  // offset minute above 59.
  const std::string_view refused[] = {
      "",
      "Sat 14 Nov 2026 00:00:00 +0000",        // day name without comma
      "Sun, 14 Nov 2026 00:00:00 +0000",       // wrong day name
      "Saturday, 14 Nov 2026 00:00:00 +0000",
      ", 14 Nov 2026 00:00:00 +0000",
      "14 November 2026 00:00:00 +0000",
      "14 Nov 2026 00:00:00",                  // no zone
      "14 Nov 2026 00:00:00 UTC",
      "14 Nov 2026 00:00:00 CET",
      "14 Nov 2026 00:00:00 J",
      "14 Nov 2026 00:00:00 +08:00",
      "14 Nov 2026 00:00:00 +080",
      "14 Nov 2026 00:00:00 +08000",
      "14 Nov 2026 00:00:00 +2400",
      "14 Nov 2026 00:00:00 +0860",
      "14 Nov 2026 00:00:00+0000",              // zone not separated
      "14 Nov 20266 00:00:00 +0000",
      "14 Nov 2 00:00:00 +0000",
      "114 Nov 2026 00:00:00 +0000",
      "14Nov 2026 00:00:00 +0000",
      "14 Nov2026 00:00:00 +0000",
      "14 Nov 202600:00:00 +0000",
      "14 Nov 2026 0:00:00 +0000",
      "14 Nov 2026 00:0:00 +0000",
      "14 Nov 2026 00:00:0 +0000",
      "14 Nov 2026 00:00: +0000",
      "14 Nov 2026 24:00:00 +0000",
      "14 Nov 2026 23:60:00 +0000",
      "14 Nov 2026 23:59:61 +0000",
      "31 Nov 2026 00:00:00 +0000",
      "29 Feb 2026 00:00:00 +0000",
      "0 Nov 2026 00:00:00 +0000",
      "14 Nov 2026 00:00:00 +0000 extra",
      "14 Nov 2026 00:00:00 +0000 (unclosed",
      "14 Nov 2026 00:00:00 +0000 (escaped end\\)",
      "2026-11-14T00:00:00Z",
      "14 Nov 2026 00:00:00 +0000\xE3\x80\x80",  // only folding white space is skipped
  };
  for (const std::string_view text : refused) {
    EXPECT_FALSE(parse_rfc2822(text).has_value()) << testing::PrintToString(std::string(text));
  }
}

}  // namespace
}  // namespace tovu::timefmt
