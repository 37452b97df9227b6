/*
 * Checks the conversions between calendar dates, day counts from 1970-01-01 and instants in
 * milliseconds. Dates become day counts and back, and instants split into a date and a time of day
 * at a given offset from UTC. Invalid dates and results outside kMinYear to kMaxYear come back
 * empty instead of wrapping, so the tests probe both ends of the range and the limits of int64_t.
 */
#include "base/time/civil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/time/civil_text.h"

namespace tovu::timefmt {
namespace {

TEST(Civil, DaysFromCivilKnownValues) {
  struct Case {
    CivilDate date;
    std::int64_t days;
  };
  // Year 0 exists and is a leap year: its 1 March lies 60 days after its 1 January, 31 for January
  // and 29 for February.
  const Case cases[] = {
      {{1970, 1, 1}, 0},         {{1969, 12, 31}, -1},     {{2000, 3, 1}, 11017},
      {{2026, 11, 14}, 20771},   {{0, 3, 1}, -719468},     {{0, 1, 1}, -719528},
      {{2024, 2, 29}, 19782},    {{9999, 12, 31}, 2932896},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(days_from_civil(c.date), c.days) << format_date(c.date);
    EXPECT_EQ(civil_from_days(c.days), c.date) << c.days;
  }
  // Weekdays count from Sunday as 0, so days before the epoch must still give 0 to 6.
  EXPECT_EQ(weekday(0), 4);        // 1970-01-01, a Thursday
  EXPECT_EQ(weekday(20771), 6);    // 2026-11-14, a Saturday
  EXPECT_EQ(weekday(-1), 3);
}

TEST(Civil, RoundTripsAcrossTheWholeRange) {
  const std::int64_t first = *days_from_civil({kMinYear, 1, 1});
  const std::int64_t last = *days_from_civil({kMaxYear, 12, 31});
  // Steps of 997 days keep the walk short while landing on changing months and days.
  for (std::int64_t day = first; day <= last; day += 997) {
    auto date = civil_from_days(day);
    ASSERT_TRUE(date.has_value()) << day;
    ASSERT_TRUE(is_valid_date(*date));
    ASSERT_EQ(days_from_civil(*date), day);
  }
  // The limits are exact: one day beyond either end is already refused.
  EXPECT_FALSE(civil_from_days(first - 1).has_value());
  EXPECT_FALSE(civil_from_days(last + 1).has_value());
  EXPECT_FALSE(civil_from_days(std::numeric_limits<std::int64_t>::min()).has_value());
}

TEST(Civil, CalendarValidity) {
  EXPECT_TRUE(is_valid_date({2024, 2, 29}));
  EXPECT_TRUE(is_valid_date({2000, 2, 29}));
  // 1900 is divisible by 100 but not by 400 and so has no 29 February, unlike 2000 above.
  EXPECT_FALSE(is_valid_date({1900, 2, 29}));
  EXPECT_FALSE(is_valid_date({2026, 2, 29}));
  EXPECT_FALSE(is_valid_date({2026, 4, 31}));
  EXPECT_FALSE(is_valid_date({2026, 13, 1}));
  EXPECT_FALSE(is_valid_date({2026, 0, 1}));
  EXPECT_FALSE(is_valid_date({2026, 1, 0}));
  EXPECT_FALSE(is_valid_date({kMaxYear + 1, 1, 1}));
  // The conversion checks the date itself and does not roll 29 February over into March.
  EXPECT_FALSE(days_from_civil({2026, 2, 29}).has_value());
}

TEST(Civil, AddingDaysReportsOverflow) {
  EXPECT_EQ(add_days({2026, 12, 31}, 1), (CivilDate{2027, 1, 1}));
  EXPECT_EQ(add_days({2024, 3, 1}, -1), (CivilDate{2024, 2, 29}));
  // 365 days lead to 2027-11-14, with no leap day on the way, and four more to the 18th.
  EXPECT_EQ(add_days({2026, 11, 14}, 369), (CivilDate{2027, 11, 18}));
  EXPECT_FALSE(add_days({kMaxYear, 12, 31}, 1).has_value());
  EXPECT_FALSE(add_days({kMinYear, 1, 1}, -1).has_value());
  // 2026-01-01 is day 20454, and adding the largest int64_t to it would overflow, so the sum
  // cannot simply be formed and checked afterwards.
  EXPECT_FALSE(add_days({2026, 1, 1}, std::numeric_limits<std::int64_t>::max()).has_value());
  EXPECT_FALSE(add_days({2026, 1, 1}, std::numeric_limits<std::int64_t>::min()).has_value());
  // An invalid date is refused even when nothing is added to it.
  EXPECT_FALSE(add_days({2026, 2, 30}, 0).has_value());
}

TEST(Civil, InstantsSplitTowardsMinusInfinity) {
  auto before_epoch = to_civil(-1);
  ASSERT_TRUE(before_epoch.has_value());
  // Division that rounds towards zero would put -1 ms on day 0. Rounding down gives day -1 with
  // 86'399'999 ms left, the last millisecond of 1969.
  EXPECT_EQ(*before_epoch, (CivilDateTime{{1969, 12, 31}, 23, 59, 59, 999}));

  // 2026-11-14T00:00:00Z read at +08:00 and at -05:00.
  EXPECT_EQ(to_civil(1'794'614'400'000, 8 * 3600), (CivilDateTime{{2026, 11, 14}, 8, 0, 0, 0}));
  // The offset is in seconds east of UTC, though the instant is in milliseconds. Five hours less
  // than midnight falls on the day before.
  EXPECT_EQ(to_civil(1'794'614'400'000, -5 * 3600), (CivilDateTime{{2026, 11, 13}, 19, 0, 0, 0}));

  EXPECT_FALSE(to_civil(std::numeric_limits<std::int64_t>::max()).has_value());
  // Applying the negative offset to the smallest instant would overflow, yet the result must be
  // empty.
  EXPECT_FALSE(to_civil(std::numeric_limits<std::int64_t>::min(), -86'399).has_value());
}

TEST(Civil, FromCivilInvertsToCivil) {
  // The last two instants are the first millisecond of year 0 and the last of year 9999. With the
  // offsets below they fall into year -1 or year 10000, which must still convert.
  for (const std::int64_t ms : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1'794'614'400'123},
                                std::int64_t{-62'167'219'200'000}, std::int64_t{253'402'300'799'999}}) {
    for (const std::int32_t offset : {0, 28'800, -18'000, 20'700}) {
      auto civil = to_civil(ms, offset);
      ASSERT_TRUE(civil.has_value());
      // The same offset has to go both ways for the instant to come back.
      EXPECT_EQ(from_civil(*civil, offset), ms);
    }
  }
  // 24:00 is not taken as the next midnight, and neither second 60 nor millisecond 1000 is carried
  // over.
  EXPECT_FALSE(from_civil({{2026, 11, 14}, 24, 0, 0, 0}).has_value());
  EXPECT_FALSE(from_civil({{2026, 11, 14}, 0, 0, 60, 0}).has_value());
  EXPECT_FALSE(from_civil({{2026, 11, 14}, 0, 0, 0, 1000}).has_value());
  EXPECT_FALSE(from_civil({{2026, 11, 31}, 0, 0, 0, 0}).has_value());
}

}  // namespace
}  // namespace tovu::timefmt
