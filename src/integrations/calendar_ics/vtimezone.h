// Zones a calendar document defines for itself (VTIMEZONE components, RFC
// 5545), for the TZIDs that name no zone the system knows: Outlook's
// "Customized Time Zone", a server's own "Eastern" or "GMT+0530".
//
//   VTimezoneReader reader;
//   for (each unfolded property line) reader.take(name, parameters, value);
//   DefinedZones zones = reader.finish();
//
// A zone is read from its TZID and its STANDARD and DAYLIGHT observances:
// DTSTART (local time, in the offset in force before it), TZOFFSETFROM,
// TZOFFSETTO, RDATE lists and a yearly RRULE (INTERVAL, COUNT, UNTIL,
// BYMONTH, BYDAY with ordinals such as -1SU, BYMONTHDAY). An observance
// begins at its DTSTART and at each date its rule or RDATEs give; the one
// begun last is in force, and before the first onset of all the first
// observance's TZOFFSETFROM. A zone with an observance that does not read
// (an offset or DTSTART missing or malformed, a rule that is not yearly,
// that selects times of day or positions), without observances, or left
// unclosed is not defined; the first readable zone of a TZID counts.
// Bounds: a rule's onsets are looked for up to 8 years back, COUNT is
// followed for 20 years (a longer one is no limit), and a document defines
// zones from its first 500 observances only.
#ifndef TOVU_INTEGRATIONS_CALENDAR_ICS_VTIMEZONE_H_
#define TOVU_INTEGRATIONS_CALENDAR_ICS_VTIMEZONE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/time/civil.h"
#include "base/time/zone.h"

namespace tovu::integrations::calendar_ics {

struct DefinedZone;  // the observances of one VTIMEZONE

// By TZID as written (trimmed, without surrounding double quotes).
using DefinedZones = std::unordered_map<std::string, std::shared_ptr<const DefinedZone>>;

class VTimezoneReader {
 public:
  VTimezoneReader();
  ~VTimezoneReader();
  VTimezoneReader(const VTimezoneReader&) = delete;
  VTimezoneReader& operator=(const VTimezoneReader&) = delete;

  // One unfolded line of the document, in order: its name (ASCII upper
  // case), parameters and value ("BEGIN", "", "VTIMEZONE").
  void take(std::string_view name, std::string_view parameters, std::string_view value);
  DefinedZones finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The UTC offset (seconds east) in force at an instant; nothing for an
// instant out of range.
std::optional<std::int32_t> defined_offset_at(const DefinedZone& zone, std::int64_t ms);

// The instants at which the zone's clocks show a local date-time, as
// timefmt::from_local gives them for a system zone.
std::optional<timefmt::LocalInstants> defined_from_local(const DefinedZone& zone, const timefmt::CivilDateTime& local);

}  // namespace tovu::integrations::calendar_ics

#endif  // TOVU_INTEGRATIONS_CALENDAR_ICS_VTIMEZONE_H_
