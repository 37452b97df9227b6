/*
 * Reads calendar events from JSON text through one shared field table, so a key changed there
 * changes for both readers at once.
 */
#include "domain/model/calendar.h"

#include <utility>

#include "domain/record/record.h"

namespace tovu::domain::model::calendar {

const record::Table<CalendarEvent>& calendar_event_table() {
  using E = CalendarEvent;
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for every caller.
  static const record::Table<CalendarEvent> table{
      "CalendarEvent",
      record::Unknown::skip,
      {
          record::required("id", &E::id),
          record::required("title", &E::title),
          record::required("start_ms", &E::start_ms),
          record::required("end_ms", &E::end_ms),
          record::required("all_day", &E::all_day),
          record::required("in_progress", &E::in_progress),
          record::required("calendar", &E::calendar),
      }};
  return table;
}

std::vector<CalendarEvent> calendar_events_from_text(std::string_view text) {
  auto events = record::from_text(text, record::list_of(calendar_event_table()));
  // The error is dropped here: a caller cannot tell a failed read from a day without events.
  if (!events) return {};
  return std::move(*events);
}

Result<record::Elements<CalendarEvent>> calendar_events_from_text_each(std::string_view text) {
  return record::elements_from_text(text, calendar_event_table());
}

}  // namespace tovu::domain::model::calendar
