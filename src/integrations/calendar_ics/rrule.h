// Recurrence rules (RRULE) evaluated against today only: FREQ DAILY, WEEKLY
// and MONTHLY with INTERVAL, COUNT, UNTIL, BYDAY (ordinals for MONTHLY),
// BYMONTHDAY, BYSETPOS, WKST, BYHOUR, BYMINUTE and BYSECOND. Any other
// frequency, or none, yields nothing.
//
// Only the dates that can touch today are evaluated. Instances before them
// are counted for COUNT exactly within bounds (1,200 months or 1,040 weeks
// of periods, 3,660 days, 12,000 months for all-day events) and estimated
// past them; one period holds at most 4,096 entries and one date at most
// 1,440 times of day. WEEKLY and MONTHLY rules count an off-rule DTSTART as
// their first instance (unless BYSETPOS or time parts are given); DAILY
// rules do not add it.
#ifndef TOVU_INTEGRATIONS_CALENDAR_ICS_RRULE_H_
#define TOVU_INTEGRATIONS_CALENDAR_ICS_RRULE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/time/civil.h"
#include "integrations/calendar_ics/ics.h"

namespace tovu::integrations::calendar_ics {

struct ByDay {
  std::optional<int> ordinal;  // -53 to 53, never 0
  int weekday = 0;             // Monday 0 to Sunday 6
};

struct IcsRule {
  std::string freq;  // upper case
  std::int64_t interval = 1;
  std::optional<std::int64_t> count;  // a limit of 1 or more
  bool never = false;                 // a COUNT of 0 or less
  IcsTime until;                      // invalid: no limit
  std::vector<ByDay> by_day;
  std::vector<int> by_month_day;  // -31 to 31, never 0
  std::vector<int> by_set_pos;    // -366 to 366, never 0
  std::vector<int> by_month;      // 1 to 12; read for the yearly rules of zones
  int week_start = 0;             // Monday
  std::vector<int> by_hour;       // ascending, no repeats
  std::vector<int> by_minute;
  std::vector<int> by_second;
  bool has_time_parts = false;  // any BYHOUR, BYMINUTE or BYSECOND key
};

IcsRule read_rule(std::string_view text, std::int32_t utc_offset_seconds);

// The days of a month the rule's BYDAY (ordinals counted within the month)
// and BYMONTHDAY select, ascending; without either, `start_day_of_month`.
std::vector<int> month_days(const IcsRule& rule, int year, int month, int start_day_of_month);

// Unix milliseconds, both ends inclusive.
struct TodayWindow {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

// The starts of the instances of a timed recurring event that overlap the
// window and are neither an EXDATE nor overridden (`overrides`: the
// RECURRENCE-IDs of its UID).
std::vector<std::int64_t> timed_rule_instances(const IcsEvent& event, std::int64_t length_seconds,
                                               std::span<const IcsTime> overrides, const TodayWindow& window,
                                               std::int32_t utc_offset_seconds);

// Whether today is an instance of an all-day recurring event; the caller
// asks only for days after its first span, and applies exclusions itself.
bool all_day_rule_matches(const IcsEvent& event, const timefmt::CivilDate& today, std::int32_t utc_offset_seconds);

}  // namespace tovu::integrations::calendar_ics

#endif  // TOVU_INTEGRATIONS_CALENDAR_ICS_RRULE_H_
