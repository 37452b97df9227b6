/*
 * Checks named time zones in both directions: to_local turns an instant in milliseconds into local
 * fields and an offset, and from_local turns local fields back into one instant, two instants or
 * none. The New York tests walk through both clock changes of 2026, then repeat the checks in
 * 2040, where a closing rule takes over from the listed changes. A sampling test compares zone
 * offsets with posix_offset_at for the same zones. The expected instants depend on the system's or
 * library's zone data agreeing with these rules.
 */
#include "base/time/zone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

#include "base/time/posix_tz.h"

namespace tovu::timefmt {
namespace {

constexpr std::int64_t kHourMs = 3'600'000;

// ASSERT macros need a function returning void, so this helper can only record a failure and go
// on. Pass names that the zone data is sure to have; names that may be absent go to zone()
// directly.
Zone must_zone(std::string_view name) {
  auto found = zone(name);
  EXPECT_TRUE(found.has_value()) << name;
  return *found;
}

// Fills the fields without checking them, which lets the tests hand 24:00 or 29 February 2026 to
// from_local.
CivilDateTime at(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
  return CivilDateTime{{year, month, day}, hour, minute, second, ms};
}

TEST(Zone, LooksUpExactNamesOnly) {
  for (const std::string_view name : {"America/New_York", "Asia/Shanghai", "Australia/Sydney", "UTC",
                                      "US/Eastern"}) {
    EXPECT_TRUE(zone(name).has_value()) << name;
  }
  EXPECT_EQ(must_zone("Asia/Shanghai").name(), "Asia/Shanghai");
  // A near match is not enough: other letter case or a trailing space fails. Paths, a bare
  // directory such as "Asia" and other entries found beside zone files, such as zone.tab, are not
  // zone names either.
  for (const std::string_view name : {"", "america/new_york", "Mars/Olympus", "Asia/Shanghai ", "../../etc/passwd",
                                      "/usr/share/zoneinfo/UTC", "Asia", "localtime",
                                      "right/UTC", "zone.tab"}) {
    EXPECT_FALSE(zone(name).has_value()) << name;
  }
}

TEST(Zone, ShanghaiHasOneOffset) {
  const Zone shanghai = must_zone("Asia/Shanghai");
  auto local = to_local(shanghai, 1'794'614'400'000);  // 2026-11-14T00:00:00Z
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(local->local, at(2026, 11, 14, 8, 0));
  EXPECT_EQ(local->offset_seconds, 28'800);

  // The 250 ms must come through the conversion. For a unique time both instants are filled in and
  // equal, so a caller may read either one.
  auto instants = from_local(shanghai, at(2026, 11, 14, 8, 0, 0, 250));
  ASSERT_TRUE(instants.has_value());
  EXPECT_EQ(instants->kind, LocalTimeKind::unique);
  EXPECT_EQ(instants->earlier, 1'794'614'400'250);
  EXPECT_EQ(instants->later, 1'794'614'400'250);
}

TEST(Zone, NewYorkSpringForwardLeavesAGap) {
  const Zone new_york = must_zone("America/New_York");
  // 2026-03-08: at 02:00 EST the clocks jump to 03:00 EDT (07:00Z).
  auto gap = from_local(new_york, at(2026, 3, 8, 2, 30));
  ASSERT_TRUE(gap.has_value());
  // The clocks never show 02:30 on this day. The last second before the gap, 01:59:59 EST, and the
  // first after it, 03:00:00 EDT, are one second apart as instants: 1'772'953'199'000 and
  // 1'772'953'200'000.
  EXPECT_EQ(gap->kind, LocalTimeKind::nonexistent);

  auto before = from_local(new_york, at(2026, 3, 8, 1, 59, 59));
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->kind, LocalTimeKind::unique);
  EXPECT_EQ(before->earlier, 1'772'953'199'000);
  auto after = from_local(new_york, at(2026, 3, 8, 3, 0));
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->kind, LocalTimeKind::unique);
  EXPECT_EQ(after->earlier, 1'772'953'200'000);

