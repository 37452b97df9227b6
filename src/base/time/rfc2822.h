// RFC 2822 date-times, as mail Date headers write them
// ("Sat, 14 Nov 2026 08:00:00 +0800").
//
// Accepted: an optional day name (Mon to Sun) and ",", the day in one or two
// digits, the month name (Jan to Dec), the year in four digits or, by the
// obsolete rules, two (00-49 are 2000-2049, 50-99 are 1950-1999) or three
// (plus 1900); hh:mm with optional :ss (second 60 as in OffsetDateTime);
// then the zone: a sign and four digits (hours to 23, minutes to 59), or one
// of the obsolete names UT, GMT, EST, EDT, CST, CDT, MST, MDT, PST, PDT, or a
// military single letter other than J, which means an unknown offset and
// reads as offset 0. Names are matched in either case. Folding white space
// (space, tab, CR, LF) and comments in parentheses (nested, with backslash
// escapes) may stand before and after every part, and must separate day,
// month, year, time and zone. A day name must match the date. Anything else
// is refused.
#ifndef TOVU_BASE_TIME_RFC2822_H_
#define TOVU_BASE_TIME_RFC2822_H_

#include <string_view>

#include "base/error.h"
#include "base/time/offset_date_time.h"

namespace tovu::timefmt {

Result<OffsetDateTime> parse_rfc2822(std::string_view text);

}  // namespace tovu::timefmt

#endif  // TOVU_BASE_TIME_RFC2822_H_
