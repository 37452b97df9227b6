/*
 * Turns calendar events and message counts into state and spoken sentences and keeps nothing
 * between calls; the process's time zone is the one outside influence, through the clock times.
 * The alert and both briefings render a start through the same function, so a meeting is spoken
 * with the same time in each. Merging leaves its list in start order, yet the state evaluation
 * does not lean on that and looks for the smallest future start itself. The briefings do lean on
 * order: they name the first entry as the next meeting.
 */
#include "app/scheduler/calendar/texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

#include "base/text/unicode.h"

namespace tovu::app::scheduler::calendar {

namespace {

// Id and the all-day flag stay out of the comparison, so a meeting that arrives from two calendars
// under different ids counts as one.
bool same_event(const CalendarEvent& a, const CalendarEvent& b) {
  return a.title == b.title && a.start_ms == b.start_ms && a.end_ms == b.end_ms;
}

std::string pending_sentence_en(std::uint64_t unhandled) {
  if (unhandled == 1) return "There is 1 pending item waiting for you.";
  return fmt::format("There are {} pending items waiting for you.", unhandled);
}

std::string briefing_zh(std::string_view salutation, const std::vector<CalendarEvent>& upcoming, bool available,
                        std::uint64_t unhandled) {
  const std::string_view name = text::trim(salutation);
  std::string out = name.empty() ? std::string("早上好。") : fmt::format("早上好，{}。", name);
  const std::string unhandled_sentence = fmt::format("当前还有 {} 条未处理消息。", unhandled);
  if (available) {
    if (upcoming.empty()) {
      out += "今天接下来暂无日历日程安排。";
    } else if (upcoming.size() == 1) {
      out += fmt::format("今天还有 1 场日程，{} 的「{}」。", clock_time(upcoming[0].start_ms), upcoming[0].title);
    } else {
      out += fmt::format("今天还有 {} 场日程，下一场是 {} 的「{}」。", upcoming.size(),
                         clock_time(upcoming[0].start_ms), upcoming[0].title);
    }
    if (unhandled > 0) out += unhandled_sentence;
  } else {
    // Zero pending messages go unmentioned after a calendar sentence but are said outright without
    // one, so the briefing is never the greeting alone.
    out += unhandled > 0 ? unhandled_sentence : std::string("当前没有未处理消息。");
  }
  return out;
}

std::string briefing_en(const std::vector<CalendarEvent>& upcoming, bool available, std::uint64_t unhandled) {
  std::string out = "Good morning.";
  auto add = [&out](const std::string& sentence) { out.append(" ").append(sentence); };
  if (available) {
    if (upcoming.empty()) {
      add("Your calendar is clear for the rest of today.");
    } else if (upcoming.size() == 1) {
      add(fmt::format("You have 1 upcoming meeting today: {} at {}.", upcoming[0].title,
                      clock_time(upcoming[0].start_ms)));
    } else {
      add(fmt::format("You have {} upcoming meetings today, starting with {} at {}.", upcoming.size(),
                      upcoming[0].title, clock_time(upcoming[0].start_ms)));
    }
    if (unhandled > 0) add(pending_sentence_en(unhandled));
  } else {
    add(unhandled > 0 ? pending_sentence_en(unhandled) : std::string("You have no unhandled messages right now."));
  }
  return out;
}

}  // namespace

void merge_unique_events(std::vector<CalendarEvent>& target, std::vector<CalendarEvent> incoming) {
  for (auto& event : incoming) {
    // The search covers the growing target, so duplicates within the incoming batch collapse too;
    // those the target held before stay.
    const bool present =
        std::any_of(target.begin(), target.end(), [&](const CalendarEvent& held) { return same_event(held, event); });
    if (!present) target.push_back(std::move(event));
  }
  std::stable_sort(target.begin(), target.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
    if (a.all_day != b.all_day) return !a.all_day;
    return a.start_ms < b.start_ms;
  });
}

CalendarState evaluate_calendar_state(const std::vector<CalendarEvent>& events, std::int64_t now_ms) {
  CalendarState state;
  for (const auto& event : events) {
    if (event.all_day) continue;
    // The end is exclusive: with meetings 10:00-11:00 and 11:00-12:00, at 11:00 the second alone
    // makes the state busy, and neither is next. Of two future meetings with the same start, the
    // one earlier in the list is kept.
    if (event.start_ms <= now_ms && now_ms < event.end_ms) state.busy = true;
    if (event.start_ms > now_ms && (!state.next || event.start_ms < state.next->start_ms)) state.next = event;
  }
  return state;
}

std::string clock_time(std::int64_t instant_ms) {
  // Seconds towards minus infinity, so an instant just before a minute
  // keeps that minute.
  std::int64_t seconds = instant_ms / 1000;
  // Division truncates towards zero: -1 ms gives 0 s with remainder -1, and the decrement makes it
  // -1 s, which is 59 s into the minute before.
  if (instant_ms % 1000 < 0) --seconds;
  if (seconds < std::numeric_limits<std::time_t>::min() || seconds > std::numeric_limits<std::time_t>::max()) {
    return {};
  }
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) return {};
  return fmt::format("{:02}:{:02}", local.tm_hour, local.tm_min);
}

std::string build_pre_meeting_alert_text(std::string_view language, std::string_view title, std::int64_t start_ms) {
  const std::string time = clock_time(start_ms);
  if (language == "en") return fmt::format("Upcoming meeting: {} starts at {}.", title, time);
  return fmt::format("即将开会：「{}」将于 {} 开始。", title, time);
}

std::string build_morning_briefing_text(std::string_view language, std::string_view salutation,
                                        const std::vector<CalendarEvent>& upcoming, bool calendar_available,
                                        std::uint64_t unhandled) {
  if (language == "en") return briefing_en(upcoming, calendar_available, unhandled);
  return briefing_zh(salutation, upcoming, calendar_available, unhandled);
}

}  // namespace tovu::app::scheduler::calendar
