// Today's events of a calendar document: one table of documents and days
// with the events expected, the instants worked out by hand (UTC), then the
// readers of single values.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "base/time/civil.h"
#include "integrations/calendar_ics/document.h"
#include "integrations/calendar_ics/ics.h"
#include "integrations/calendar_ics/rrule.h"

namespace tovu::integrations::calendar_ics {
namespace {

using timefmt::CivilDate;

// "2024-03-12T08:00" or "2024-03-12T22:59:59", UTC.
std::string utc_text(std::int64_t ms) {
  // Offset 0 makes the civil fields UTC, so the text does not depend on the zone of the machine
  // that runs the tests.
  auto civil = timefmt::to_civil(ms, 0);
  // A value that cannot be turned into a date becomes "?", which equals no expected text: the
  // comparison then fails with a readable message instead of reading an empty result.
  if (!civil) return "?";
  // The usual text, such as "2024-03-12T08:00", takes 16 characters and a terminator; snprintf
  // cuts anything longer to the size it is given.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", civil->date.year, civil->date.month,
                civil->date.day, civil->hour, civil->minute);
  // The first part is copied out before the same buffer is written again for the seconds.
  std::string out = text;
  // Seconds appear only when they or the milliseconds are not zero, which keeps most expected
  // texts short. Millisecond digits are not printed, but they force the seconds out: 08:00:00.500
  // reads "08:00:00", which still differs from "08:00".
  if (civil->second != 0 || civil->millisecond != 0) {
    std::snprintf(text, sizeof text, ":%02d", civil->second);
    out += text;
  }
  return out;
}

// "id start end" for timed events, "id all-day" for all-day ones.
std::vector<std::string> listed(const std::vector<CalendarEvent>& events) {
  // One text per event, in the order given, with nothing sorted or merged here. Comparing the
  // whole vector therefore also checks the reader's sorting and its dropping of repeated events.
  std::vector<std::string> out;
  for (const CalendarEvent& event : events) {
    // An all-day event shows no instants, because they follow from the day and the offset passed
    // in; FillsTitleIdCalendarAndProgress checks them once in full.
    out.push_back(event.all_day ? event.id + " all-day"
                                : event.id + " " + utc_text(event.start_ms) + " " + utc_text(event.end_ms));
  }
  return out;
}

// The body must end with its own line break, or END:VCALENDAR would be glued to its last line. The
// wrapper writes CRLF while most bodies use a bare LF, so these documents mix both line ends.
std::string calendar(const std::string& body) { return "BEGIN:VCALENDAR\r\n" + body + "END:VCALENDAR\r\n"; }

// The conversion's result is dereferenced without a check, so callers must pass a date and time
// that exist. Milliseconds are fixed at 0; the one caller that needs the last millisecond of a day
// adds 999 itself.
std::int64_t utc_ms(CivilDate date, int hour, int minute, int second = 0) {
  return *timefmt::from_civil({date, hour, minute, second, 0}, 0);
}

// One document with the day it is read on. The last two members have defaults, so most rows stop
// after the expected list. Aggregate initialisation goes in order of declaration: a row that needs
// another offset has to repeat the date first, as the row with 8 * 3600 does.
struct Row {
  // Printed when a comparison fails; it is the way to find the row, since the tests loop over the
  // whole table.
  const char* name;
  // The VEVENT blocks alone; the tests wrap them with calendar().
  std::string events;
  // The texts listed() gives, in the reader's order: timed events by start, then all-day ones. An
  // empty list means that the document has events but none may be shown on that day.
  std::vector<std::string> expected;
  CivilDate today{2024, 3, 12};  // a Tuesday
  // Seconds east of UTC. It sets both the day's window and the instant of floating times. At 3600,
  // 12 March runs from 23:00 UTC on the 11th up to 23:00 UTC on the 12th: an event that ends
  // exactly at the first limit is left out, one that starts at 22:59:59 is in, and one that starts
  // at the second limit is out.
  int offset = 3600;             // the machine in Berlin, before its clocks change
};

// Berlin is UTC+1 until 31 March 2024 and UTC+2 from then; New York moved
// to UTC-4 on 10 March 2024.
const std::vector<Row>& rows() {
  // Built on the first call and then shared read-only by the two tests that loop over it. In the
  // WKST row DTSTART is Sunday 3 March: with weeks from Sunday its week is 3 to 9 March and the
  // next one used is 17 to 23, which misses the 12th; with weeks from Monday its week ends on that
  // Sunday, and the next one used is 11 to 17 March, which holds Tuesday the 12th.
  static const std::vector<Row> table = {
      {"unfolding and ASCII case",
       "begin:vevent\nuid:a\ndtstart:20240312T08\n 0000Z\r\nDtEnd:20240312T0\n\t90000Z\nend:vevent\n",
       {"a 2024-03-12T08:00 2024-03-12T09:00"}},
      {"UTC, IANA and Windows zone names give one instant",
       "BEGIN:VEVENT\nUID:z1\nDTSTART:20240312T080000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:z2\nDTSTART;TZID=Europe/Berlin:20240312T090000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:z3\nDTSTART;TZID=\"W. Europe Standard Time\":20240312T090000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:z4\nDTSTART;tzid=W. Europe Standard Time:20240312T090000\nEND:VEVENT\n",
       {"z1 2024-03-12T08:00 2024-03-12T08:30", "z2 2024-03-12T08:00 2024-03-12T08:30",
        "z3 2024-03-12T08:00 2024-03-12T08:30", "z4 2024-03-12T08:00 2024-03-12T08:30"}},
      {"unknown and Outlook zone names float at the machine's offset",
       "BEGIN:VEVENT\nUID:f\nDTSTART;TZID=Mars/Olympus:20240312T090000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:o\nDTSTART;TZID=\"(UTC+01:00) Amsterdam, Berlin\":20240312T090000\n"
       "DTEND;TZID=\"(UTC+01:00) Amsterdam, Berlin\":20240312T100000\nEND:VEVENT\n",
       {"f 2024-03-12T01:00 2024-03-12T01:30", "o 2024-03-12T01:00 2024-03-12T02:00"},
       {2024, 3, 12},
       8 * 3600},
      {"a ';' inside quotes does not split parameters; an unclosed quote keeps the first colon",
       "BEGIN:VEVENT\nUID:q\nDTSTART;X-NOTE=\"a;TZID=Asia/Tokyo\";TZID=Europe/Berlin:20240312T090000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:u\nDTSTART;TZID=\"Europe/Berlin:20240312T100000\nEND:VEVENT\n",
       {"q 2024-03-12T08:00 2024-03-12T08:30", "u 2024-03-12T09:00 2024-03-12T09:30"}},
      {"eight digits and VALUE=DATE are dates",
       "BEGIN:VEVENT\nUID:d1\nDTSTART:20240312\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:d2\nDTSTART;VALUE=DATE:20240312T230000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:d3\nDTSTART:2024-03-12\nEND:VEVENT\n",
       {"d1 all-day", "d2 all-day"}},
      {"lengths from DTEND, DURATION or 30 minutes",
       "BEGIN:VEVENT\nUID:l1\nDTSTART:20240312T080000Z\nDTEND:20240312T080000Z\nDURATION:PT45M\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:l2\nDTSTART:20240312T080000Z\nDTEND:20240312T080000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:l3\nDTSTART:20240312T080000Z\nDTEND:20250416T080000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:l4\nDTSTART:20240312T080000Z\nDTEND;VALUE=DATE:20240313\nDURATION:PT2H\nEND:VEVENT\n",
       {"l1 2024-03-12T08:00 2024-03-12T08:45", "l2 2024-03-12T08:00 2024-03-12T08:30",
        "l3 2024-03-12T08:00 2024-03-12T08:30", "l4 2024-03-12T08:00 2024-03-12T10:00"}},
      {"the window's edges",
       "BEGIN:VEVENT\nUID:e1\nDTSTART;TZID=Europe/Berlin:20240311T230000\n"
       "DTEND;TZID=Europe/Berlin:20240312T010000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:e2\nDTSTART;TZID=Europe/Berlin:20240311T220000\n"
       "DTEND;TZID=Europe/Berlin:20240312T000000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:e3\nDTSTART;TZID=Europe/Berlin:20240312T235959\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:e4\nDTSTART;TZID=Europe/Berlin:20240313T000000\nEND:VEVENT\n",
       {"e1 2024-03-11T22:00 2024-03-12T00:00", "e3 2024-03-12T22:59:59 2024-03-12T23:29:59"}},
      {"all-day span and its exclusions",
       "BEGIN:VEVENT\nUID:s1\nDTSTART;VALUE=DATE:20240310\nDTEND;VALUE=DATE:20240313\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:s2\nDTSTART;VALUE=DATE:20240310\nDTEND;VALUE=DATE:20240313\n"
       "EXDATE;VALUE=DATE:20240311,20240312\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:s3\nDTSTART;VALUE=DATE:20240310\nDTEND;VALUE=DATE:20240313\n"
       "EXDATE;TZID=Europe/Berlin:20240312T000000\nEND:VEVENT\n",
       {"s1 all-day"}},
      {"all-day span ends before its DTEND", "BEGIN:VEVENT\nUID:s1\nDTSTART;VALUE=DATE:20240310\n"
                                             "DTEND;VALUE=DATE:20240313\nEND:VEVENT\n",
       {},
       {2024, 3, 13}},
      {"cancelled and transparent events are left out",
       "BEGIN:VEVENT\nUID:c1\nSTATUS:cancelled\nDTSTART:20240312T080000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:c2\nTRANSP:Transparent\nDTSTART:20240312T080000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:c3\nSTATUS:CONFIRMED\nTRANSP:OPAQUE\nDTSTART:20240312T080000Z\nEND:VEVENT\n",
       {"c3 2024-03-12T08:00 2024-03-12T08:30"}},
      {"repeats of id, start and end are listed once",
       "BEGIN:VEVENT\nUID:r1\nDTSTART:20240312T080000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:r1\nDTSTART:20240312T080000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:r2\nDTSTART:20240312T080000Z\nEND:VEVENT\n",
       {"r1 2024-03-12T08:00 2024-03-12T08:30", "r2 2024-03-12T08:00 2024-03-12T08:30"}},
      {"open, reopened and colon-less lines",
       "BEGIN:VEVENT\nUID:lost\nDTSTART:20240312T080000Z\n"
       "BEGIN:VEVENT\nUID:kept\na line without a colon\nDTSTART:20240312T090000Z\nEND:VEVENT\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:unterminated\nDTSTART:20240312T100000Z\n",
       {"kept 2024-03-12T09:00 2024-03-12T09:30"}},
      {"timed events before all-day ones, each by start",
       "BEGIN:VEVENT\nUID:ad\nDTSTART;VALUE=DATE:20240312\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:late\nDTSTART:20240312T200000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:early\nDTSTART:20240312T070000Z\nEND:VEVENT\n",
       {"early 2024-03-12T07:00 2024-03-12T07:30", "late 2024-03-12T20:00 2024-03-12T20:30", "ad all-day"}},

      // Recurrence.
      {"DAILY COUNT=3 started two days ago lists its third instance",
       "BEGIN:VEVENT\nUID:two\nDTSTART;TZID=Europe/Berlin:20240310T090000\nRRULE:FREQ=DAILY;COUNT=3\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:three\nDTSTART;TZID=Europe/Berlin:20240309T090000\nRRULE:FREQ=DAILY;COUNT=3\nEND:VEVENT\n",
       {"two 2024-03-12T08:00 2024-03-12T08:30"}},
      {"DAILY INTERVAL counts from DTSTART; unusable intervals mean 1",
       "BEGIN:VEVENT\nUID:i1\nDTSTART:20240310T090000Z\nRRULE:FREQ=DAILY;INTERVAL=2\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:i2\nDTSTART:20240311T090000Z\nRRULE:FREQ=DAILY;INTERVAL=2\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:i3\nDTSTART:20240311T090000Z\nRRULE:FREQ=DAILY;INTERVAL=0\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:i4\nDTSTART:20240311T090000Z\nRRULE:FREQ=DAILY;INTERVAL=-3\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:i5\nDTSTART:20240311T090000Z\nRRULE:FREQ=daily;INTERVAL=x\nEND:VEVENT\n",
       {"i1 2024-03-12T09:00 2024-03-12T09:30", "i3 2024-03-12T09:00 2024-03-12T09:30",
        "i4 2024-03-12T09:00 2024-03-12T09:30", "i5 2024-03-12T09:00 2024-03-12T09:30"}},
      {"WEEKLY BYDAY counts its off-rule DTSTART",
       "BEGIN:VEVENT\nUID:w4\nDTSTART:20240304T090000Z\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=4\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:w3\nDTSTART:20240304T090000Z\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=3\nEND:VEVENT\n",
       {"w4 2024-03-12T09:00 2024-03-12T09:30"}},
      {"WEEKLY BYDAY lists the DTSTART Monday itself",
       "BEGIN:VEVENT\nUID:w1\nDTSTART:20240304T090000Z\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=1\nEND:VEVENT\n",
       {"w1 2024-03-04T09:00 2024-03-04T09:30"},
       {2024, 3, 4}},
      {"WKST decides the fortnight",
       "BEGIN:VEVENT\nUID:su\nDTSTART:20240303T100000Z\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU;WKST=SU\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:mo\nDTSTART:20240303T100000Z\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU;WKST=MO\nEND:VEVENT\n",
       {"mo 2024-03-12T10:00 2024-03-12T10:30"}},
      {"MONTHLY on the 31st skips short months; BYMONTHDAY=-1 is the last day",
       "BEGIN:VEVENT\nUID:m31\nDTSTART:20240131T090000Z\nRRULE:FREQ=MONTHLY\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:last\nDTSTART:20240131T090000Z\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\nEND:VEVENT\n",
       {"last 2024-04-30T09:00 2024-04-30T09:30"},
       {2024, 4, 30}},
      {"MONTHLY BYDAY ordinals: the second Monday",
       "BEGIN:VEVENT\nUID:2mo\nDTSTART:20240101T090000Z\nRRULE:FREQ=MONTHLY;BYDAY=2MO\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:-1fr\nDTSTART:20240101T090000Z\nRRULE:FREQ=MONTHLY;BYDAY=-1FR\nEND:VEVENT\n",
       {"2mo 2024-03-11T09:00 2024-03-11T09:30"},
       {2024, 3, 11}},
      {"MONTHLY last Friday and BYSETPOS=-1 over weekdays",
       "BEGIN:VEVENT\nUID:-1fr\nDTSTART:20240101T090000Z\nRRULE:FREQ=MONTHLY;BYDAY=-1FR\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:lastwd\nDTSTART:20240101T090000Z\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\n"
       "END:VEVENT\n",
       {"-1fr 2024-03-29T09:00 2024-03-29T09:30", "lastwd 2024-03-29T09:00 2024-03-29T09:30"},
       {2024, 3, 29}},
      {"MONTHLY last weekday is not the day before",
       "BEGIN:VEVENT\nUID:lastwd\nDTSTART:20240101T090000Z\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1\n"
       "END:VEVENT\n",
       {},
       {2024, 3, 28}},
      {"BYHOUR gives two instances a day; BYSETPOS=1 the first",
       "BEGIN:VEVENT\nUID:two\nDTSTART;TZID=Europe/Berlin:20240301T090000\nRRULE:FREQ=DAILY;BYHOUR=14,9\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:one\nDTSTART;TZID=Europe/Berlin:20240301T090000\nRRULE:FREQ=DAILY;BYHOUR=9,14;BYSETPOS=1\n"
       "END:VEVENT\n",
       {"two 2024-03-12T08:00 2024-03-12T08:30", "one 2024-03-12T08:00 2024-03-12T08:30",
        "two 2024-03-12T13:00 2024-03-12T13:30"}},
      {"UNTIL: a date keeps its whole day, a date-time its own instant",
       "BEGIN:VEVENT\nUID:u1\nDTSTART;TZID=Europe/Berlin:20240301T090000\nRRULE:FREQ=DAILY;BYHOUR=9,14;UNTIL=20240312\n"
       "END:VEVENT\n"
       "BEGIN:VEVENT\nUID:u2\nDTSTART;TZID=Europe/Berlin:20240301T090000\n"
       "RRULE:FREQ=DAILY;BYHOUR=9,14;UNTIL=20240312T080000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:u3\nDTSTART;TZID=Europe/Berlin:20240301T090000\n"
       "RRULE:FREQ=DAILY;BYHOUR=9,14;UNTIL=20240311T235959Z\nEND:VEVENT\n",
       {"u1 2024-03-12T08:00 2024-03-12T08:30", "u2 2024-03-12T08:00 2024-03-12T08:30",
        "u1 2024-03-12T13:00 2024-03-12T13:30"}},
      {"a nightly event lists yesterday's instance running into today",
       "BEGIN:VEVENT\nUID:n\nDTSTART;TZID=Europe/Berlin:20240301T230000\nDURATION:PT2H\nRRULE:FREQ=DAILY\nEND:VEVENT\n",
       {"n 2024-03-11T22:00 2024-03-12T00:00", "n 2024-03-12T22:00 2024-03-13T00:00"}},
      {"yearly, hourly, empty and FREQ-less rules give nothing, not even on DTSTART's day",
       "BEGIN:VEVENT\nUID:y\nDTSTART:20240312T080000Z\nRRULE:FREQ=YEARLY\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:h\nDTSTART:20240312T080000Z\nRRULE:FREQ=HOURLY\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:e\nDTSTART:20240312T080000Z\nRRULE:\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:n\nDTSTART:20240312T080000Z\nRRULE:INTERVAL=1;COUNT=5\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:z\nDTSTART:20240312T080000Z\nRRULE:FREQ=DAILY;COUNT=0\nEND:VEVENT\n",
       {}},
      {"EXDATE and overrides remove one instance; a moved override stands in",
       "BEGIN:VEVENT\nUID:x1\nDTSTART;TZID=Europe/Berlin:20240301T090000\nRRULE:FREQ=DAILY;BYHOUR=9,14\n"
       "EXDATE;TZID=Europe/Berlin:20240305T140000,20240312T140000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:x2\nDTSTART;TZID=Europe/Berlin:20240301T090000\nRRULE:FREQ=DAILY;BYHOUR=9,14\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:x2\nRECURRENCE-ID;TZID=Europe/Berlin:20240312T090000\nSTATUS:CANCELLED\n"
       "DTSTART;TZID=Europe/Berlin:20240312T090000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:x3\nDTSTART;TZID=Europe/Berlin:20240301T090000\nRRULE:FREQ=DAILY\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:x3\nRECURRENCE-ID;TZID=Europe/Berlin:20240312T090000\n"
       "DTSTART;TZID=Europe/Berlin:20240312T110000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:x4\nDTSTART:20240301T090000Z\nRRULE:FREQ=DAILY\nEXDATE;VALUE=DATE:20240312\nEND:VEVENT\n",
       {"x1 2024-03-12T08:00 2024-03-12T08:30", "x3 2024-03-12T10:00 2024-03-12T10:30",
        "x2 2024-03-12T13:00 2024-03-12T13:30"}},
      {"TZID rules keep their local time across a clock change",
       "BEGIN:VEVENT\nUID:ny\nDTSTART;TZID=America/New_York:20240227T090000\nRRULE:FREQ=WEEKLY;COUNT=3\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:ny2\nDTSTART;TZID=America/New_York:20240227T090000\nRRULE:FREQ=WEEKLY;COUNT=2\n"
       "END:VEVENT\n",
       {"ny 2024-03-12T13:00 2024-03-12T13:30"}},
      {"Berlin's weekly instance moves to 07:00 UTC after its change",
       "BEGIN:VEVENT\nUID:be\nDTSTART;TZID=Europe/Berlin:20240326T090000\nRRULE:FREQ=WEEKLY;BYDAY=TU\nEND:VEVENT\n",
       {"be 2024-04-02T07:00 2024-04-02T07:30"},
       {2024, 4, 2},
       7200},
      {"a rule's local time skipped by the clock change has no instance that day",
       "BEGIN:VEVENT\nUID:gap\nDTSTART;TZID=Europe/Berlin:20240301T023000\nRRULE:FREQ=DAILY\nEND:VEVENT\n",
       {},
       {2024, 3, 31}},
      {"a rule's local time repeated by the clock change takes the earlier instant",
       "BEGIN:VEVENT\nUID:twice\nDTSTART;TZID=Europe/Berlin:20241001T023000\nRRULE:FREQ=DAILY\nEND:VEVENT\n",
       {"twice 2024-10-27T00:30 2024-10-27T01:00"},
       {2024, 10, 27},
       7200},
      {"DAILY BYDAY counts the earlier matching days",
       "BEGIN:VEVENT\nUID:c3\nDTSTART:20240226T090000Z\nRRULE:FREQ=DAILY;BYDAY=TU;COUNT=3\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:c2\nDTSTART:20240226T090000Z\nRRULE:FREQ=DAILY;BYDAY=TU;COUNT=2\nEND:VEVENT\n",
       {"c3 2024-03-12T09:00 2024-03-12T09:30"}},
      {"a MONTHLY DTSTART off the rule is its first instance",
       "BEGIN:VEVENT\nUID:c2\nDTSTART:20240305T090000Z\nRRULE:FREQ=MONTHLY;BYDAY=1MO;COUNT=2\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:c1\nDTSTART:20240305T090000Z\nRRULE:FREQ=MONTHLY;BYDAY=1MO;COUNT=1\nEND:VEVENT\n",
       {"c2 2024-04-01T09:00 2024-04-01T09:30"},
       {2024, 4, 1}},
      {"DAILY never adds an off-rule DTSTART; WEEKLY does",
       "BEGIN:VEVENT\nUID:d\nDTSTART:20240312T090000Z\nRRULE:FREQ=DAILY;BYDAY=MO\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:h\nDTSTART:20240312T090000Z\nRRULE:FREQ=DAILY;BYHOUR=14\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:w\nDTSTART:20240312T090000Z\nRRULE:FREQ=WEEKLY;BYDAY=MO\nEND:VEVENT\n",
       {"w 2024-03-12T09:00 2024-03-12T09:30", "h 2024-03-12T14:00 2024-03-12T14:30"}},
      {"an unreadable BYDAY item is dropped, the valid one used",
       "BEGIN:VEVENT\nUID:b\nDTSTART:20240305T090000Z\nRRULE:FREQ=WEEKLY;BYDAY=星期二,TU,0TU,54TU\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:after\nDTSTART:20240312T100000Z\nEND:VEVENT\n",
       {"b 2024-03-12T09:00 2024-03-12T09:30", "after 2024-03-12T10:00 2024-03-12T10:30"}},
      {"a rule 99 years old is counted exactly (693 months of 31 days before)",
       "BEGIN:VEVENT\nUID:in\nDTSTART:19250131T090000Z\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31;COUNT=694\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:out\nDTSTART:19250131T090000Z\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31;COUNT=693\nEND:VEVENT\n",
       {"in 2024-01-31T09:00 2024-01-31T09:30"},
       {2024, 1, 31},
       0},
      {"a rule 150 years old is estimated (one instance a month, 1,800 before)",
       "BEGIN:VEVENT\nUID:in\nDTSTART:18740131T090000Z\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31;COUNT=1801\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:out\nDTSTART:18740131T090000Z\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31;COUNT=1800\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:big\nDTSTART:18740131T100000Z\nRRULE:FREQ=MONTHLY;COUNT=100000\nEND:VEVENT\n",
       {"in 2024-01-31T09:00 2024-01-31T09:30", "big 2024-01-31T10:00 2024-01-31T10:30"},
       {2024, 1, 31},
       0},
      {"WEEKLY past 1,040 periods is estimated from the first and the current week (2,599 before)",
       "BEGIN:VEVENT\nUID:in\nDTSTART:19990415T090000Z\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=2600\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:out\nDTSTART:19990415T090000Z\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=2599\nEND:VEVENT\n",
       {"in 2024-03-12T09:00 2024-03-12T09:30"}},
      {"DAILY BYDAY is counted within 3,660 days (522 Tuesdays before)",
       "BEGIN:VEVENT\nUID:in\nDTSTART:20140311T090000Z\nRRULE:FREQ=DAILY;BYDAY=TU;COUNT=523\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:out\nDTSTART:20140311T090000Z\nRRULE:FREQ=DAILY;BYDAY=TU;COUNT=522\nEND:VEVENT\n",
       {"in 2024-03-12T09:00 2024-03-12T09:30"}},
      {"DAILY BYDAY past 3,660 days is estimated as every day (3,661 before)",
       "BEGIN:VEVENT\nUID:in\nDTSTART:20140304T090000Z\nRRULE:FREQ=DAILY;BYDAY=TU;COUNT=3662\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:out\nDTSTART:20140304T090000Z\nRRULE:FREQ=DAILY;BYDAY=TU;COUNT=3661\nEND:VEVENT\n",
       {"in 2024-03-12T09:00 2024-03-12T09:30"}},
      {"recurring all-day events cover their first day only",
       "BEGIN:VEVENT\nUID:wk\nDTSTART;VALUE=DATE:20240305\nDTEND;VALUE=DATE:20240307\nRRULE:FREQ=WEEKLY\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:yr\nDTSTART;VALUE=DATE:20230312\nRRULE:FREQ=YEARLY\nEND:VEVENT\n",
       {"wk all-day"}},
      {"the second day of a later all-day instance is not listed",
       "BEGIN:VEVENT\nUID:wk\nDTSTART;VALUE=DATE:20240305\nDTEND;VALUE=DATE:20240307\nRRULE:FREQ=WEEKLY\nEND:VEVENT\n",
       {},
       {2024, 3, 13}},
      {"all-day rules with COUNT, UNTIL and BYSETPOS",
       "BEGIN:VEVENT\nUID:wk4\nDTSTART;VALUE=DATE:20240304\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=4\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:wk3\nDTSTART;VALUE=DATE:20240304\nRRULE:FREQ=WEEKLY;BYDAY=TU,TH;COUNT=3\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:mo3\nDTSTART;VALUE=DATE:20240112\nRRULE:FREQ=MONTHLY;BYMONTHDAY=12;COUNT=3\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:mo2\nDTSTART;VALUE=DATE:20240112\nRRULE:FREQ=MONTHLY;BYMONTHDAY=12;COUNT=2\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:dp2\nDTSTART;VALUE=DATE:20240310\nRRULE:FREQ=DAILY;BYSETPOS=2\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:di2\nDTSTART;VALUE=DATE:20240310\nRRULE:FREQ=DAILY;INTERVAL=2\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:dc2\nDTSTART;VALUE=DATE:20240310\nRRULE:FREQ=DAILY;COUNT=2\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:db\nDTSTART;VALUE=DATE:20240304\nRRULE:FREQ=DAILY;BYDAY=TU,WE;COUNT=3\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:ud\nDTSTART;VALUE=DATE:20240310\nRRULE:FREQ=DAILY;UNTIL=20240311\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:ut\nDTSTART;VALUE=DATE:20240310\nRRULE:FREQ=DAILY;UNTIL=20240312T000000Z\nEND:VEVENT\n",
       {"wk4 all-day", "mo3 all-day", "di2 all-day", "db all-day", "ut all-day"}},
  };
  // COUNT rows mostly come in pairs, one count that just reaches the day and one that falls one
  // short. For w4, Monday 4 March is the first instance, then the 5th, the 7th and the 12th:
  // COUNT=4 lists the day, COUNT=3 does not. For the weekly rule from Thursday 15 April 1999, the
  // first week gives 1 instance and the 1,299 weeks after it give 2 each, so 2,599 come before 12
  // March 2024 and it takes COUNT=2600 to reach it.
  return table;
}

// Each row goes through the reader without a budget. Expectations do not stop the loop, so one run
// reports every row that differs.
TEST(ParseIcsToday, ListsTheEventsThatTouchToday) {
  for (const Row& row : rows()) {
    // The current time is noon UTC on the row's date. It does not filter the list: events that
    // ended at 09:00 are still expected.
    const std::int64_t noon = utc_ms(row.today, 12, 0);
    EXPECT_EQ(listed(parse_ics_today(calendar(row.events), row.today, row.offset, noon)), row.expected) << row.name;
  }
}

// Within a budget: a budget never spent reads every row as without one; a
// budget spent from the start evaluates nothing and counts each event that
// would have been evaluated (cancelled, transparent and start-less events
// are not).
TEST(ParseIcsToday, CountsTheEventsPastTheBudgetAsUnreadable) {
  // The budget is a callable that answers true once it is spent. These two are the extremes, one
  // that answers false however often it is asked and one that answers true from the first
  // question.
  const auto never = [] { return false; };
  const auto spent = [] { return true; };
  for (const Row& row : rows()) {
    const std::int64_t noon = utc_ms(row.today, 12, 0);
    // The same table serves again, so a change to the expected events has to hold for the reader
    // with a budget and the one without.
    const auto within = parse_ics_today_within(calendar(row.events), row.today, row.offset, noon, never);
    EXPECT_EQ(listed(within.events), row.expected) << row.name;
    EXPECT_EQ(within.unreadable, 0u) << row.name;
    // No time is set when nothing was left unread, which callers can tell apart from a time of 0.
    EXPECT_FALSE(within.unread_from_ms.has_value()) << row.name;
  }
  const CivilDate today{2024, 3, 12};
  // Five events, one for each way an event can be counted or passed over: timed, cancelled,
  // recurring all-day, without a start, and transparent.
  const std::string document = calendar(
      "BEGIN:VEVENT\nUID:a\nDTSTART:20240312T080000Z\nEND:VEVENT\n"
      "BEGIN:VEVENT\nUID:b\nDTSTART:20240312T090000Z\nSTATUS:cancelled\nEND:VEVENT\n"
      "BEGIN:VEVENT\nUID:c\nDTSTART;VALUE=DATE:20240312\nRRULE:FREQ=DAILY\nEND:VEVENT\n"
      "BEGIN:VEVENT\nUID:d\nSUMMARY:no start\nEND:VEVENT\n"
      "BEGIN:VEVENT\nUID:e\nDTSTART:20240312T100000Z\nTRANSP:TRANSPARENT\nEND:VEVENT\n");
  const std::int64_t now = utc_ms(today, 9, 0);
  const auto passed = parse_ics_today_within(document, today, 3600, now, spent);
  // With the budget spent from the start even the plain timed event is missing from the list; it
  // shows up in the count instead.
  EXPECT_TRUE(passed.events.empty());
  // Events a and c make the 2. The daily rule counts as one event, not once per instance, and b, d
  // and e would have listed nothing with any budget.
  EXPECT_EQ(passed.unreadable, 2u);
  // Both readers must agree on this document too, which mixes kinds of event that the table holds
  // in separate rows.
  EXPECT_EQ(listed(parse_ics_today_within(document, today, 3600, now, never).events),
            listed(parse_ics_today(document, today, 3600, now)));
}

// A budget spent after the first event: the late meeting written in UTC is
// read, the earlier one in a Windows zone is not, and the read tells from
// when an unread event may start. Events that cannot start later today
// (begun already, tomorrow's) set no such time; a rule begun days ago may
// have an instance at any time after now.
TEST(ParseIcsToday, TellsWhenAnEventLeftUnreadMayStart) {
  // The offset passed below is 0, so the local day and the UTC day are the same and the times in
  // the cases can be read as written.
  const CivilDate today{2027, 1, 1};
  // Twenty past midnight leaves room for an event that began earlier the same day, while the 09:00
  // meeting is still ahead.
  const std::int64_t now = utc_ms(today, 0, 20);
  // This event comes first in every document, so it is the one read before the budget runs out,
  // although its start is the latest of the day.
  const std::string late = "BEGIN:VEVENT\nUID:late\nDTSTART:20270101T223000Z\nEND:VEVENT\n";
  // One set of events left unread behind the late meeting, with the count and the time the read
  // must report for them.
  struct Case {
    const char* name;
    // Appended after the late meeting; document order, not start time, decides what the budget
    // still covers.
    std::string unread;
    std::size_t unreadable;
    // The earliest start later today among the unread events, or nothing when none of them can
    // start later today.
    std::optional<std::int64_t> from;
  };
  // Pakistan is at UTC+5, so 14:00 there is 09:00 UTC, and that wins over the other unread event
  // at 20:00. In the second case 00:00 lies before the current 00:20 and the other event is
  // tomorrow's, so both are counted but no time is set. The daily rule starts at 07:00, yet an
  // unevaluated rule gives no instance to rely on, so the answer is the first millisecond after
  // now.
  const std::vector<Case> cases = {
      {"a meeting later today in a Windows zone",
       "BEGIN:VEVENT\nUID:zone\nDTSTART;TZID=\"Pakistan Standard Time\":20270101T140000\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:after\nDTSTART:20270101T200000Z\nEND:VEVENT\n",
       2, utc_ms(today, 9, 0)},
      {"begun before now, or tomorrow",
       "BEGIN:VEVENT\nUID:begun\nDTSTART:20270101T000000Z\nDTEND:20270101T020000Z\nEND:VEVENT\n"
       "BEGIN:VEVENT\nUID:tomorrow\nDTSTART:20270102T090000Z\nEND:VEVENT\n",
       2, std::nullopt},
      {"a daily rule begun days ago",
       "BEGIN:VEVENT\nUID:daily\nDTSTART:20261220T070000Z\nRRULE:FREQ=DAILY\nEND:VEVENT\n", 1, now + 1},
  };
  for (const Case& row : cases) {
    // Declared inside the loop so that every case starts with a fresh budget.
    int asked = 0;
    // The first question gets false and each later one true. The expected results rest on the
    // reader asking once before the first event and again before the second; an extra question
    // ahead of the first event would leave the late meeting unread as well. The counter is
    // captured by reference, so it keeps its value if the callable is copied.
    const auto after_one = [&asked] { return ++asked > 1; };
    const auto read = parse_ics_today_within(calendar(late + row.unread), today, 0, now, after_one);
    // The late meeting has no DTEND and no DURATION, so it gets 30 minutes: 22:30 to 23:00.
    EXPECT_EQ(listed(read.events), (std::vector<std::string>{"late 2027-01-01T22:30 2027-01-01T23:00"})) << row.name;
    EXPECT_EQ(read.unreadable, row.unreadable) << row.name;
    EXPECT_EQ(read.unread_from_ms, row.from) << row.name;
  }
}

// Compares whole events, where the table compares only id, start and end. The values are id,
// title, start, end, whether it is all-day, whether it is running at the current time, and the
// calendar's name.
TEST(ParseIcsToday, FillsTitleIdCalendarAndProgress) {
  const CivilDate today{2024, 3, 12};
  // The first title is folded in the middle of a word: the line break and one space go, which
  // joins "re" and "view", while the escaped line break before it becomes a space. Blanks around
  // the UID are trimmed. The body closes the calendar itself and puts the names after that line,
  // so they must be found outside the block, and the empty name must not win over the later "Team,
  // EU".
  const std::string document = calendar(
      "BEGIN:VEVENT\nUID:  a  \nSUMMARY:Budget\\, plan\\nre\n view\nDTSTART:20240312T080000Z\n"
      "DTEND:20240312T090000Z\nEND:VEVENT\n"
      "BEGIN:VEVENT\nSUMMARY:   \nDTSTART:20240312T090000Z\nEND:VEVENT\n"
      "BEGIN:VEVENT\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:20240312\nEND:VEVENT\n"
      "END:VCALENDAR\nX-WR-CALNAME:\nX-WR-CALNAME:Team\\, EU\n");
  // Chosen on the border of two events: the first ends at 09:00 and is no longer running, the
  // second starts at 09:00 and already is. The start belongs to an event, the end does not.
  const std::int64_t now = utc_ms(today, 9, 0);
  const auto events = parse_ics_today(document, today, 3600, now);
  // Midnight at UTC+1 is 23:00 UTC on the day before.
  const std::int64_t day_start = utc_ms({2024, 3, 11}, 23, 0);
  // An all-day event ends on the last millisecond of the local day, 22:59:59.999 UTC here, not on
  // the next midnight.
  const std::int64_t day_end = utc_ms(today, 22, 59, 59) + 999;
  // Must hold before the list is indexed below, hence an assertion that ends the test.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], (CalendarEvent{"a", "Budget, plan review", utc_ms(today, 8, 0), utc_ms(today, 9, 0), false,
                                      false, "Team, EU"}));
  // Without a UID the id is made from the start in milliseconds and the title, so a change to
  // either one changes the id. A title of blanks counts as missing and gets the default title,
  // which then goes into the id too.
  EXPECT_EQ(events[1], (CalendarEvent{"ics:" + std::to_string(utc_ms(today, 9, 0)) + ":日程", "日程",
                                      utc_ms(today, 9, 0), utc_ms(today, 9, 30), false, true, "Team, EU"}));
  // The id uses the same pattern with the start of the local day. An all-day event is not marked
  // as running, although the current time lies within it.
  EXPECT_EQ(events[2], (CalendarEvent{"ics:" + std::to_string(day_start) + ":Holiday", "Holiday", day_start, day_end,
                                      true, false, "Team, EU"}));

  // Neither a calendar name nor a UID nor a title is given here; the calendar's name then falls
  // back to a fixed one.
  const auto unnamed = parse_ics_today(calendar("BEGIN:VEVENT\nDTSTART:20240312T090000Z\nEND:VEVENT\n"), today, 3600,
                                       now);
  ASSERT_EQ(unnamed.size(), 1u);
  EXPECT_EQ(unnamed[0].calendar, "ICS");
  EXPECT_TRUE(parse_ics_today("BEGIN:VCALENDAR\nEND:VCALENDAR\n", today, 3600, now).empty());
}

