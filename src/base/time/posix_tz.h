// POSIX TZ rule strings ("EST5EDT,M3.2.0,M11.1.0"), the form in which a
// compiled zone file states the rule that holds after its last listed
// transition.
//
// Offsets in the text count hours west of UTC; the record keeps UTC offsets
// in seconds east. Transition times may be negative or run to 167 hours, as
// RFC 8536 allows. A rule with a daylight-saving name must state its
// transition dates (there is no built-in default).
#ifndef TOVU_BASE_TIME_POSIX_TZ_H_
#define TOVU_BASE_TIME_POSIX_TZ_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace tovu::timefmt {

// The day of the year a change happens and the local wall time of it.
struct PosixChange {
  enum class Kind {
    julian_no_leap,  // "Jn": day 1 to 365, February 29 never counted
    julian_zero,     // "n": day 0 to 365, February 29 counted
    month_week_day,  // "Mm.w.d": day d (0 Sunday) of week w (5 = last) of month m
  };
  Kind kind = Kind::month_week_day;
  int day = 0;    // n, or d for month_week_day
  int week = 0;   // w
  int month = 0;  // m
  std::int32_t time = 7200;  // seconds after local midnight, in the time in force before
};

struct PosixDaylight {
  std::int32_t offset = 0;  // UTC offset while in force, seconds east
  PosixChange start;
  PosixChange end;
};

struct PosixTz {
  std::int32_t standard_offset = 0;  // seconds east
  std::optional<PosixDaylight> daylight;
};

Result<PosixTz> parse_posix_tz(std::string_view text);

// The UTC offset in force at an instant (seconds since the epoch).
std::int32_t posix_offset_at(const PosixTz& tz, std::int64_t utc_seconds);

}  // namespace tovu::timefmt

#endif  // TOVU_BASE_TIME_POSIX_TZ_H_
