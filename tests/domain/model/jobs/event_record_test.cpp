// The stored form of a received event.
#include "domain/model/jobs/event_record.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "helpers.h"

namespace tovu::domain::model::jobs {
namespace {

using testing::expect_round_trip;
using testing::read_text;
using testing::text_failure;
using testing::value_failure;
using testing::value_text;

// Checks what an event record accepts and the exact JSON it writes, in object and positional form.
// The ten keys below are required and stand without braces, so a test can put other keys in front
// and close the object itself. The mail date, mail identity and source kind may be left out of an
// object, yet are written first in the text form. Key order is part of what is compared, so
// reordering fields breaks these tests.
constexpr std::string_view kRequired =
    R"("id":"ev-1","source_id":"mail-1","source":"Mail","title":"标题","body":"正文\n",)"
    R"("conversation_id":"c","priority":"normal","sensitivity":"normal","created_at":-3,)"
    R"("handled":false)";

TEST(EventRecord, TextFormStartsWithTheMailKeysAndRoundTrips) {
  expect_round_trip<EventRecord>(R"({"mail_date":null,"mail_identity":null,"source_kind":"",)" +
                                 std::string(kRequired) + "}");
  expect_round_trip<EventRecord>(
      R"({"mail_date":"Tue, 14 Nov 2023 08:00:00 +0800","mail_identity":"<m@x>",)"
      R"("source_kind":"mail",)" +
      std::string(kRequired) + "}");
}

TEST(EventRecord, MissingDefaultAndOptionalKeys) {
  const EventRecord event = read_text<EventRecord>("{" + std::string(kRequired) + "}");
  EXPECT_EQ(event.source_kind, "");
  EXPECT_EQ(event.mail_date, std::nullopt);
  // The raw literal holds a backslash and an n, which reading the JSON turns into one line break.
  EXPECT_EQ(event.body, "正文\n");
  // The 56 characters are the opening brace and the three leading keys with their commas: 18, 21
  // and 17.
  EXPECT_EQ(event.to_text().substr(0, 56),
            R"({"mail_date":null,"mail_identity":null,"source_kind":"",)");

  struct Case {
    std::string_view text;
    std::string message;
  };
  // When id and handled are both missing, id is named because it comes first in field order. A
  // value of the wrong type is reported when it is met, before missing keys are looked for.
  const Case cases[] = {
      {R"({"id":"a","source_id":"s","source":"x","title":"t","body":"b",)"
       R"("conversation_id":"c","priority":"p","sensitivity":"n","created_at":0})",
       "missing field `handled`"},
      {R"({"source_id":"s","source":"x","title":"t","body":"b","conversation_id":"c",)"
       R"("priority":"p","sensitivity":"n","created_at":0})",
       "missing field `id`"},
      {R"({"source_kind":null})", "invalid type: null, expected a string"},
      {R"({"handled":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"([])", "invalid length 0, expected struct EventRecord with 13 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_failure<EventRecord>(c.text), c.message) << c.text;
  EXPECT_EQ(text_failure<EventRecord>("{}"), "missing field `id` at line 1 column 2");
}

TEST(EventRecord, ValueFormListsBodyFirstAndTitleLast) {
  // The unknown x must not show up in the value form.
  EventRecord event = read_text<EventRecord>("{\"x\":[1]," + std::string(kRequired) + "}");
  EXPECT_EQ(value_text(event),
            R"({"body":"正文\n","conversation_id":"c","created_at":-3,"handled":false,)"
            R"("id":"ev-1","mail_date":null,"mail_identity":null,"priority":"normal",)"
            R"("sensitivity":"normal","source":"Mail","source_id":"mail-1","source_kind":"",)"
            R"("title":"标题"})");
}

// The three keys an object may omit lead the array, so they need a value such as null to hold
// their place; an empty array already fails at length 0.
TEST(EventRecord, PositionalFormNeedsEveryKey) {
  const EventRecord event = read_text<EventRecord>(
      R"([null,"<m>","sms","i","s","x","t","b","c","urgent","normal",5,true])");
  EXPECT_EQ(event.mail_identity, "<m>");
  EXPECT_EQ(event.priority, "urgent");
  EXPECT_TRUE(event.handled);
}

}  // namespace
}  // namespace tovu::domain::model::jobs