// Calls the reader of single values directly, at an offset of 3600, so that the kind of zone can
// be checked as well as the instant. A list of events does not show whether a time floated.
TEST(ParseIcsTime, ReadsDatesZonesGapsAndOverlaps) {
  // The last two members matter only for date-times, so date and invalid cases leave them out.
  // Inside the struct the member utc_ms hides the helper of that name; the cases below stand
  // outside it and still call the helper.
  struct Case {
    std::string parameters;
    std::string value;
    IcsTimeKind kind;
    IcsZoneKind zone = IcsZoneKind::floating;
    std::int64_t utc_ms = 0;
  };
  // Berlin's two clock changes of 2024. On the spring day 02:00 to 03:00 is skipped, on the autumn
  // day the same hour comes twice.
  const CivilDate spring{2024, 3, 31};
  const CivilDate autumn{2024, 10, 27};
  // At 3600 the skipped 02:30 floats to 01:30 UTC; with Tokyo as the second zone it is 17:30 UTC
  // on the day before. The lower-case Berlin name gives 08:00 UTC just as the real one does, since
  // the offset is the same, so the zone kind alone tells them apart. A date needs eight digits:
  // seven followed by a two-byte letter do not pass, nor does a day such as 30 February or an hour
  // of 24.
  const Case cases[] = {
      {"", " 20240312T080000Z ", IcsTimeKind::date_time, IcsZoneKind::utc, utc_ms({2024, 3, 12}, 8, 0)},
      {"TZID=Europe/Berlin", "20240312T090000", IcsTimeKind::date_time, IcsZoneKind::named,
       utc_ms({2024, 3, 12}, 8, 0)},
      // The spring gap: 02:30 does not exist in Berlin, so the value floats.
      {"TZID=Europe/Berlin", "20240331T023000", IcsTimeKind::date_time, IcsZoneKind::floating,
       utc_ms(spring, 1, 30)},
      // A gap in the first zone moves on to the next TZID.
      {"TZID=Europe/Berlin;TZID=Asia/Tokyo", "20240331T023000", IcsTimeKind::date_time, IcsZoneKind::named,
       utc_ms({2024, 3, 30}, 17, 30)},
      // The autumn overlap: 02:30 happens twice and takes the earlier.
      {"TZID=Europe/Berlin", "20241027T023000", IcsTimeKind::date_time, IcsZoneKind::named, utc_ms(autumn, 0, 30)},
      {"TZID=europe/berlin", "20240312T090000", IcsTimeKind::date_time, IcsZoneKind::floating,
       utc_ms({2024, 3, 12}, 8, 0)},
      {"TZID=US/Eastern", "20240312T090000", IcsTimeKind::date_time, IcsZoneKind::named,
       utc_ms({2024, 3, 12}, 13, 0)},
      {"TZID=\"Tokyo Standard Time\"", "20240312T090000", IcsTimeKind::date_time, IcsZoneKind::named,
       utc_ms({2024, 3, 12}, 0, 0)},
      {"", "20240312", IcsTimeKind::date},
      {"VALUE=DATE", "20240312T090000Z", IcsTimeKind::date},
      {"VALUE=DATE-TIME", "20240312T090000Z", IcsTimeKind::date_time, IcsZoneKind::utc, utc_ms({2024, 3, 12}, 9, 0)},
      {"VALUE=DATE", "2024031", IcsTimeKind::invalid},
      {"VALUE=DATE", "2024031\xC3\xA9", IcsTimeKind::invalid},
      {"", "20240230T090000Z", IcsTimeKind::invalid},
      {"", "20240312T240000", IcsTimeKind::invalid},
      {"", "20240312T0900", IcsTimeKind::invalid},
      {"", "20240312T090000.5Z", IcsTimeKind::invalid},
      {"", "", IcsTimeKind::invalid},
  };
  for (const Case& c : cases) {
    const IcsTime time = parse_ics_time(c.parameters, c.value, 3600);
    EXPECT_EQ(time.kind, c.kind) << c.parameters << ":" << c.value;
    // A date or an invalid value has no zone or instant to compare.
    if (c.kind != IcsTimeKind::date_time) continue;
    EXPECT_EQ(time.zone.kind, c.zone) << c.parameters << ":" << c.value;
    // Compared as texts so that a failure shows two dates rather than two long numbers.
    EXPECT_EQ(utc_text(time.utc_ms), utc_text(c.utc_ms)) << c.parameters << ":" << c.value;
  }
  // VALUE=DATE on a full date-time keeps the date written in the value; its time and its Z play no
  // part.
  EXPECT_EQ(parse_ics_time("VALUE=DATE", "20240312T090000Z", 0).local.date, (CivilDate{2024, 3, 12}));
}

