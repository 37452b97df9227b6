// The text forms of the times inside reminder plans.
//
// An instant is an RFC 3339 date-time with seconds and an explicit offset
// ("2026-11-14T08:00:00+08:00", "...Z"), read as milliseconds since the Unix
// epoch with the rest of the fraction dropped. A daily time is hour ":"
// minute of the 24-hour clock, one or two digits each ("8:05", "08:05"),
// four or five bytes in all. Failures carry the user message.
//
// Other descriptions call these two `parse_time_ms` and `parse_clock_time`.
#ifndef TOVU_DOMAIN_REMINDERS_TIMES_H_
#define TOVU_DOMAIN_REMINDERS_TIMES_H_

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/time/civil_text.h"

namespace tovu::domain::reminders {

// Milliseconds since the Unix epoch.
Result<std::int64_t> parse_instant(std::string_view text);

Result<timefmt::TimeOfDay> parse_daily_time(std::string_view text);

}  // namespace tovu::domain::reminders

#endif  // TOVU_DOMAIN_REMINDERS_TIMES_H_
