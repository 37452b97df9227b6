// When a reminder plan fires: once at an instant, daily at local times of
// day in an IANA zone, or every so many minutes from a first instant.
//
// The fields hold the texts as the sender wrote them (see times.h for their
// forms); they are parsed each time an occurrence is computed, and a text
// that does not parse gives the user message of its form.
#ifndef TOVU_DOMAIN_REMINDERS_SCHEDULE_H_
#define TOVU_DOMAIN_REMINDERS_SCHEDULE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"

namespace tovu::domain::reminders {

struct Schedule {
  struct Once {
    std::string at;  // the single occurrence
    bool operator==(const Once&) const = default;
  };
  struct Daily {
    std::string timezone;            // IANA name, such as Asia/Shanghai
    std::string starts_on;           // first day, 2026-11-14
    std::vector<std::string> times;  // local times of day, 07:30
    bool operator==(const Daily&) const = default;
  };
  struct Interval {
    std::string start_at;  // the first occurrence
    std::uint32_t every_minutes = 0;
    bool operator==(const Interval&) const = default;
  };

  std::variant<Once, Daily, Interval> kind;

  // The first occurrence at or after `now` (ms since the epoch), none when
  // there is none. A daily schedule looks 370 days ahead from the later of
  // `starts_on` and today in its zone; a local time skipped by a clock change
  // gives no occurrence that day, and one repeated by a change the earlier.
  Result<std::optional<std::int64_t>> next(std::int64_t now) const;

  // Whether both give the same occurrences: instants compared as instants,
  // daily schedules compared as texts, entry by entry.
  Result<bool> same_timing(const Schedule& other) const;

  bool operator==(const Schedule&) const = default;
};

}  // namespace tovu::domain::reminders

#endif  // TOVU_DOMAIN_REMINDERS_SCHEDULE_H_