// Zone names as Outlook and Evolution write them: the exact IANA name and
// the short table first, then the Windows names of CLDR's table, then the
// IANA name that ends a "/.../" prefix; anything else floats (here at UTC).
TEST(ParseIcsTime, ReadsWindowsAndPrefixedZoneNames) {
  // The TZID goes in exactly as written, quotes included. The zone is the name the reader must
  // settle on, which may differ from the usual one: "Singapore Standard Time" has to give
  // Asia/Shanghai, which shares its UTC+8.
  struct Case {
    std::string tzid;
    std::string zone;  // empty: floating
    std::string utc;   // of 09:00 on 12 March 2024
  };
  // India is 5 hours 30 minutes ahead, so 09:00 there is 03:30 UTC. Sydney still has daylight time
  // in March, UTC+11, which puts 09:00 on the evening before, at 22:00. A prefixed name must begin
  // with "/", and what ends it must match an IANA name in its exact case. That name can have three
  // parts, as for Buenos Aires, so taking the last two would not do.
  const Case cases[] = {
      {"Singapore Standard Time", "Asia/Shanghai", "2024-03-12T01:00"},
      {"India Standard Time", "Asia/Calcutta", "2024-03-12T03:30"},
      {"\"India Standard Time\"", "Asia/Calcutta", "2024-03-12T03:30"},
      {"AUS Eastern Standard Time", "Australia/Sydney", "2024-03-11T22:00"},
      {"Romance Standard Time", "Europe/Paris", "2024-03-12T08:00"},
      {"Pacific SA Standard Time", "America/Santiago", "2024-03-12T12:00"},
      {"/freeassociation.sourceforge.net/Europe/Berlin", "Europe/Berlin", "2024-03-12T08:00"},
      {"/freeassociation.sourceforge.net/Tzfile/Asia/Tokyo", "Asia/Tokyo", "2024-03-12T00:00"},
      {"/softwarestudio.org/Olson_20011030_5/America/New_York", "America/New_York", "2024-03-12T13:00"},
      {"/citadel.org/20190914_1/America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires",
       "2024-03-12T12:00"},
      {"india standard time", "", "2024-03-12T09:00"},
      {"Mars Standard Time", "", "2024-03-12T09:00"},
      {"/freeassociation.sourceforge.net/Mars/Olympus", "", "2024-03-12T09:00"},
      {"/freeassociation.sourceforge.net/europe/berlin", "", "2024-03-12T09:00"},
      {"/softwarestudio.org/Olson_20011030_5/", "", "2024-03-12T09:00"},
      {"freeassociation.sourceforge.net/Europe/Berlin", "", "2024-03-12T09:00"},
      {"/", "", "2024-03-12T09:00"},
  };
  for (const Case& c : cases) {
    // At offset 0 a floating value reads as 09:00 UTC. None of the zones listed gives that instant
    // for this day, so the time alone already tells a zone found from one not found.
    const IcsTime time = parse_ics_time("TZID=" + c.tzid, "20240312T090000", 0);
    ASSERT_EQ(time.kind, IcsTimeKind::date_time) << c.tzid;
    // The zone pointer is null for a floating time, so it is tested before the name is read; an
    // empty text stands for no zone, as in the cases.
    EXPECT_EQ(time.zone.named ? std::string(time.zone.named->name()) : "", c.zone) << c.tzid;
    EXPECT_EQ(time.zone.kind, c.zone.empty() ? IcsZoneKind::floating : IcsZoneKind::named) << c.tzid;
    EXPECT_EQ(utc_text(time.utc_ms), c.utc) << c.tzid;
  }
}

