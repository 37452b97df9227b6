// The calendar's pure pieces: merging two event lists without duplicates,
// whether a meeting is on now and which one comes next, and the spoken
// pre-meeting alert and morning briefing in Chinese or English ("en"
// exactly gives English, anything else Chinese).
//
//   calendar::merge_unique_events(events, std::move(subscription_events));
//   auto [busy, next] = calendar::evaluate_calendar_state(events, now_ms);
//   calendar::build_pre_meeting_alert_text("zh", "周会", start_ms);
#ifndef TOVU_APP_SCHEDULER_CALENDAR_TEXTS_H_
#define TOVU_APP_SCHEDULER_CALENDAR_TEXTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/model/calendar.h"

namespace tovu::app::scheduler::calendar {

using domain::model::calendar::CalendarEvent;

struct CalendarState {
  bool busy = false;                  // a timed event is in progress
  std::optional<CalendarEvent> next;  // the first timed event not yet started
};

// Appends the incoming events whose title, start and end the target does
// not hold yet, then sorts timed events before all-day ones, each by start
// (stable).
void merge_unique_events(std::vector<CalendarEvent>& target, std::vector<CalendarEvent> incoming);

CalendarState evaluate_calendar_state(const std::vector<CalendarEvent>& events, std::int64_t now_ms);

// The local time of day "%H:%M", empty when the instant has no local time.
std::string clock_time(std::int64_t instant_ms);

std::string build_pre_meeting_alert_text(std::string_view language, std::string_view title, std::int64_t start_ms);

// `upcoming` holds the timed events not yet started, in list order.
std::string build_morning_briefing_text(std::string_view language, std::string_view salutation,
                                        const std::vector<CalendarEvent>& upcoming, bool calendar_available,
                                        std::uint64_t unhandled);

}  // namespace tovu::app::scheduler::calendar

#endif  // TOVU_APP_SCHEDULER_CALENDAR_TEXTS_H_
