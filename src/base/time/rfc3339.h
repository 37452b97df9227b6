// RFC 3339 date-times ("2026-11-14T08:00:00+08:00").
//
// Reading takes exactly: a four-digit year, "-", two-digit month, "-",
// two-digit day; "T", "t" or a space; two-digit hour, ":", minute, ":",
// second; optionally "." and one or more digits of fraction (nanoseconds
// are kept, further digits dropped); then "Z", "z" or a sign with two-digit
// hours, ":" and two-digit minutes. Nothing may follow. The date must exist,
// hours run to 23, minutes to 59, seconds to 60 (see OffsetDateTime for the
// leap second), offsets to 23:59 either way; "-00:00" reads as offset 0.
//
// Writing gives the same form with "T", whole seconds, a fraction of three
// digits only when the milliseconds are not zero, and "+hh:mm" (or "Z" for a
// zero offset when asked).
#ifndef TOVU_BASE_TIME_RFC3339_H_
#define TOVU_BASE_TIME_RFC3339_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time/offset_date_time.h"

namespace tovu::timefmt {

Result<OffsetDateTime> parse_rfc3339(std::string_view text);

struct Rfc3339Format {
  bool z_for_utc = false;      // "Z" instead of "+00:00" at offset 0
  bool whole_seconds = false;  // never write a fraction
};

// Fails when the offset is not a whole number of minutes below 24 hours or
// the local year is outside 0000 to 9999.
Result<std::string> format_rfc3339(std::int64_t ms, std::int32_t offset_seconds = 0, Rfc3339Format format = {});

}  // namespace tovu::timefmt

#endif  // TOVU_BASE_TIME_RFC3339_H_