// A calendar as Outlook publishes it (CRLF lines, folded UIDs, a VTIMEZONE
// per Windows zone name, an alarm inside an event), read by a user in New
// York: each meeting at its real instant, the weekly Sydney one on its
// Wednesday morning, which is Tuesday evening in New York.
TEST(ParseIcsToday, ReadsAnOutlookCalendarInItsWindowsZones) {
  // The build has to define the source directory as a string. Binary mode keeps the CRLF line
  // ends, which a text stream on Windows would turn into LF before the reader saw them.
  std::ifstream file(std::string(TOVU_TEST_SOURCE_DIR) + "/tests/integrations/calendar_ics/outlook.ics",
                     std::ios::binary);
  // Ends the test here if the file cannot be opened, rather than letting an empty document fail
  // further down.
  ASSERT_TRUE(file);
  // Braces are used because parentheses could be parsed as the declaration of a function.
  const std::string document{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The calendar must also pass the check of whole documents, not only the reading of its events.
  ASSERT_TRUE(validate_ics_document(document));
  const CivilDate today{2024, 3, 12};
  std::vector<std::string> seen;
  // New York is already at UTC-4 on this day, so its 12 March runs from 04:00 UTC to 04:00 UTC on
  // the 13th. The range is a temporary that the loop keeps alive.
  for (const CalendarEvent& event : parse_ics_today(document, today, -4 * 3600, utc_ms(today, 12, 0))) {
    seen.push_back(event.title + " " + utc_text(event.start_ms) + " " + utc_text(event.end_ms) + " " +
                   event.calendar);
  }
  // The first meeting is at 00:30 in New York, just inside the day. The last one is at 21:00 UTC,
  // which is 08:00 on the 13th in Sydney at UTC+11 and 17:00 on the 12th in New York.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Design review 2024-03-12T04:30 2024-03-12T05:30 Projects",
                      "Planificación 2024-03-12T12:00 2024-03-12T13:00 Projects",
                      "Revue budget 2024-03-12T13:00 2024-03-12T14:00 Projects",
                      "Sydney stand-up 2024-03-12T21:00 2024-03-12T21:30 Projects",
                  }));
}

