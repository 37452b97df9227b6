/*
 * Tests whether a moment falls in the quiet hours of a schedule. A table drives in_quiet_hours_at
 * with a given time, so those results do not depend on when the test runs. A second test calls
 * in_quiet_hours, which takes no time argument, and builds windows around the current local time.
 */
#include "storage/config/quiet_hours.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "base/time/civil_text.h"
#include "storage/child_process.h"

namespace tovu::storage::config {
namespace {

using domain::model::settings::Settings;
using tovu::testing::in_child;

Settings schedule(std::string start, std::string end, bool enabled = true) {
  Settings settings;
  settings.quiet_schedule_enabled = enabled;
  settings.quiet_start = std::move(start);
  settings.quiet_end = std::move(end);
  return settings;
}

// Dereferenced unchecked, so pass only times that can be read.
timefmt::TimeOfDay at(std::string_view text) { return *timefmt::parse_time_of_day(text); }

TEST(QuietHours, WindowsWithinADayAndAcrossMidnight) {
  struct Case {
    std::string start;
    std::string end;
    std::string now;
    bool quiet;
  };
  // The start belongs to the window and the end does not. A start later than the end wraps past
  // midnight: with 23:00 (minute 1380) to 08:00 (minute 480), 23:30 is 1410 and past the start,
  // 07:59 is 479 and before the end, but 08:00 is outside.
  const Case cases[] = {
      {"23:00", "08:00", "23:30", true},
      {"23:00", "08:00", "07:59", true},
      {"23:00", "08:00", "23:00", true},
      {"23:00", "08:00", "00:00", true},
      {"23:00", "08:00", "08:00", false},
      {"23:00", "08:00", "22:59", false},
      {"13:00", "14:30", "13:00", true},
      {"13:00", "14:30", "14:29", true},
      {"13:00", "14:30", "14:30", false},
      {"13:00", "14:30", "12:59", false},
      // One-digit hours compare by their time, not their text.
      {"7:00", "09:30", "07:30", true},
      {"7:00", "9:30", "09:29", true},
      {"7:00", "9:30", "10:00", false},
      {"23:00", "7:00", "03:00", true},
      {"23:00", "7:00", "12:00", false},
      {"22:00", "7:5", "07:04", true},
      {"22:00", "7:5", "07:05", false},
      // Equal times are no window, however they are written.
      {"08:00", "08:00", "08:00", false},
      {"7:00", "07:00", "07:00", false},
      {"07:00", "7:0", "12:00", false},
      // Times that do not read give no quiet hours.
      {"23:00:00", "08:00", "23:30", false},
      {"23:00", "", "23:30", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(in_quiet_hours_at(schedule(c.start, c.end), at(c.now)), c.quiet)
        << c.start << "-" << c.end << " at " << c.now;
  }
  // Noon lies inside this window, so only the disabled switch can make the answer false.
  EXPECT_FALSE(in_quiet_hours_at(schedule("00:00", "23:59", false), at("12:00")));
}

TEST(QuietHours, ReadsTheLocalClock) {
  // TZ and tzset act on the whole process, hence the child. Each failed check adds a word to the
  // returned report, which stays empty when both hold.
  EXPECT_EQ(in_child([] {
              ::setenv("TZ", "Asia/Shanghai", 1);
              ::tzset();
              const time_t now = ::time(nullptr);
              struct tm local {};
              ::localtime_r(&now, &local);
              const int minute = local.tm_hour * 60 + local.tm_min;
              const auto text = [](int minutes) {
                // Adding a day first keeps the remainder from going negative: at 00:03, five
                // minutes earlier is -2, which becomes 1438, or 23:58.
                minutes = (minutes + 1440) % 1440;
                return timefmt::format_time_of_day({minutes / 60, minutes % 60});
              };
              std::string report;
              // A window around now (it may cross midnight), and one that just ended.
              if (!in_quiet_hours(schedule(text(minute - 5), text(minute + 5)))) report += "inside; ";
              // The clock is read again inside the call; ending five minutes back leaves a margin
              // for time passing since the first reading.
              if (in_quiet_hours(schedule(text(minute - 10), text(minute - 5)))) report += "outside; ";
              return report;
            }),
            "");
}

}  // namespace
}  // namespace tovu::storage::config
