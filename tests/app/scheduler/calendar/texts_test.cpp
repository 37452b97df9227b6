// The calendar's merging, state and spoken texts, in the Shanghai zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/scheduler/calendar/texts.h"
#include "base/time/civil.h"

namespace tovu::app::scheduler::calendar {
namespace {

// The expected clock times below are Shanghai local times, so the zone must be set before a text
// is built. TZ belongs to the whole process: the former value, or its absence, is kept in saved_
// and put back, otherwise later tests would run in the wrong zone. The tzset call makes the C
// library take up the changed variable.
class CalendarTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) saved_ = zone;
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::optional<std::string> saved_;
};

// 2026-03-02 at the given Shanghai time.
std::int64_t at(int hour, int minute) {
  // The offset of 8 * 3600 seconds is subtracted on the way to the epoch, so at(10, 0) is the
  // instant 02:00 UTC. The result is dereferenced unchecked, so hour and minute must form a valid
  // time.
  timefmt::CivilDateTime civil{{2026, 3, 2}, hour, minute, 0, 0};
  return *timefmt::from_civil(civil, 8 * 3600);
}

CalendarEvent event(std::string id, std::string title, std::int64_t start, std::int64_t end, bool all_day = false) {
  CalendarEvent e;
  e.id = std::move(id);
  e.title = std::move(title);
  e.start_ms = start;
  e.end_ms = end;
  e.all_day = all_day;
  return e;
}

TEST_F(CalendarTextsTest, AlertsAndBriefingsReadAsSpoken) {
  const std::vector<CalendarEvent> two{event("1", "周会", at(10, 0), at(11, 0)), event("2", "Review", at(14, 0), at(15, 0))};
  const std::vector<CalendarEvent> one{event("1", "Review", at(9, 5), at(10, 0))};
  const std::vector<CalendarEvent> none;
  struct Case {
    std::string language, salutation;
    // Points at one of the three vectors above, which must outlive the table.
    const std::vector<CalendarEvent>* upcoming;
    bool available;
    std::uint64_t unhandled;
    std::string expected;
  };
  // The rows pin the wording rules. The language match is case-sensitive, as "EN" reads as
  // Chinese. The salutation is trimmed, ideographic spaces included, and appears only in the
  // Chinese text. With available false the calendar sentence is dropped even if an event is
  // passed, and the no-messages sentence appears only then, at a count of 0.
  const std::vector<Case> cases = {
      {"en", "", &none, true, 3, "Good morning. Your calendar is clear for the rest of today. There are 3 pending items waiting for you."},
      {"zh", "  同学  ", &two, true, 0, "早上好，同学。今天还有 2 场日程，下一场是 10:00 的「周会」。"},
      {"zh", "", &none, false, 0, "早上好。当前没有未处理消息。"},
      {"en", "同学", &none, false, 0, "Good morning. You have no unhandled messages right now."},
      {"en", "", &none, false, 1, "Good morning. There is 1 pending item waiting for you."},
      {"zh", "\u3000老师\u3000", &none, true, 0, "早上好，老师。今天接下来暂无日历日程安排。"},
      {"zh", "", &none, true, 5, "早上好。今天接下来暂无日历日程安排。当前还有 5 条未处理消息。"},
      {"zh", "", &one, true, 1, "早上好。今天还有 1 场日程，09:05 的「Review」。当前还有 1 条未处理消息。"},
      {"zh", "", &one, false, 2, "早上好。当前还有 2 条未处理消息。"},
      {"en", "", &one, true, 0, "Good morning. You have 1 upcoming meeting today: Review at 09:05."},
      {"en", "", &two, true, 2, "Good morning. You have 2 upcoming meetings today, starting with 周会 at 10:00. There are 2 pending items waiting for you."},
      {"EN", "", &none, false, 0, "早上好。当前没有未处理消息。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build_morning_briefing_text(c.language, c.salutation, *c.upcoming, c.available, c.unhandled), c.expected)
        << c.language << " " << c.expected;
  }
  EXPECT_EQ(build_pre_meeting_alert_text("zh", "周会", at(9, 5)), "即将开会：「周会」将于 09:05 开始。");
  EXPECT_EQ(build_pre_meeting_alert_text("", "周会", at(23, 59)), "即将开会：「周会」将于 23:59 开始。");
  EXPECT_EQ(build_pre_meeting_alert_text("en", "Review", at(9, 5)), "Upcoming meeting: Review starts at 09:05.");
  // An instant before the epoch keeps its own minute, not the next one.
  EXPECT_EQ(clock_time(-1), "07:59");
}

TEST_F(CalendarTextsTest, MergeDropsRepeatsAndSortsTimedFirst) {
  // Two events are the same when title, start and end agree, whatever their ids. So a2 is dropped
  // against a, and e2 against e although both arrive in the same batch. The event f shares title
  // and start with a but ends at 11:30, so it stays.
  std::vector<CalendarEvent> target{event("a", "A", at(10, 0), at(11, 0)), event("b", "B", at(12, 0), at(13, 0))};
  std::vector<CalendarEvent> incoming{event("c", "C", at(0, 0), at(23, 59), true),
                                      event("a2", "A", at(10, 0), at(11, 0)),
                                      event("e", "E", at(8, 0), at(9, 0)),
                                      event("e2", "E", at(8, 0), at(9, 0)),
                                      event("f", "A", at(10, 0), at(11, 30)),
                                      event("g", "G", at(12, 0), at(12, 30))};
  merge_unique_events(target, std::move(incoming));
  std::vector<std::string> ids;
  for (const auto& e : target) ids.push_back(e.id);
  // Equal starts keep their order (B before G), all-day last.
  EXPECT_EQ(ids, (std::vector<std::string>{"e", "a", "f", "b", "g", "c"}));
}

TEST_F(CalendarTextsTest, StateSeesTheMeetingOnAndTheNextOne) {
  // The all-day event covers every instant tried below, yet must never count as busy or as next. D
  // and D2 start together, and the one listed first is named.
  const std::vector<CalendarEvent> events{event("day", "Day", at(0, 0), at(23, 59), true),
                                          event("a", "A", at(10, 0), at(11, 0)),
                                          event("d", "D", at(11, 0), at(12, 0)),
                                          event("d2", "D2", at(11, 0), at(11, 30))};
  struct Case {
    std::int64_t now;
    bool busy;
    std::string next;
  };
  // A meeting runs from its start up to but not including its end. At 10:00 A is on and D is next;
  // at 11:00 A has ended and D is on, and nothing starts later, so next is empty; at 12:00 D has
  // ended too.
  const std::vector<Case> cases = {{at(9, 0), false, "a"},  {at(10, 0), true, "d"}, {at(10, 30), true, "d"},
                                   {at(11, 0), true, ""},   {at(12, 0), false, ""}, {at(0, 30), false, "a"}};
  for (const auto& c : cases) {
    const CalendarState state = evaluate_calendar_state(events, c.now);
    EXPECT_EQ(state.busy, c.busy) << c.now;
    EXPECT_EQ(state.next ? state.next->id : std::string(), c.next) << c.now;
  }
}

}  // namespace
}  // namespace tovu::app::scheduler::calendar
