/*
 * Checks two ways of reading a JSON array of calendar events. calendar_events_from_text gives the
 * whole list, or an empty one if anything in it fails. calendar_events_from_text_each keeps the
 * good elements, counts the others in `failed`, and returns an error when the text is not an
 * array.
 */
#include "domain/model/calendar.h"

#include <gtest/gtest.h>

#include <string>

namespace tovu::domain::model::calendar {
namespace {

// `location` is not a field of the event, so this literal also shows that unknown keys are
// skipped.
constexpr const char* kStandUp =
    R"({"id":"e1","title":"站会","start_ms":1700000000000,"end_ms":1700000900000,)"
    R"("all_day":false,"in_progress":true,"calendar":"工作","location":{"room":3}})";
constexpr const char* kHoliday =
    R"({"id":"e2","title":"Holiday","start_ms":-10,"end_ms":0,"all_day":true,)"
    R"("in_progress":false,"calendar":"Home"})";
constexpr const char* kNoCalendar =
    R"({"id":"e3","title":"Review","start_ms":1,"end_ms":2,"all_day":false,"in_progress":false})";

std::string array_of(std::initializer_list<const char*> elements) {
  std::string text = "[";
  for (const char* element : elements) {
    // Only the opening bracket is there before the first element, so a length above 1 means that a
    // comma is due.
    if (text.size() > 1) text.push_back(',');
    text.append(element);
  }
  text.push_back(']');
  return text;
}

TEST(CalendarEvents, ReadsTheBridgesEvents) {
  const std::vector<CalendarEvent> events =
      calendar_events_from_text(array_of({kStandUp, kHoliday}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0],
            (CalendarEvent{"e1", "站会", 1700000000000, 1700000900000, false, true, "工作"}));
  EXPECT_EQ(events[1].start_ms, -10);
  EXPECT_TRUE(events[1].all_day);
}

TEST(CalendarEvents, WholeListGivesNothingOnAnyFailure) {
  for (const std::string& text :
       {array_of({kStandUp, kNoCalendar}), std::string("{}"), std::string(""),
        std::string("not json"), std::string("[") + kStandUp,
        array_of({kStandUp, R"({"id":"e4","title":"t","start_ms":1.5,"end_ms":2,)"
                            R"("all_day":false,"in_progress":false,"calendar":"c"})"})}) {
    EXPECT_TRUE(calendar_events_from_text(text).empty()) << text;
  }
  // An empty array gives the same result as a failure, so a caller cannot tell the two apart.
  EXPECT_TRUE(calendar_events_from_text("[]").empty());
}

TEST(CalendarEvents, ElementWiseKeepsTheGoodEvents) {
  auto events = calendar_events_from_text_each(array_of({kStandUp, kNoCalendar, "[]", kHoliday}));
  ASSERT_TRUE(events.has_value()) << events.error().message;
  ASSERT_EQ(events->values.size(), 2u);
  EXPECT_EQ(events->values[0].id, "e1");
  EXPECT_EQ(events->values[1].id, "e2");
  // kNoCalendar and the empty array, which has none of the elements an event needs, are the two
  // failures.
  EXPECT_EQ(events->failed, 2u);

  auto empty = calendar_events_from_text_each("[]");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->values.empty());
  EXPECT_EQ(empty->failed, 0u);

  EXPECT_FALSE(calendar_events_from_text_each("not json").has_value());
  EXPECT_FALSE(calendar_events_from_text_each(kStandUp).has_value());
}

}  // namespace
}  // namespace tovu::domain::model::calendar