// VTIMEZONEs as calendars write them for names no zone database knows.
// Outlook's own zone with the EU rules (its observances start on 1 January
// 1601, off their rules):
constexpr std::string_view kOutlookEu =
    "BEGIN:VTIMEZONE\r\nTZID:Customized Time Zone\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
// A fixed offset, and one whose TZID is quoted.
constexpr std::string_view kFixed =
    "BEGIN:VTIMEZONE\r\nTZID:Custom Zone A\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:\"GMT+0530\"\r\nX-LIC-LOCATION:Asia/Kolkata\r\nBEGIN:STANDARD\r\n"
    "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nTZNAME:IST\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";
// Sydney's rules under an old Outlook name: daylight time from the first
// Sunday of October to the first Sunday of April.
constexpr std::string_view kSydney =
    "BEGIN:VTIMEZONE\r\nTZID:(GMT+10:00) Canberra\\, Melbourne\\, Sydney\r\n"
    "BEGIN:STANDARD\r\nDTSTART:20080406T030000\r\nTZOFFSETFROM:+1100\r\nTZOFFSETTO:+1000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:20081005T020000\r\nTZOFFSETFROM:+1000\r\nTZOFFSETTO:+1100\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
// A server's "Eastern" with the US rules before and after 2007, the old ones
// ended by UNTIL (they would change back on the last Sunday of October).
constexpr std::string_view kEastern =
    "BEGIN:VTIMEZONE\r\nTZID:Eastern\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:19870405T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU;UNTIL=20060402T070000Z\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nDTSTART:19671029T020000\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20061029T060000Z\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:20070311T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nDTSTART:20071104T020000\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
