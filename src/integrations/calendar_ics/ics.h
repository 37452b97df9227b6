// Today's events of a subscribed ICS calendar (RFC 5545), read by a small
// tolerant reader of our own: it reads only the VEVENT properties below,
// never fails, and treats whatever it cannot read as absent.
//
//   auto events = parse_ics_today(document, today, offset_seconds, now_ms);
//
// `today`, the machine's UTC offset (seconds east) and `now_ms` (the Unix
// time in milliseconds, not the local time counted as if it were UTC) come
// from one reading of the clock; `in_progress` compares real instants. Today's window runs from today's 00:00:00.000 to
// 23:59:59.999 at that one offset. Timed events that overlap it are listed
// with their real start and end, all-day events that cover today with the
// window's ends; recurrence rules, EXDATEs and RECURRENCE-ID overrides
// (cancelled ones included) are applied, repeats of (id, start, end) are
// dropped, and timed events come first, each group by start.
//
// Date-times are UTC (a final "Z"), in the zone of a TZID parameter (an
// IANA name, a Windows name as Outlook writes it, an IANA name after a
// libical "/.../" prefix as Evolution writes it, or else the name of a
// VTIMEZONE of the same document, before or after the events, as in
// vtimezone.h; a local time repeated by a clock change takes the earlier
// instant, one skipped by it leaves the parameter unused), or floating,
// read at the offset passed in. A ':' inside a double-quoted parameter
// value (Outlook writes TZID="(UTC+01:00) Amsterdam") does not end the
// property name.
#ifndef TOVU_INTEGRATIONS_CALENDAR_ICS_ICS_H_
#define TOVU_INTEGRATIONS_CALENDAR_ICS_ICS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/time/civil.h"
#include "base/time/zone.h"
#include "domain/model/calendar.h"

namespace tovu::integrations::calendar_ics {

using domain::model::calendar::CalendarEvent;

struct DefinedZone;  // a zone of the document's own VTIMEZONEs (vtimezone.h)

enum class IcsZoneKind { utc, named, defined, floating };

struct IcsZone {
  IcsZoneKind kind = IcsZoneKind::floating;
  std::optional<timefmt::Zone> named;          // set for `named`
  std::shared_ptr<const DefinedZone> defined;  // set for `defined`
};

// The UTC offset of a named or defined zone at an instant, and the instants
// at which its clocks show a local date-time; nothing for the other kinds
// or out of range.
std::optional<std::int32_t> zone_offset_at(const IcsZone& zone, std::int64_t ms);
std::optional<timefmt::LocalInstants> zone_from_local(const IcsZone& zone, const timefmt::CivilDateTime& local);

enum class IcsTimeKind { invalid, date, date_time };

struct IcsTime {
  IcsTimeKind kind = IcsTimeKind::invalid;
  // A date: the date. A date-time: the local date-time as written (for UTC
  // values the UTC date-time), its zone and its instant.
  timefmt::CivilDateTime local;
  IcsZone zone;
  std::int64_t utc_ms = 0;

  bool is_date() const { return kind == IcsTimeKind::date; }
  bool is_date_time() const { return kind == IcsTimeKind::date_time; }
};

// What one VEVENT says; absent times are invalid ones.
struct IcsEvent {
  std::string uid;
  std::string summary;
  std::string status;
  std::string transp;
  std::optional<std::string> rrule;  // present, maybe empty, once read
  IcsTime dtstart;
  IcsTime dtend;
  IcsTime recurrence_id;
  std::optional<std::int64_t> duration_seconds;
  std::vector<IcsTime> exdates;
};

inline constexpr std::int64_t kMaxEventSeconds = 31'622'400;  // 366 days
inline constexpr std::int64_t kDefaultEventSeconds = 1'800;

// A property value read with its parameters ("TZID=Europe/Berlin",
// "VALUE=DATE", ...); invalid when it does not read.
IcsTime parse_ics_time(std::string_view parameters, std::string_view value, std::int32_t utc_offset_seconds);
// "\n" and "\N" become a space, "\\", "\,", "\;" their character, any other
// escaped character itself; trimmed.
std::string unescape_text(std::string_view value);
// A DURATION value ("P1W", "+PT1H30M", "P1DT2H") in seconds, 1 to
// kMaxEventSeconds; nothing for a negative, empty, month or malformed one.
std::optional<std::int64_t> parse_ics_duration(std::string_view value);

std::vector<CalendarEvent> parse_ics_today(std::string_view document, const timefmt::CivilDate& today,
                                           std::int32_t utc_offset_seconds, std::int64_t now_ms);

// The same read within a time budget: once `out_of_time` answers true (it
// is asked before each event; the tick asks the steady clock), the events
// still to be evaluated are not (the one under way finishes) and count as
// unreadable. A feed of thousands of events whose rules each take the full
// bounds cannot hold the caller for hours. The events read are then not
// the whole day: `unread_from_ms` is the earliest instant after `now_ms` at
// which an event left unread may start today (its DTSTART, or just after
// now for a rule begun before), so a meeting read that starts before it is
// the next one of the whole feed and a later one may not be.
struct IcsToday {
  std::vector<CalendarEvent> events;
  std::size_t unreadable = 0;                 // events left unevaluated by the budget
  std::optional<std::int64_t> unread_from_ms;  // none: nothing unread starts later today
};
IcsToday parse_ics_today_within(std::string_view document, const timefmt::CivilDate& today,
                                std::int32_t utc_offset_seconds, std::int64_t now_ms,
                                const std::function<bool()>& out_of_time);

}  // namespace tovu::integrations::calendar_ics

#endif  // TOVU_INTEGRATIONS_CALENDAR_ICS_ICS_H_
