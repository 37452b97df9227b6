// Tagged records: the reminder schedule.
#include <gtest/gtest.h>

#include "helpers.h"
#include "records.h"

namespace tovu::domain::record::testing {
namespace {

TEST(Tagged, TheTagMayStandAnywhere) {
  // Going through a value loses the order of the input, because a value sorts its keys: the tag
  // then stands between every_minutes and start_at.
  const Schedule first = read_value(R"({"kind": "interval", "start_at": "s", "every_minutes": 5})",
                                    schedule_kind());
  // In text the tag comes last here, so start_at and every_minutes have to be held until the
  // reader knows which variant they belong to.
  const Schedule last =
      read_text(R"({"start_at": "s", "every_minutes": 5, "kind": "interval"})", schedule_kind());
  EXPECT_EQ(first, last);
  EXPECT_EQ(std::get<Interval>(first), (Interval{"s", 5}));
  EXPECT_EQ(std::get<Daily>(read_text(R"({"times":["8:05"],"kind":"daily","timezone":"UTC"})",
                                      schedule_kind())),
            (Daily{"UTC", {"8:05"}}));
}

TEST(Tagged, RefusesABadTagOrVariant) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // Besides objects, the cases cover the array form, where the first element is the tag and the
  // rest are the variant's fields in table order. Lengths in the messages leave out the tag:
  // ["once"] has length 0 where 1 element is expected, and ["interval", "s", 5, 6, 7] has length 4
  // where 2 are. An empty array has no tag at all and fails like an object without kind.
  const Case cases[] = {
      {R"({"kind": "weekly"})",
       "unknown variant `weekly`, expected one of `once`, `daily`, `interval`"},
      {R"({"kind": "Once", "at": "x"})",
       "unknown variant `Once`, expected one of `once`, `daily`, `interval`"},
      {R"({"at": "x"})", "missing field `kind`"},
      {R"({"kind": 1, "at": "x"})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"kind": "once", "at": "x", "timezone": "UTC"})",
       "unknown field `timezone`, expected `at`"},
      {R"({"kind": "daily", "timezone": "UTC"})", "missing field `times`"},
      {R"({"kind": "daily", "timezone": "UTC", "times": "8:00"})",
       "invalid type: string \"8:00\", expected a sequence"},
      {R"({"kind": "interval", "start_at": "s", "every_minutes": "60"})",
       "invalid type: string \"60\", expected u32"},
      {R"("once")", "invalid type: string \"once\", expected internally tagged enum Schedule"},
      {R"(null)", "invalid type: null, expected internally tagged enum Schedule"},
      {R"([])", "missing field `kind`"},
      {R"(["once"])", "invalid length 0, expected struct variant Schedule::Once with 1 element"},
      {R"(["once", "x", "y"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["interval", "s", 5, 6, 7])", "invalid length 4, expected 2 elements in sequence"},
      {R"([5, "x"])", "invalid type: integer `5`, expected variant identifier"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_failure(c.text, schedule_kind()), c.message) << c.text;
    // The same messages from text.
    EXPECT_EQ(text_failure(c.text, schedule_kind()).substr(0, c.message.size()), c.message)
        << c.text;
  }
  // The array form is accepted when the count fits: "x" lands in at, the only row of the variant.
  EXPECT_EQ(std::get<Once>(read_value(R"(["once", "x"])", schedule_kind())).at, "x");
}

TEST(Tagged, RefusesARepeatedKeyFromText) {
  // Column 21 is the closing quote of the second kind key, so the repeat is refused as soon as the
  // key is read, before its value.
  EXPECT_EQ(text_failure(R"({"kind":"once","kind":"once","at":"x"})", schedule_kind()),
            "duplicate field `kind` at line 1 column 21");
  // The variant's keys are held in text order, repeats included.
  EXPECT_EQ(text_failure(R"({"kind":"once","at":"x","at":"y"})", schedule_kind()),
            "duplicate field `at`");
  // A json::Value keeps one entry per key and the later one wins, so the repeat is gone before the
  // record reader runs and at is "y".
  EXPECT_EQ(std::get<Once>(read_value(R"({"kind":"once","at":"x","at":"y"})", schedule_kind())).at,
            "y");
}

TEST(Tagged, PlacesFailuresAsSerdeJsonDoes) {
  // The tag is judged as it is read.
  EXPECT_EQ(text_failure(R"({"kind":"weekly","at":"x"})", schedule_kind()),
            "unknown variant `weekly`, expected one of `once`, `daily`, `interval` at line 1 "
            "column 16");
  // Column 10 is the closing brace: only at the end of the object is it certain that no tag will
  // come.
  EXPECT_EQ(text_failure(R"({"at":"x"})", schedule_kind()),
            "missing field `kind` at line 1 column 10");
  // A failure of the held variant has no position at the top level, and the
  // position of the enclosing record's end inside one.
  EXPECT_EQ(text_failure(R"({"kind":"once"})", schedule_kind()), "missing field `at`");
  // Column 50 is the last brace of the whole text. The schedule's own object already ends at
  // column 49.
  EXPECT_EQ(text_failure(R"({"key":"k","title":"t","schedule":{"kind":"once"}})",
                         plan_input_table()),
            "missing field `at` at line 1 column 50");
  // More keys follow the schedule here, so the end of the outer record has not been reached and
  // the position stays at column 27, the closing brace of the schedule itself.
  EXPECT_EQ(text_failure(R"({"schedule":{"kind":"once"}, "key":"k"})", plan_input_table()),
            "missing field `at` at line 1 column 27");
}

TEST(Tagged, WritesTheTagFirstInTextAndSortedInAValue) {
  const Schedule daily = Daily{"Asia/Shanghai", {"08:00", "20:30"}};
  // After the tag the keys follow daily_table(): timezone, then times.
  EXPECT_EQ(to_text(daily, schedule_kind()),
            R"({"kind":"daily","timezone":"Asia/Shanghai","times":["08:00","20:30"]})");
  // In a value the tag gets no special place and is sorted with the rest: times comes before
  // timezone because s is below z.
  EXPECT_EQ(json::write_compact(to_value(daily, schedule_kind())),
            R"({"kind":"daily","times":["08:00","20:30"],"timezone":"Asia/Shanghai"})");
  const Schedule interval = Interval{"2026-11-14T08:00:00+08:00", 60};
  EXPECT_EQ(json::write_compact(to_value(interval, schedule_kind())),
            R"({"every_minutes":60,"kind":"interval","start_at":"2026-11-14T08:00:00+08:00"})");
  // Writing and reading back must give the same alternative with the same fields, not just an
  // equal text.
  EXPECT_EQ(read_text(to_text(interval, schedule_kind()), schedule_kind()), interval);
}

}  // namespace
}  // namespace tovu::domain::record::testing
