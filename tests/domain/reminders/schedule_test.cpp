/*
 * Checks which instant a schedule gives as its next occurrence for a given now, for the once,
 * interval and daily kinds. Instants are milliseconds since the epoch, and an occurrence exactly
 * at now still counts. Most tests are tables handed to run, which turns each result of next into a
 * string and compares it with an expected instant, kNone or error message. The rest of the cases
 * cover clock changes, a skipped calendar day, the order in which bad input is refused, and the
 * ends of the integer and calendar ranges.
 */
#include "domain/reminders/schedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/time/civil.h"
#include "test_support.h"

namespace tovu::domain::reminders {
namespace {

using namespace testing;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
// One minute in milliseconds, the unit of now and of the results.
constexpr std::int64_t kMinute = 60'000;

// One string covers the three possible outcomes: an occurrence, none left, or an error. An
// occurrence is compared as its decimal milliseconds, which is why some tables use std::to_string
// directly.
struct NextCase {
  const char* name;
  Schedule schedule;
  std::int64_t now;
  std::string expected;  // expect_at(...), kNone or expect_error(...)
};

void run(const std::vector<NextCase>& cases) {
  // The name is printed on failure, since the loop makes every case fail at the same source line.
  for (const NextCase& c : cases) EXPECT_EQ(outcome(c.schedule.next(c.now)), c.expected) << c.name;
}

TEST(ScheduleNext, Once) {
  const std::string at = "2026-11-14T08:00:00+08:00";
  // The comparison is "at or after": at the very millisecond the occurrence is still returned, and
  // one millisecond later there is none. A time without an offset names no instant, so it is an
  // error whatever now is.
  run({
      {"at now", once(at), ms(at), expect_at(at)},
      {"before", once(at), ms(at) - 1, expect_at(at)},
      {"one ms after", once(at), ms(at) + 1, kNone},
      {"no offset", once("2026-11-14T08:00:00"), 0,
       expect_error("时间需要包含日期、时刻和时区，例如 2026-11-14T08:00:00+08:00")},
  });
}

TEST(ScheduleNext, Interval) {
  const std::string start = "2026-11-14T08:00:00Z";
  const std::int64_t s = ms(start);
  const std::int64_t hour = 60 * kMinute;
  // After the start, now is rounded up to a whole number of periods. With 60 minutes, a now 150
  // minutes in gives the occurrence at 180, and one at 120 stays at 120. The largest period is
  // 525600 minutes, which is 365 * 24 * 60. In the last case the start is 3600000 ms before the
  // epoch and now is 1, so the distance of 3600001 needs two periods and the answer is 3600000.
  run({
      {"start in the future", interval(start, 60), s - 5 * hour, std::to_string(s)},
      {"at the start", interval(start, 60), s, std::to_string(s)},
      {"two and a half periods on", interval(start, 60), s + 5 * hour / 2, std::to_string(s + 3 * hour)},
      {"exactly two periods on", interval(start, 60), s + 2 * hour, std::to_string(s + 2 * hour)},
      {"one ms past a period", interval(start, 1), s + kMinute + 1, std::to_string(s + 2 * kMinute)},
      {"one minute", interval(start, 1), s, std::to_string(s)},
      {"365 days", interval(start, 525'600), s + 1, std::to_string(s + 525'600 * kMinute)},
      {"zero minutes", interval(start, 0), s, expect_error("重复间隔应在 1 分钟到 365 天之间")},
      {"above 365 days", interval(start, 525'601), s, expect_error("重复间隔应在 1 分钟到 365 天之间")},
      {"period checked before the start", interval("soon", 0), s, expect_error("重复间隔应在 1 分钟到 365 天之间")},
      {"bad start", interval("soon", 5), s,
       expect_error("时间需要包含日期、时刻和时区，例如 2026-11-14T08:00:00+08:00")},
      {"before the epoch", interval("1969-12-31T23:00:00Z", 60), 1, std::to_string(hour)},
  });
}

// The distance between a start and `now` may exceed the signed range; the
// answer is still the first occurrence at or after now, or the range message
// when that occurrence lies past the last instant.
TEST(ScheduleNext, IntervalSaturatesAtTheEndOfTime) {
  const std::string first_year = "0001-01-01T00:00:00Z";
  const std::int64_t start = ms(first_year);
  // The largest instant ends in 807 ms while both starts lie on whole seconds and the periods are
  // whole minutes. No occurrence can fall exactly on it, and the next one would be past the range.
  run({
      {"now at the last instant", interval(first_year, 1), kMax, expect_error("时间超出范围")},
      {"last period past the range", interval("9999-12-31T23:59:59Z", 525'600), kMax, expect_error("时间超出范围")},
  });

  // now - start does not fit in 63 bits here; the occurrence still does.
  const std::int64_t now = kMax - 1'000'000'000'000;
  // Confirms the premise of the test: without this distance the loop would not reach the wide
  // arithmetic at all.
  ASSERT_GT(static_cast<__int128>(now) - start, static_cast<__int128>(kMax));
  // The three checks together fix one instant: not before now, less than a period after it, and a
  // whole number of periods from the start.
  for (const std::uint32_t every : {1u, 7u, 525'600u}) {
    auto next = interval(first_year, every).next(now);
    ASSERT_TRUE(next.has_value() && next->has_value()) << every;
    const __int128 period = static_cast<__int128>(every) * kMinute;
    EXPECT_GE(**next, now) << every;
    EXPECT_LT(**next - now, period) << every;
    // The subtraction is done in 128 bits because this distance overflows a signed 64-bit integer,
    // which is undefined behaviour.
    EXPECT_EQ((static_cast<__int128>(**next) - start) % period, 0) << every;
  }
}

TEST(ScheduleNext, DailyFollowsTheZone) {
  const Schedule shanghai = daily("Asia/Shanghai", "2026-01-01", {"08:00"});
  // An evening time far from UTC, so that the local date and the UTC date differ at the chosen
  // now.
  const Schedule new_york_evening = daily("America/New_York", "2026-01-01", {"22:00"});
  // Times are ordered by their minute of the day and not as strings, where "10:00" would come
  // before "9:00". A one-digit hour is allowed. A start date in the future is where the search
  // begins, even years ahead, as with 29 February 2036.
  run({
      {"later today", shanghai, ms("2026-11-14T07:00:00+08:00"), expect_at("2026-11-14T08:00:00+08:00")},
      {"at the time", shanghai, ms("2026-11-14T08:00:00+08:00"), expect_at("2026-11-14T08:00:00+08:00")},
      {"tomorrow", shanghai, ms("2026-11-14T08:00:00.001+08:00"), expect_at("2026-11-15T08:00:00+08:00")},
      // 02:00Z on the 15th is still the 14th in New York: today is the zone's.
      {"today in the zone, not in UTC", new_york_evening, ms("2026-11-15T02:00:00Z"),
       expect_at("2026-11-14T22:00:00-05:00")},
      {"starts in 30 days", daily("Asia/Shanghai", "2026-12-14", {"08:00"}), ms("2026-11-14T09:00:00+08:00"),
       expect_at("2026-12-14T08:00:00+08:00")},
      {"starts years ahead", daily("Asia/Shanghai", "2036-02-29", {"08:00"}), ms("2026-11-14T09:00:00+08:00"),
       expect_at("2036-02-29T08:00:00+08:00")},
      {"times by time of day, repeats dropped", daily("Asia/Shanghai", "2026-01-01", {"08:00", "08:00", "07:30"}),
       ms("2026-11-14T07:00:00+08:00"), expect_at("2026-11-14T07:30:00+08:00")},
      {"9:00 before 10:00", daily("Asia/Shanghai", "2026-01-01", {"10:00", "9:00"}), ms("2026-11-14T08:00:00+08:00"),
       expect_at("2026-11-14T09:00:00+08:00")},
      {"second time of the day", daily("Asia/Shanghai", "2026-01-01", {"10:00", "9:00"}),
       ms("2026-11-14T09:30:00+08:00"), expect_at("2026-11-14T10:00:00+08:00")},
      {"a link name", daily("US/Eastern", "2026-01-01", {"22:00"}), ms("2026-11-15T02:00:00Z"),
       expect_at("2026-11-14T22:00:00-05:00")},
  });
}

// 2026-03-08 02:00 EST jumps to 03:00 EDT; 2026-11-01 02:00 EDT falls back
// to 01:00 EST, so 01:30 happens twice.
TEST(ScheduleNext, DailyAcrossNewYorkClockChanges) {
  const Schedule gap = daily("America/New_York", "2026-03-01", {"02:30"});
  const Schedule overlap = daily("America/New_York", "2026-10-01", {"01:30"});
  // A time that the clock skips is dropped for that day and not moved to 03:30, while 04:00 on the
  // same day still occurs. In the overlap, 01:30 at -04:00 is 05:30Z; the case at 05:45Z lies
  // before the second 01:30 at 06:30Z and still goes on to the next day.
  run({
      {"the gap day has no 02:30", gap, ms("2026-03-08T00:00:00-05:00"), expect_at("2026-03-09T02:30:00-04:00")},
      {"the day before the gap", gap, ms("2026-03-07T00:00:00-05:00"), expect_at("2026-03-07T02:30:00-05:00")},
      {"the earlier 01:30", overlap, ms("2026-11-01T00:00:00-04:00"), expect_at("2026-11-01T01:30:00-04:00")},
      // Between the two 01:30s the later one is not an occurrence.
      {"not the later 01:30", overlap, ms("2026-11-01T01:45:00-04:00"), expect_at("2026-11-02T01:30:00-05:00")},
      {"gap and ordinary time", daily("America/New_York", "2026-03-08", {"02:30", "04:00"}),
       ms("2026-03-08T00:00:00-05:00"), expect_at("2026-03-08T04:00:00-04:00")},
  });
}

TEST(ScheduleNext, DailyRefusals) {
  const std::int64_t now = ms("2026-11-14T08:00:00+08:00");
  // The 24 full hours and one more, all different, so the count is exceeded without any repeats.
  std::vector<std::string> distinct25;
  for (int hour = 0; hour < 24; ++hour) distinct25.push_back(std::to_string(hour) + ":00");
  distinct25.push_back("23:30");
  std::vector<std::string> thirty;  // ten distinct times, three times each
  // Gives "10:00" to "19:00" three times over. If repeats were dropped before counting, ten times
  // would be left and the list accepted.
  for (int i = 0; i < 30; ++i) thirty.push_back("1" + std::to_string(i % 10) + ":00");
  // The checks run in a fixed order: zone, start date, number of times, then each time in the
  // order given. Several cases are wrong in two ways to pin this: an unknown zone with month 13
  // reports the zone, and a bad date with no times reports the date. A time of the wrong shape,
  // "0800", and one out of range, "24:00", have different messages.
  run({
      {"unknown zone", daily("Mars/Olympus", "2026-01-01", {"08:00"}), now,
       expect_error("时区无效，请使用 Asia/Shanghai 等 IANA 时区")},
      {"zone names are exact", daily("asia/shanghai", "2026-01-01", {"08:00"}), now,
       expect_error("时区无效，请使用 Asia/Shanghai 等 IANA 时区")},
      {"zone before date", daily("Nowhere", "2026-13-01", {}), now,
       expect_error("时区无效，请使用 Asia/Shanghai 等 IANA 时区")},
      {"bad date", daily("Asia/Shanghai", "2026-02-30", {"08:00"}), now, expect_error("开始日期无效")},
      {"date before count", daily("Asia/Shanghai", "14.11.2026", {}), now, expect_error("开始日期无效")},
      {"one-digit month", daily("Asia/Shanghai", "2026-1-01", {"08:00"}), now, expect_error("开始日期无效")},
      {"no times", daily("Asia/Shanghai", "2026-01-01", {}), now, expect_error("每天需要 1 到 24 个提醒时刻")},
      {"25 times", daily("Asia/Shanghai", "2026-01-01", distinct25), now,
       expect_error("每天需要 1 到 24 个提醒时刻")},
      {"30 entries are counted as given", daily("Asia/Shanghai", "2026-01-01", thirty), now,
       expect_error("每天需要 1 到 24 个提醒时刻")},
      {"24:00", daily("Asia/Shanghai", "2026-01-01", {"08:00", "24:00"}), now, expect_error("每日时刻无效")},
      {"first bad time wins", daily("Asia/Shanghai", "2026-01-01", {"0800", "24:00"}), now,
       expect_error("每日时刻请使用 HH:mm 格式")},
      {"08:00:00", daily("Asia/Shanghai", "2026-01-01", {"08:00:00"}), now, expect_error("每日时刻请使用 HH:mm 格式")},
  });
}

TEST(ScheduleNext, DailyAtTheEdgesOfTheCalendar) {
  // 23:00 UTC on the last day the calendar can express.
  auto last_evening = timefmt::from_civil({{timefmt::kMaxYear, 12, 31}, 23, 0, 0, 0});
  ASSERT_TRUE(last_evening.has_value());
  // At 23:00 the time 08:00 has passed and there is no next day to try, which is a date error. The
  // time 23:30 is still ahead, so the last day itself works. A now beyond the calendar cannot be
  // turned into a local date and gives the time error instead.
  run({
      {"now past the calendar", daily("UTC", "2026-01-01", {"08:00"}), kMax, expect_error("时间超出范围")},
      {"the day after the last day", daily("UTC", "2026-01-01", {"08:00"}), *last_evening,
       expect_error("日期超出范围")},
      {"still on the last day", daily("UTC", "2026-01-01", {"23:30"}), *last_evening,
       std::to_string(*last_evening + 30 * kMinute)},
  });
}

// Pacific/Apia left out 2011-12-30 entirely when it moved across the date
// line: that day has no occurrence and the search goes on to the next.
TEST(ScheduleNext, DailySkipsADayThatDidNotHappen) {
  // At this now it is still 28 December in Apia, so the search begins at the start date, the 30th,
  // finds no 09:00 there and takes the 31st at the new offset of +14:00.
  run({
      {"the missing day", daily("Pacific/Apia", "2011-12-30", {"09:00"}), ms("2011-12-29T00:00:00Z"),
       expect_at("2011-12-31T09:00:00+14:00")},
  });
}

}  // namespace
}  // namespace tovu::domain::reminders