// Changes listed one by one (RDATE), no rule: after the last, its offset.
constexpr std::string_view kListed =
    "BEGIN:VTIMEZONE\r\nTZID:Office\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:20240331T020000\r\nRDATE:20250330T020000\r\nTZOFFSETFROM:+0100\r\n"
    "TZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nDTSTART:20231029T030000\r\nRDATE:20241027T030000,20251026T030000\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
// Daylight time for two summers only (COUNT), then standard time all year.
constexpr std::string_view kCounted =
    "BEGIN:VTIMEZONE\r\nTZID:Two Summers\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:20230326T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;COUNT=2\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nDTSTART:20221030T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
// A zone database name redefined: the database's zone holds.
constexpr std::string_view kBerlinRedefined =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
// Zones that do not read, each under its own name.
constexpr std::string_view kBroken =
    "BEGIN:VTIMEZONE\r\nTZID:No Offset To\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Colon Offset\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+05:30\r\nTZOFFSETTO:+05:30\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Monthly Rule\r\nBEGIN:DAYLIGHT\r\nDTSTART:20240331T020000\r\n"
    "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nRRULE:FREQ=MONTHLY;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:No Start\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\n"
    "END:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Empty\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Open Observance\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:VTIMEZONE\r\n";
// A zone without its END line. It is kept apart from the other unreadable ones because it has to
// be the last block of the document: whatever followed it would fall inside the open zone.
constexpr std::string_view kUnclosed =
    "BEGIN:VTIMEZONE\r\nTZID:Unclosed\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
    "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\n";

