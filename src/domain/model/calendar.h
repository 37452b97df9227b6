// One event of today's calendar, as the native calendar access reports it:
// JSON text holding an array of objects with the seven keys below, all
// required. The record is open ("struct CalendarEvent").
//
// Two readers of that text: the whole list, which gives no events at all
// when anything fails; and element by element, which keeps the good events
// and counts the bad ones, so that one malformed event cannot hide a meeting
// (the calendar wrapper uses it and reports the count).
#ifndef TOVU_DOMAIN_MODEL_CALENDAR_H_
#define TOVU_DOMAIN_MODEL_CALENDAR_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/record/elements.h"

namespace tovu::domain::model::calendar {

struct CalendarEvent {
  std::string id;  // the event's identifier in the system calendar
  std::string title;
  std::int64_t start_ms = 0;  // ms since the Unix epoch
  std::int64_t end_ms = 0;
  bool all_day = false;
  bool in_progress = false;  // under way when the list was made
  std::string calendar;      // name of the calendar the event belongs to

  bool operator==(const CalendarEvent&) const = default;
};

const record::Table<CalendarEvent>& calendar_event_table();

// Every event, or none when the text is not JSON, not an array, or any
// element fails.
std::vector<CalendarEvent> calendar_events_from_text(std::string_view text);
// The events that read and the number that did not; fails only when the
// text is not JSON or not an array.
Result<record::Elements<CalendarEvent>> calendar_events_from_text_each(std::string_view text);

}  // namespace tovu::domain::model::calendar

#endif  // TOVU_DOMAIN_MODEL_CALENDAR_H_
