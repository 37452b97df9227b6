/*
 * Runs parse_instant and parse_daily_time over tables of texts and compares the values, or the
 * exact refusal messages, they return. The instants are milliseconds since the Unix epoch, and the
 * daily times are an hour and a minute. Each loop streams the text into its checks, so a failure
 * names the row that caused it.
 */
#include "domain/reminders/times.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace tovu::domain::reminders {
namespace {

constexpr std::string_view kInstantMessage = "时间需要包含日期、时刻和时区，例如 2026-11-14T08:00:00+08:00";

TEST(ParseInstant, ReadsRfc3339WithAnOffset) {
  struct Case {
    std::string_view text;
    std::int64_t ms;
  };
  // The first five rows are one instant: 08:00 at +08:00 and 19:00 the day before at -05:00 are
  // both midnight UTC. A small t or z, a blank for the T and an offset of -00:00 are accepted too.
  const Case cases[] = {
      {"2026-11-14T08:00:00+08:00", 1'794'614'400'000},
      {"2026-11-14T00:00:00Z", 1'794'614'400'000},
      {"2026-11-14t00:00:00z", 1'794'614'400'000},
      {"2026-11-14 00:00:00-00:00", 1'794'614'400'000},
      {"2026-11-13T19:00:00-05:00", 1'794'614'400'000},
      {"1970-01-01T00:00:00.1239Z", 123},           // the rest of the fraction is dropped
      {"1969-12-31T23:59:59.5Z", -500},             // before the epoch, still towards minus infinity
      {"1970-01-01T00:00:00.999999999Z", 999},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_instant(c.text), c.ms) << c.text;
}

TEST(ParseInstant, RefusesEverythingElseWithOneMessage) {
  for (const std::string_view text :
       {"", "2026-11-14T08:00:00", "2026-11-14", "2026-11-14T08:00+08:00", "2026-11-14T08:00:00+0800",
        "2026-11-14T08:00:00+08:00 ", " 2026-11-14T08:00:00Z", "2026-02-30T08:00:00Z", "2026-11-14T24:00:00Z",
        "26-11-14T08:00:00Z", "2026-11-14T08:00:00.Z", "1794614400000", "2026-11-14T08:00:00Z\n"}) {
    auto result = parse_instant(text);
    // ASSERT leaves the test here, so error() is not read from a result that holds a value.
    ASSERT_FALSE(result.has_value()) << text;
    EXPECT_EQ(result.error().message, kInstantMessage) << text;
  }
}

TEST(ParseDailyTime, OneOrTwoDigitsInFourOrFiveBytes) {
  struct Case {
    std::string_view text;
    int hour;
    int minute;
  };
  const Case accepted[] = {{"08:05", 8, 5}, {"8:05", 8, 5}, {"23:59", 23, 59}, {"0:00", 0, 0}, {"12:3", 12, 3}};
  for (const Case& c : accepted) {
    auto time = parse_daily_time(c.text);
    ASSERT_TRUE(time.has_value()) << c.text;
    EXPECT_EQ(time->hour, c.hour) << c.text;
    EXPECT_EQ(time->minute, c.minute) << c.text;
  }

  struct Refused {
    std::string_view text;
    std::string_view message;
  };
  // The format message is for texts without a colon or outside four to five bytes, so "8:5" with
  // its three bytes gets it. A text that passes both but has a bad digit or range, such as "08:5:"
  // or "24:00", gets the other one.
  const Refused refused[] = {
      {"24:00", "每日时刻无效"},          {"08:60", "每日时刻无效"},
      {"123:4", "每日时刻无效"},          {"8:5a", "每日时刻无效"},
      {" 8:05", "每日时刻无效"},          {"08:5:", "每日时刻无效"},
      {"0800", "每日时刻请使用 HH:mm 格式"}, {"8", "每日时刻请使用 HH:mm 格式"},
      {"08:00:00", "每日时刻请使用 HH:mm 格式"}, {"8:5", "每日时刻请使用 HH:mm 格式"},
      {"", "每日时刻请使用 HH:mm 格式"},  {"08h00", "每日时刻请使用 HH:mm 格式"},
  };
  for (const Refused& c : refused) {
    auto time = parse_daily_time(c.text);
    ASSERT_FALSE(time.has_value()) << c.text;
    EXPECT_EQ(time.error().message, c.message) << c.text;
  }
}

}  // namespace
}  // namespace tovu::domain::reminders