// One event at a local time in a zone the document defines (the zones
// before the event, "Eastern" after it), listed on `today` by a machine at
// UTC and one at UTC+01:07: at the instant given, or (none given) floating
// at the machine's offset.
TEST(ParseIcsToday, ReadsTheZonesTheCalendarDefines) {
  // A start time in one named zone, with the day on which it must be listed.
  struct Case {
    // Written into the DTSTART line as it stands. Names with a colon need the quotes, since an
    // unquoted colon would end the parameters. The definition of the Sydney zone escapes its
    // commas and the parameter does not, so the two match only once the definition's name is
    // unescaped.
    std::string tzid;
    std::string local;
    CivilDate today;
    // Nothing here means that the time is expected to float, either because the zone does not read
    // or because its clock skips that time.
    std::optional<std::string> utc;
  };
  // On 7 April 2024 Sydney's 02:30 comes twice; the earlier is at UTC+11, 15:30 UTC on the 6th, so
  // the 6th is the day to list. For "Eastern", 30 October 2024 comes before the change of 3
  // November and is at UTC-4, while 30 October 2005 is itself the last Sunday of October under the
  // older rule and is at UTC-5 by noon. "Two Summers" has used up its COUNT in 2023 and 2024, so
  // July 2025 is back at UTC+1.
  const Case cases[] = {
      {"\"Customized Time Zone\"", "20240115T120000", {2024, 1, 15}, "2024-01-15T11:00"},
      {"\"Customized Time Zone\"", "20240715T120000", {2024, 7, 15}, "2024-07-15T10:00"},
      {"\"Customized Time Zone\"", "20241027T023000", {2024, 10, 27}, "2024-10-27T00:30"},  // twice: the earlier
      {"\"Customized Time Zone\"", "20240331T023000", {2024, 3, 31}, std::nullopt},         // skipped: floats
      {"Custom Zone A", "20240115T120000", {2024, 1, 15}, "2024-01-15T06:30"},
      {"\"Custom Zone A\"", "20240715T120000", {2024, 7, 15}, "2024-07-15T06:30"},
      {"GMT+0530", "20240715T120000", {2024, 7, 15}, "2024-07-15T06:30"},
      {"\"(GMT+10:00) Canberra, Melbourne, Sydney\"", "20240115T120000", {2024, 1, 15}, "2024-01-15T01:00"},
      {"\"(GMT+10:00) Canberra, Melbourne, Sydney\"", "20240715T120000", {2024, 7, 15}, "2024-07-15T02:00"},
      {"\"(GMT+10:00) Canberra, Melbourne, Sydney\"", "20240407T023000", {2024, 4, 6}, "2024-04-06T15:30"},
      {"\"(GMT+10:00) Canberra, Melbourne, Sydney\"", "20241006T023000", {2024, 10, 6}, std::nullopt},
      {"Eastern", "20240115T120000", {2024, 1, 15}, "2024-01-15T17:00"},
      {"Eastern", "20240715T120000", {2024, 7, 15}, "2024-07-15T16:00"},
      {"Eastern", "20241030T120000", {2024, 10, 30}, "2024-10-30T16:00"},
      {"Eastern", "20051030T120000", {2005, 10, 30}, "2005-10-30T17:00"},
      {"Office", "20240115T120000", {2024, 1, 15}, "2024-01-15T11:00"},
      {"Office", "20250715T120000", {2025, 7, 15}, "2025-07-15T10:00"},
      {"Office", "20260715T120000", {2026, 7, 15}, "2026-07-15T11:00"},
      {"Two Summers", "20240715T120000", {2024, 7, 15}, "2024-07-15T10:00"},
      {"Two Summers", "20250715T120000", {2025, 7, 15}, "2025-07-15T11:00"},
      {"Europe/Berlin", "20240715T120000", {2024, 7, 15}, "2024-07-15T10:00"},
      {"No Offset To", "20240715T120000", {2024, 7, 15}, std::nullopt},
      {"Colon Offset", "20240715T120000", {2024, 7, 15}, std::nullopt},
      {"Monthly Rule", "20240715T120000", {2024, 7, 15}, std::nullopt},
      {"No Start", "20240715T120000", {2024, 7, 15}, std::nullopt},
      {"Empty", "20240715T120000", {2024, 7, 15}, std::nullopt},
      {"Open Observance", "20240715T120000", {2024, 7, 15}, std::nullopt},
      {"Unclosed", "20240715T120000", {2024, 7, 15}, std::nullopt},
  };
  // No zone in the cases lies 67 minutes from UTC. A time in a zone must give the same instant on
  // both passes, while a floating one moves with the machine: 12:00 becomes 10:53 UTC at 4020.
  for (const std::int32_t offset : {0, 4020}) {
    for (const Case& c : cases) {
      // Every case gets the whole set of zones, so a broken one must not spoil the others. With
      // "Eastern" placed after the event, zones have to be collected from the whole document
      // before a start time is worked out.
      const std::string document = "BEGIN:VCALENDAR\r\n" + std::string(kOutlookEu) + std::string(kFixed) +
                                   std::string(kSydney) + std::string(kListed) + std::string(kCounted) +
                                   std::string(kBerlinRedefined) +
                                   std::string(kBroken) + "BEGIN:VEVENT\r\nUID:m\r\nDTSTART;TZID=" + c.tzid + ":" +
                                   c.local + "\r\nDURATION:PT1H\r\nEND:VEVENT\r\n" + std::string(kEastern) +
                                   std::string(kUnclosed) + "END:VCALENDAR\r\n";
      // The same local time without a TZID, read at the machine's offset: this is what the event
      // must show when its zone cannot be used.
      const IcsTime local = parse_ics_time({}, c.local, offset);
      const std::string start = c.utc ? *c.utc : utc_text(local.utc_ms);
      const std::string label = c.tzid + " " + c.local + " at offset " + std::to_string(offset);
      const std::vector<CalendarEvent> events = parse_ics_today(document, c.today, offset, 0);
      // Stops the whole test, since the event is read by index right after; the label says which
      // zone and which offset it was.
      ASSERT_EQ(events.size(), 1u) << label;
      EXPECT_EQ(utc_text(events[0].start_ms), start) << label;
      // Both ends must come out of the same reading of the zone: one hour of DURATION is 3,600,000
      // ms, also on the days when the clock changes.
      EXPECT_EQ(events[0].end_ms - events[0].start_ms, 3'600'000) << label;
    }
  }
}

