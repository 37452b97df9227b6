// The UTC date-time form of an ICS property value ("20260302T091000Z").
#ifndef TOVU_TESTS_APP_SCHEDULER_CALENDAR_ICS_STAMP_H_
#define TOVU_TESTS_APP_SCHEDULER_CALENDAR_ICS_STAMP_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/time/civil.h"

namespace tovu::testing {

inline std::string ics_stamp(std::int64_t ms) {
  const auto civil = *timefmt::to_civil(ms);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", civil.date.year, civil.date.month, civil.date.day,
                civil.hour, civil.minute, civil.second);
  return text;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_APP_SCHEDULER_CALENDAR_ICS_STAMP_H_