  // The same two instants in the other direction: the second at which the change happens already
  // has the new offset.
  EXPECT_EQ(to_local(new_york, 1'772'953'199'000)->local, at(2026, 3, 8, 1, 59, 59));
  EXPECT_EQ(to_local(new_york, 1'772'953'199'000)->offset_seconds, -5 * 3600);
  EXPECT_EQ(to_local(new_york, 1'772'953'200'000)->local, at(2026, 3, 8, 3, 0));
  EXPECT_EQ(to_local(new_york, 1'772'953'200'000)->offset_seconds, -4 * 3600);
}

TEST(Zone, NewYorkFallBackRepeatsAnHour) {
  const Zone new_york = must_zone("America/New_York");
  // 2026-11-01: 01:30 happens at 05:30Z (EDT) and again at 06:30Z (EST).
  auto twice = from_local(new_york, at(2026, 11, 1, 1, 30));
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ(twice->kind, LocalTimeKind::ambiguous);
  // Midnight UTC on 1 November is 1'793'491'200'000; adding 5.5 hours gives the EDT reading and
  // 6.5 hours the EST one, so the two are 3,600,000 ms apart.
  EXPECT_EQ(twice->earlier, 1'793'511'000'000);
  EXPECT_EQ(twice->later, 1'793'514'600'000);
  EXPECT_EQ(to_local(new_york, twice->earlier)->local, at(2026, 11, 1, 1, 30));
  EXPECT_EQ(to_local(new_york, twice->later)->local, at(2026, 11, 1, 1, 30));
  EXPECT_EQ(to_local(new_york, twice->earlier)->offset_seconds, -4 * 3600);
  EXPECT_EQ(to_local(new_york, twice->later)->offset_seconds, -5 * 3600);

  // The repeated span is 01:00 up to 02:00. 02:30 comes once, in EST at 07:30Z, an hour after the
  // second 01:30.
  auto once = from_local(new_york, at(2026, 11, 1, 2, 30));
  ASSERT_TRUE(once.has_value());
  EXPECT_EQ(once->kind, LocalTimeKind::unique);
  EXPECT_EQ(once->earlier, 1'793'514'600'000 + kHourMs);
}

// The zone file lists changes up to 2037; later years follow its closing
// rule, so daylight time still starts and ends in 2040.
TEST(Zone, ClockChangesGoOnAfterTheListedYears) {
  const Zone new_york = must_zone("America/New_York");
  auto summer = to_local(new_york, 2'224'756'800'000);  // 2040-07-01T12:00:00Z
  ASSERT_TRUE(summer.has_value());
  EXPECT_EQ(summer->offset_seconds, -4 * 3600);
  EXPECT_EQ(summer->local, at(2040, 7, 1, 8, 0));

  // 11 March and 4 November 2040 are the second Sunday of March and the first Sunday of November,
  // so both days must behave like their 2026 counterparts.
  EXPECT_EQ(from_local(new_york, at(2040, 3, 11, 2, 30))->kind, LocalTimeKind::nonexistent);
  auto twice = from_local(new_york, at(2040, 11, 4, 1, 30));
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ(twice->kind, LocalTimeKind::ambiguous);
  EXPECT_EQ(twice->earlier, 2'235'619'800'000);
  EXPECT_EQ(twice->later, 2'235'619'800'000 + kHourMs);
  auto winter = from_local(new_york, at(2040, 12, 1, 12, 0));
  ASSERT_TRUE(winter.has_value());
  EXPECT_EQ(winter->kind, LocalTimeKind::unique);
  EXPECT_EQ(to_local(new_york, winter->earlier)->offset_seconds, -5 * 3600);

  // Southern hemisphere: daylight time spans the turn of the year.
  const Zone sydney = must_zone("Australia/Sydney");
  // from_civil reads the fields as UTC, not as Sydney time. In the middle of a month, far from a
  // change, that difference of hours does not affect the offset.
  EXPECT_EQ(to_local(sydney, *from_civil(at(2040, 1, 15, 0, 0)))->offset_seconds, 11 * 3600);
  EXPECT_EQ(to_local(sydney, *from_civil(at(2040, 7, 15, 0, 0)))->offset_seconds, 10 * 3600);
  // In October the clocks go from 02:00 to 03:00, which skips 02:30; in April they go back from
  // 03:00 to 02:00, which repeats it.
  EXPECT_EQ(from_local(sydney, at(2040, 10, 7, 2, 30))->kind, LocalTimeKind::nonexistent);
  EXPECT_EQ(from_local(sydney, at(2040, 4, 1, 2, 30))->kind, LocalTimeKind::ambiguous);
}

// Where the zone file still lists changes, its closing rule must give the
// same offsets as the listed ones; this ties the rule reading to the data.
TEST(Zone, ClosingRuleAgreesWithListedChanges) {
  struct Case {
    std::string_view zone;
    std::string_view rule;
  };
  const Case cases[] = {
      {"America/New_York", "EST5EDT,M3.2.0,M11.1.0"},
      {"Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
      {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"},
  };
  for (const Case& c : cases) {
    const Zone listed = must_zone(c.zone);
    auto rule = parse_posix_tz(c.rule);
    ASSERT_TRUE(rule.has_value()) << c.rule;
    // By 2008 the current US and Sydney rules were both in force, so one rule text fits each zone
    // for the whole span. from_civil gives milliseconds, while posix_offset_at takes seconds.
    const std::int64_t start = *from_civil(at(2008, 1, 1, 0, 0)) / 1000;
    const std::int64_t end = *from_civil(at(2037, 1, 1, 0, 0)) / 1000;
    // The step is 26,434 seconds, a little over seven hours. It does not divide a day evenly, so
    // the samples drift through the hours and fall at varying distances from the changes, about
    // 34,600 per zone.
    for (std::int64_t second = start; second < end; second += 3'600 * 7 + 1'234) {
      // A fatal check ends the test at the first mismatch; a wrong rule would otherwise report
      // thousands of samples.
      ASSERT_EQ(to_local(listed, second * 1000)->offset_seconds, posix_offset_at(*rule, second))
          << c.zone << " at " << second;
    }
  }
}

TEST(Zone, RefusesInvalidOrOutOfRangeValues) {
  const Zone new_york = must_zone("America/New_York");
  EXPECT_FALSE(from_local(new_york, at(2026, 2, 29, 12, 0)).has_value());
  EXPECT_FALSE(from_local(new_york, at(2026, 3, 8, 24, 0)).has_value());
  EXPECT_FALSE(from_local(new_york, at(kMaxYear + 1, 1, 1, 0, 0)).has_value());
  EXPECT_FALSE(to_local(new_york, std::numeric_limits<std::int64_t>::max()).has_value());
  EXPECT_FALSE(to_local(new_york, std::numeric_limits<std::int64_t>::min()).has_value());
  // Both limit years are themselves accepted. June keeps the zone offset from carrying the time
  // over into a neighbouring year.
  EXPECT_TRUE(to_local(new_york, *from_civil(at(kMaxYear, 6, 1, 0, 0))).has_value());
  EXPECT_TRUE(from_local(new_york, at(kMinYear, 6, 1, 0, 0)).has_value());
}

}  // namespace
}  // namespace tovu::timefmt