// A weekly meeting in Outlook's own zone keeps 10:00 across the spring
// change, and its EXDATE and moved instance, written in the same zone,
// match the instances they name.
TEST(ParseIcsToday, RecursAndExcludesInTheZoneTheCalendarDefines) {
  // The master has no end date, and the second event with the same UID stands in for its 16 April
  // instance. The zone comes after both events, so its definition is needed before the start, the
  // EXDATE and the RECURRENCE-ID can be turned into instants that match.
  const std::string document =
      "BEGIN:VCALENDAR\r\n"
      "BEGIN:VEVENT\r\nUID:w\r\nDTSTART;TZID=\"Customized Time Zone\":20240319T100000\r\n"
      "DTEND;TZID=\"Customized Time Zone\":20240319T103000\r\nRRULE:FREQ=WEEKLY;BYDAY=TU\r\n"
      "EXDATE;TZID=\"Customized Time Zone\":20240409T100000\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:w\r\nRECURRENCE-ID;TZID=\"Customized Time Zone\":20240416T100000\r\n"
      "DTSTART;TZID=\"Customized Time Zone\":20240416T110000\r\n"
      "DTEND;TZID=\"Customized Time Zone\":20240416T113000\r\nEND:VEVENT\r\n" +
      std::string(kOutlookEu) + "END:VCALENDAR\r\n";
  struct Case {
    CivilDate today;
    std::vector<std::string> expected;
  };
  // 10:00 is 09:00 UTC on 26 March, at UTC+1, and 08:00 UTC on 2 April, at UTC+2. The EXDATE
  // empties 9 April. On the 16th only the moved instance shows, 11:00 or 09:00 UTC, and the one it
  // replaces at 08:00 UTC is gone. By 5 November the clocks are back and 10:00 is 09:00 UTC again.
  const Case cases[] = {
      {{2024, 3, 26}, {"w 2024-03-26T09:00 2024-03-26T09:30"}},
      {{2024, 4, 2}, {"w 2024-04-02T08:00 2024-04-02T08:30"}},
      {{2024, 4, 9}, {}},
      {{2024, 4, 16}, {"w 2024-04-16T09:00 2024-04-16T09:30"}},
      {{2024, 11, 5}, {"w 2024-11-05T09:00 2024-11-05T09:30"}},
  };
  // Start, exclusion and override all name a zone, so the machine's offset must not change the
  // result.
  for (const std::int32_t offset : {0, 4020}) {
    for (const Case& c : cases) {
      EXPECT_EQ(listed(parse_ics_today(document, c.today, offset, 0)), c.expected)
          << c.today.month << "-" << c.today.day << " at offset " << offset;
    }
  }
}

// "Greenwich Standard Time" is Windows' name for Monrovia and Reykjavik, on
// UTC all year; "GMT Standard Time" is London's, an hour ahead in summer.
TEST(ParseIcsTime, ReadsGreenwichAndGmtStandardTimeApart) {
  EXPECT_EQ(utc_text(parse_ics_time("TZID=Greenwich Standard Time", "20240715T120000", 0).utc_ms),
            "2024-07-15T12:00");
  // The quoted form must reach the same zone as the plain one above.
  EXPECT_EQ(utc_text(parse_ics_time("TZID=\"Greenwich Standard Time\"", "20240115T120000", 0).utc_ms),
            "2024-01-15T12:00");
  // July tells the two names apart: noon in London is 11:00 UTC, while noon in the Greenwich zone
  // stays 12:00. In January both read 12:00.
  EXPECT_EQ(utc_text(parse_ics_time("TZID=GMT Standard Time", "20240715T120000", 0).utc_ms), "2024-07-15T11:00");
  EXPECT_EQ(utc_text(parse_ics_time("TZID=GMT Standard Time", "20240115T120000", 0).utc_ms), "2024-01-15T12:00");
}

// Covers the forms accepted beyond the plain grammar as well as those refused.
TEST(ParseIcsDuration, ReadsTheDurationGrammar) {
  struct Case {
    std::string value;
    // No value means that the text is refused; the reader of events then has no DURATION to use.
    std::optional<std::int64_t> seconds;
  };
  // Blanks and leading plus signs are skipped, and parts add up even when repeated or out of
  // order: "++P1DT2H" is 86,400 + 7,200 = 93,600 seconds, "PT30S30S" is 60. Units are upper case;
  // D comes before the T, and H, M and S after it. 366 days is the longest length accepted. Zero,
  // a minus sign, a number without a unit and one too large for 64 bits all give nothing.
  const Case cases[] = {
      {"P1W", 604'800},        {" +PT1H30M ", 5'400},    {"++P1DT2H", 93'600}, {"P1D1D", 172'800},
      {"PT30S30S", 60},        {"P1DT", 86'400},         {"P366D", 31'622'400}, {"PT1M1H", 3'660},
      {"-PT1H", std::nullopt}, {"P1M", std::nullopt},    {"PT1H5", std::nullopt}, {"P367D", std::nullopt},
      {"PT0S", std::nullopt},  {"P", std::nullopt},      {"pt1h", std::nullopt},  {"PT1D", std::nullopt},
      {"P1H", std::nullopt},   {"P1TH", std::nullopt},   {"PTT1H", std::nullopt}, {"PH", std::nullopt},
      {"P1X", std::nullopt},   {"P99999999999999999999D", std::nullopt},        {"P1D T1H", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_ics_duration(c.value), c.seconds) << c.value;
}

// The interval is the largest signed 64-bit number, so multiplying it by a period number above 1
// would overflow. The first day lies in period 0 and must match without such a product.
TEST(AllDayRuleMatches, CountsTheFirstDayWhateverTheInterval) {
  IcsEvent event;
  // Only the start and the rule are set; the event's other members keep their defaults.
  event.dtstart = parse_ics_time("VALUE=DATE", "20240312", 0);
  // 12 March 2024 is a Tuesday, so the BYDAY of the daily rule accepts it. COUNT=1 makes the first
  // day also the last.
  for (const char* rule : {"FREQ=DAILY;INTERVAL=9223372036854775807;BYDAY=TU;COUNT=1",
                           "FREQ=MONTHLY;INTERVAL=9223372036854775807;COUNT=1",
                           "FREQ=WEEKLY;INTERVAL=9223372036854775807;COUNT=1"}) {
    // The event is reused and its rule replaced each time, so the cases differ in the rule alone.
    event.rrule = rule;
    EXPECT_TRUE(all_day_rule_matches(event, {2024, 3, 12}, 0)) << rule;
    // The day after is outside the period and past the COUNT, so it must be refused for each
    // frequency.
    EXPECT_FALSE(all_day_rule_matches(event, {2024, 3, 13}, 0)) << rule;
  }
}

TEST(UnescapeText, ReplacesEscapesAndTrims) {
  // An escaped comma, semicolon or backslash stands for itself, and both cases of the escaped line
  // break become a space. An unknown escape keeps its letter and loses the backslash, so "\x"
  // gives "x", and a lone backslash at the end disappears.
  EXPECT_EQ(unescape_text(" a\\,b\\;c\\\\d\\ne\\Nf\\x\\"), "a,b;c\\d e fx");
  // The escape turns into a space before the trimming, so a text made of blanks and line breaks
  // ends up empty.
  EXPECT_EQ(unescape_text("  \\n  "), "");
}

}  // namespace
}  // namespace tovu::integrations::calendar_ics
