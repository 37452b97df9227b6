/*
 * Checks reading and writing of RFC 3339 timestamps. One table lists texts with the instant,
 * offset, nanoseconds and leap flag they must give, a second lists texts that must be refused, and
 * a third gives instants with the exact text format_rfc3339 must produce. The written texts go
 * back through parse_rfc3339, so the two functions are also held against each other. The last
 * tests cover instants and offsets that have no valid text, and the difference between the local
 * and the UTC date.
 */
#include "base/time/rfc3339.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tovu::timefmt {
namespace {

// A UTC midnight makes offsets easy to see: eight hours east shows 08:00 on the same date, five
// hours west shows 19:00 on the day before.
constexpr std::int64_t kNov14 = 1'794'614'400'000;  // 2026-11-14T00:00:00Z

TEST(Rfc3339, Accepts) {
  struct Case {
    std::string_view text;
    std::int64_t ms;
    std::int32_t offset;
    // Holds up to nine digits of the fraction, while ms keeps the first three. The defaults here
    // and for leap let plain rows leave both out.
    std::uint32_t nanosecond = 0;
    bool leap = false;
  };
  // Digits past the ninth are cut, not rounded: .1234567899999 gives 123,456,789 ns and 123 ms.
  // Before 1970 the fraction still counts forward from the whole second, so 23:59:59.9999 is -1000
  // + 999 = -1 ms. The last row is local time in year 9999, but its offset of -23:59 puts the
  // instant 86,340,000 ms later, in year 10000 UTC, and it must still be read.
  const Case cases[] = {
      {"2026-11-14T08:00:00+08:00", kNov14, 28'800},
      {"2026-11-14T00:00:00Z", kNov14, 0},
      {"2026-11-14t00:00:00z", kNov14, 0},
      {"2026-11-14 00:00:00Z", kNov14, 0},
      {"2026-11-13T19:00:00-05:00", kNov14, -18'000},
      {"2026-11-14T05:30:00+05:30", kNov14, 19'800},
      {"2026-11-14T00:00:00-00:00", kNov14, 0},
      {"2026-11-14T00:00:00.5Z", kNov14 + 500, 0, 500'000'000},
      {"2026-11-14T00:00:00.123456789Z", kNov14 + 123, 0, 123'456'789},
      {"2026-11-14T00:00:00.1234567899999Z", kNov14 + 123, 0, 123'456'789},
      {"2026-11-14T00:00:00.000Z", kNov14, 0},
      {"1969-12-31T23:59:59.999Z", -1, 0, 999'000'000},
      {"1969-12-31T23:59:59.9999Z", -1, 0, 999'900'000},  // the rest of the fraction is dropped
      {"2024-02-29T12:00:00Z", 1'709'208'000'000, 0},
      {"2016-12-31T23:59:60Z", 1'483'228'800'000, 0, 0, true},
      {"2016-12-31T23:59:60.25Z", 1'483'228'800'250, 0, 250'000'000, true},
      {"0000-01-01T00:00:00Z", -62'167'219'200'000, 0},
      {"9999-12-31T23:59:59-23:59", 253'402'300'799'000 + 86'340'000, -86'340},
  };
  for (const Case& c : cases) {
    auto value = parse_rfc3339(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(value->milliseconds(), c.ms) << c.text;
    EXPECT_EQ(value->offset_seconds, c.offset) << c.text;
    EXPECT_EQ(value->nanosecond, c.nanosecond) << c.text;
    EXPECT_EQ(value->leap_second, c.leap) << c.text;
  }
}

TEST(Rfc3339, Refuses) {
  // The last row passes its length, 21, because the text has 20 characters followed by a NUL;
  // built from the bare literal, the view would end at the NUL and hold a valid timestamp.
  const std::string_view refused[] = {
      "",
      "2026-11-14",
      "2026-11-14T08:00:00",          // no offset
      "2026-11-14T08:00+08:00",       // no seconds
      "2026-11-14T08:00:00+0800",     // offset without colon
      "2026-11-14T08:00:00+08",
      "2026-11-14T08:00:00+8:00",
      "2026-11-14T08:00:00.Z",        // fraction without digits
      "2026-11-14T08:00:00,5Z",
      "2026-11-14X08:00:00Z",
      "2026-11-14T08:00:00Z ",        // something follows
      " 2026-11-14T08:00:00Z",
      "2026-11-14T08:00:00ZZ",
      "2026-11-14T08:00:00Z+08:00",
      "2026-11-14T08:00:00UTC",
      "2026-02-29T00:00:00Z",
      "2026-11-31T00:00:00Z",
      "2026-13-01T00:00:00Z",
      "2026-00-10T00:00:00Z",
      "2026-11-00T00:00:00Z",
      "2026-11-14T24:00:00Z",
      "2026-11-14T23:60:00Z",
      "2026-11-14T23:59:61Z",
      "2026-11-14T08:00:00+24:00",
      "2026-11-14T08:00:00+08:60",
      "+2026-11-14T08:00:00Z",
      "26-11-14T08:00:00Z",
      "20260-11-14T08:00:00Z",
      "2026-1-14T08:00:00Z",
      "2026-11-14T8:00:00Z",
      "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x96-11-14T08:00:00Z",  // full-width digits
      std::string_view("2026-11-14T08:00:00Z\0", 21),
  };
  for (const std::string_view text : refused) {
    // Escaping makes a NUL, a trailing space or non-ASCII bytes visible in the failure message.
    EXPECT_FALSE(parse_rfc3339(text).has_value()) << testing::PrintToString(std::string(text));
  }
}

TEST(Rfc3339, Writes) {
  struct Case {
    std::int64_t ms;
    std::int32_t offset;
    // An empty {} leaves both switches off: UTC is written as +00:00 and milliseconds are kept.
    Rfc3339Format format;
    std::string_view text;
  };
  // z_for_utc changes the text just for offset zero, so the 3600 row still ends in +01:00. A
  // fraction has three digits, 5 ms giving .005, and is left out when it is zero. For -34'200,
  // nine and a half hours before midnight is 14:30 on 13 November.
  const Case cases[] = {
      {kNov14, 28'800, {}, "2026-11-14T08:00:00+08:00"},
      {kNov14, 0, {}, "2026-11-14T00:00:00+00:00"},
      {kNov14, 0, {.z_for_utc = true}, "2026-11-14T00:00:00Z"},
      {kNov14, 3600, {.z_for_utc = true}, "2026-11-14T01:00:00+01:00"},
      {kNov14 + 123, 0, {}, "2026-11-14T00:00:00.123+00:00"},
      {kNov14 + 5, 0, {}, "2026-11-14T00:00:00.005+00:00"},
      {kNov14 + 123, 0, {.z_for_utc = true, .whole_seconds = true}, "2026-11-14T00:00:00Z"},
      {kNov14, -18'000, {}, "2026-11-13T19:00:00-05:00"},
      {kNov14, 19'800, {}, "2026-11-14T05:30:00+05:30"},
      {kNov14, -34'200, {}, "2026-11-13T14:30:00-09:30"},
      {-1, 0, {}, "1969-12-31T23:59:59.999+00:00"},
      {-62'167'219'200'000, 0, {}, "0000-01-01T00:00:00+00:00"},
  };
  for (const Case& c : cases) {
    auto text = format_rfc3339(c.ms, c.offset, c.format);
    ASSERT_TRUE(text.has_value()) << c.text;
    EXPECT_EQ(*text, c.text);
    auto back = parse_rfc3339(*text);
    ASSERT_TRUE(back.has_value()) << *text;
    // whole_seconds drops the 123 ms from the text, so the instant read back cannot match the one
    // given. The offset survives and is compared for each row.
    if (!c.format.whole_seconds) {
      EXPECT_EQ(back->milliseconds(), c.ms);
    }
    EXPECT_EQ(back->offset_seconds, c.offset);
  }
}

// The two large literals lie one millisecond outside the writable range, which runs from
// 0000-01-01T00:00:00.000 to 9999-12-31T23:59:59.999. The ends of the 64-bit range must also give
// an empty result instead of wrapping round to a plausible date.
TEST(Rfc3339, RefusesWhatItCannotWrite) {
  EXPECT_FALSE(format_rfc3339(kNov14, 20).has_value());          // not whole minutes
  EXPECT_FALSE(format_rfc3339(kNov14, 86'400).has_value());
  EXPECT_FALSE(format_rfc3339(kNov14, -86'400).has_value());
  EXPECT_FALSE(format_rfc3339(253'402'300'800'000).has_value());  // 10000-01-01
  EXPECT_FALSE(format_rfc3339(-62'167'219'200'001).has_value());  // before 0000-01-01
  EXPECT_FALSE(format_rfc3339(INT64_MAX).has_value());
  EXPECT_FALSE(format_rfc3339(INT64_MIN).has_value());
}

// 01:30 at +08:00 is 17:30 UTC on the day before. local_civil therefore has to apply the stored
// offset and give the 14th, while to_civil on the bare instant gives the 13th.
TEST(Rfc3339, LocalCivilIsTheDateAsWritten) {
  auto value = parse_rfc3339("2026-11-14T01:30:00+08:00");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(local_civil(*value), (CivilDateTime{{2026, 11, 14}, 1, 30, 0, 0}));
  EXPECT_EQ(to_civil(value->milliseconds())->date, (CivilDate{2026, 11, 13}));
}

}  // namespace
}  // namespace tovu::timefmt
