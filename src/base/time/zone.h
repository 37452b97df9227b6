// IANA time zones from the system's zone files (/usr/share/zoneinfo).
//
// A zone is looked up by its exact name (links such as US/Eastern included).
// Instants turn into local civil date-times, and local civil date-times into
// instants with the clock changes made explicit: a local time skipped by a
// change (spring forward) has no instant, and one repeated by a change (fall
// back) has two, so that callers choose. After the last change listed in a
// zone file, its closing rule (the POSIX TZ string at the end of the file)
// gives the changes of later years.
#ifndef TOVU_BASE_TIME_ZONE_H_
#define TOVU_BASE_TIME_ZONE_H_

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/time/civil.h"

namespace tovu::timefmt {

struct ZoneRules;  // the data of one zone, kept for the life of the process

// A handle to one zone; cheap to copy, made only by zone().
class Zone {
 public:
  std::string_view name() const;

 private:
  explicit Zone(const ZoneRules* rules) : rules_(rules) {}
  friend Result<Zone> zone(std::string_view name);
  friend const ZoneRules& rules_of(const Zone& zone);
  const ZoneRules* rules_;
};

// The zone of that exact name; unknown names fail.
Result<Zone> zone(std::string_view name);

struct ZonedDateTime {
  CivilDateTime local;
  std::int32_t offset_seconds = 0;  // UTC offset in force, east positive
};

// The local date-time of an instant (milliseconds since the epoch).
Result<ZonedDateTime> to_local(const Zone& zone, std::int64_t ms);

enum class LocalTimeKind {
  unique,       // one instant
  nonexistent,  // skipped by a clock change: no instant
  ambiguous,    // repeated by a clock change: two instants
};

struct LocalInstants {
  LocalTimeKind kind = LocalTimeKind::unique;
  std::int64_t earlier = 0;  // ms; the only instant when unique
  std::int64_t later = 0;    // ms; equal to `earlier` when unique
};

// The instants at which the zone's clocks show a local date-time; fails for
// invalid fields or dates out of range.
Result<LocalInstants> from_local(const Zone& zone, const CivilDateTime& local);

}  // namespace tovu::timefmt

#endif  // TOVU_BASE_TIME_ZONE_H_
