/*
 * Checks how schedules, ends, plan inputs, batches and stored plans are read from JSON and written
 * back, and pins the exact failure messages. Accepted inputs go through must_read, which reads
 * them once as text and once as a parsed value and compares the two results. Refused inputs go
 * through expect_refusals, which runs both readers over a table of cases and compares messages.
 * The writers are then compared with literal text, where fields keep the record's own order, and
 * with compacted values, where keys come out sorted. Some column numbers depend on the length of
 * shared sample strings, so those strings and the expected messages must change together.
 */
#include "domain/reminders/records.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/record/record.h"
#include "test_support.h"

namespace tovu::domain::reminders {
namespace {

using namespace testing;

// What reading `text` gives: "(read)" or the failure message. From a value
// the text is parsed first.
template <class K>
std::string from_text_failure(std::string_view text, const K& kind) {
  // Only the text reader knows where it stopped, so its messages may end in a line and column that
  // the value reader's messages lack.
  auto read = record::from_text(text, kind);
  return read ? std::string("(read)") : read.error().message;
}

// A text that is not JSON at all gives a "(not JSON: ...)" marker, so a malformed test case cannot
// pass for a refusal by the record reader.
template <class K>
std::string from_value_failure(std::string_view text, const K& kind) {
  auto value = json::parse(text);
  if (!value) return "(not JSON: " + value.error().message + ")";
  auto read = record::from_value(*value, kind);
  return read ? std::string("(read)") : read.error().message;
}

// Reads `text` by both routes and requires equal results, so each caller covers two readers with
// one expectation. After a failed read it returns a default value and lets the test run on; the
// failure itself has already been recorded here.
template <class K>
typename K::value_type must_read(std::string_view text, const K& kind) {
  auto read = record::from_text(text, kind);
  // GoogleTest evaluates the streamed operands only when the check fails, so error() is not called
  // on a successful read.
  EXPECT_TRUE(read.has_value()) << text << ": " << read.error().message;
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  if (read && value) {
    auto from_value = record::from_value(*value, kind);
    EXPECT_TRUE(from_value.has_value()) << text << ": " << from_value.error().message;
    // EXPECT_TRUE does not stop the function, so the result has to be tested again before it is
    // dereferenced.
    if (from_value) {
      EXPECT_EQ(*from_value, *read) << text;
    }
  }
  return read ? *read : typename K::value_type{};
}

// Both members are views and own nothing. Messages built with append, and texts joined with +, are
// temporaries that live until the end of the full expression. They may stand directly in the
// argument of expect_refusals, but a named vector of refusals would keep dangling views to them.
struct Refusal {
  std::string_view text;
  std::string_view message;  // from a value; from text the same with a position, or none
};

// Each refusal from a value, and from text with the same message first.
template <class K>
void expect_refusals(const std::vector<Refusal>& cases, const K& kind) {
  for (const Refusal& c : cases) {
    EXPECT_EQ(from_value_failure(c.text, kind), c.message) << c.text;
    // Comparing just the first c.message.size() characters lets the text reader add its position.
    // For "missing field `kind`" the first 20 characters are compared and a following " at line
    // ..." is ignored.
    EXPECT_EQ(from_text_failure(c.text, kind).substr(0, c.message.size()), c.message) << c.text;
  }
}

TEST(ScheduleRecord, ReadsTheKindWhereverItStands) {
  // The kind comes first here, last in the next case and in the middle in the one after, so a
  // reader that has to see the tag before the other fields would fail.
  EXPECT_EQ(must_read(R"({"kind":"once","at":"2026-11-14T08:00:00+08:00"})", schedule_record()),
            once("2026-11-14T08:00:00+08:00"));
  // "8:05" and "08:05" name the same time, yet both are kept as written and in the given order.
  // Reading does not normalize or drop repeats.
  EXPECT_EQ(must_read(R"({"times":["8:05","08:05"],"starts_on":"2026-11-14","timezone":"UTC","kind":"daily"})",
                      schedule_record()),
            daily("UTC", "2026-11-14", {"8:05", "08:05"}));
  // A start of "s" and a period of 0 are read without complaint, because the record checks types
  // and not meaning. Whether a schedule is usable is decided later, when its next occurrence is
  // asked for.
  EXPECT_EQ(must_read(R"({"start_at":"s","kind":"interval","every_minutes":0})", schedule_record()), interval("s", 0));
  EXPECT_EQ(must_read(R"({"kind":"daily","timezone":"UTC","starts_on":"d","times":[]})", schedule_record()),
            daily("UTC", "d", {}));
  // The positional form: the kind, then the kind's values in order.
  EXPECT_EQ(must_read(R"(["once","x"])", schedule_record()), once("x"));
  // The list of times is one positional value, so it stays a nested array and is not spread over
  // the outer one.
  EXPECT_EQ(must_read(R"(["daily","UTC","2026-11-14",["07:30"]])", schedule_record()),
            daily("UTC", "2026-11-14", {"07:30"}));
  EXPECT_EQ(must_read(R"(["interval","s",60])", schedule_record()), interval("s", 60));
}

TEST(ScheduleRecord, Refusals) {
  // The names appear in the order once, daily, interval in each unknown-variant message; adding or
  // reordering kinds changes this text.
  const std::string_view variants = "expected one of `once`, `daily`, `interval`";
  // Kind names are case-sensitive, and a field of another kind counts as unknown. With one known
  // field the message says "expected `at`", with two it joins them by "or", and from three on it
  // says "one of". In the positional form the kind is not counted: ["interval","s"] has length 1
  // out of 2. For every_minutes, 4294967296 is 2^32, one above the largest u32, and is an invalid
  // value, while "60" is an invalid type.
  expect_refusals(
      {
          {R"({"kind":"Once","at":"x"})", std::string("unknown variant `Once`, ").append(variants)},
          {R"({"kind":"weekly"})", std::string("unknown variant `weekly`, ").append(variants)},
          {R"({"at":"x"})", "missing field `kind`"},
          {R"({"kind":null,"at":"x"})", "invalid type: null, expected variant identifier"},
          {R"({"kind":"once","at":"x","timezone":"UTC"})", "unknown field `timezone`, expected `at`"},
          {R"({"kind":"daily","timezone":"UTC","times":["08:00"]})", "missing field `starts_on`"},
          {R"({"kind":"daily","timezone":"UTC","starts_on":"d","times":["08:00"],"every_minutes":5})",
           "unknown field `every_minutes`, expected one of `timezone`, `starts_on`, `times`"},
          {R"({"kind":"interval","start_at":"s","every_minutes":"60"})", "invalid type: string \"60\", expected u32"},
          {R"({"kind":"interval","start_at":"s","every_minutes":4294967296})",
           "invalid value: integer `4294967296`, expected u32"},
          {R"({"kind":"interval","start_at":"s"})", "missing field `every_minutes`"},
          {R"({"kind":"interval","start_at":"s","every_minutes":5,"at":"x"})",
           "unknown field `at`, expected `start_at` or `every_minutes`"},
          {R"({"kind":"daily","timezone":"UTC","starts_on":"d","times":[8]})",
           "invalid type: integer `8`, expected a string"},
          {R"(null)", "invalid type: null, expected internally tagged enum Schedule"},
          {R"("once")", "invalid type: string \"once\", expected internally tagged enum Schedule"},
          {R"(5)", "invalid type: integer `5`, expected internally tagged enum Schedule"},
          {R"(true)", "invalid type: boolean `true`, expected internally tagged enum Schedule"},
          {R"(["once"])", "invalid length 0, expected struct variant Schedule::Once with 1 element"},
          {R"(["interval","s"])", "invalid length 1, expected struct variant Schedule::Interval with 2 elements"},
      },
      schedule_record());
  // The column is that of the closing quote of the second key: the brace, the first pair and its
  // comma take columns 1 to 15, and the second "kind" takes 16 to 21. The value that follows is
  // not needed to refuse it. This case needs the position, so it is compared in full and from text
  // alone.
  EXPECT_EQ(from_text_failure(R"({"kind":"once","kind":"once","at":"x"})", schedule_record()),
            "duplicate field `kind` at line 1 column 21");
}

TEST(ScheduleRecord, WritesTheKindFirstInTextAndSortedInAValue) {
  struct Case {
    Schedule schedule;
    std::string_view text;
    std::string_view value;
  };
  // The interval case shows the difference best: as text the kind leads, while in the value
  // every_minutes sorts before kind and start_at.
  const Case cases[] = {
      {once("2026-11-14T08:00:00+08:00"), R"({"kind":"once","at":"2026-11-14T08:00:00+08:00"})",
       R"({"at":"2026-11-14T08:00:00+08:00","kind":"once"})"},
      {daily("Asia/Shanghai", "2026-11-14", {"07:30", "08:00"}),
       R"({"kind":"daily","timezone":"Asia/Shanghai","starts_on":"2026-11-14","times":["07:30","08:00"]})",
       R"({"kind":"daily","starts_on":"2026-11-14","times":["07:30","08:00"],"timezone":"Asia/Shanghai"})"},
      {interval("2026-11-14T00:00:00Z", 90), R"({"kind":"interval","start_at":"2026-11-14T00:00:00Z","every_minutes":90})",
       R"({"every_minutes":90,"kind":"interval","start_at":"2026-11-14T00:00:00Z"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record::to_text(c.schedule, schedule_record()), c.text);
    EXPECT_EQ(json::write_compact(record::to_value(c.schedule, schedule_record())), c.value);
    // Reading the expected text back closes the round trip, so writer and reader cannot drift
    // apart while each still matches its own table.
    EXPECT_EQ(must_read(c.text, schedule_record()), c.schedule);
  }
}

TEST(EndRecord, TwoOptionalLimits) {
  // An absent limit and a null one both give an empty optional, so the three spellings of "no
  // limit" compare equal to End{}.
  EXPECT_EQ(must_read("{}", end_table()), End{});
  EXPECT_EQ(must_read(R"({"count":null,"until":null})", end_table()), End{});
  EXPECT_EQ(must_read(R"({"until":"u","count":3})", end_table()), (End{3, "u"}));
  // By position an unused limit has to be written as null, because the slot tells which limit is
  // meant.
  EXPECT_EQ(must_read(R"([3,null])", end_table()), (End{3, std::nullopt}));
  EXPECT_EQ(must_read(R"([null,"u"])", end_table()), (End{std::nullopt, "u"}));
  // Optional fields may be left out of an object but not out of an array: [3] is refused although
  // until may be absent by name. The u32 check separates range from type: -1 is an integer outside
  // the range, while 1.0 is a floating point number and is refused even though it is whole.
  expect_refusals(
      {
          {R"([3])", "invalid length 1, expected struct End with 2 elements"},
          {R"([])", "invalid length 0, expected struct End with 2 elements"},
          {R"({"count":1,"limit":2})", "unknown field `limit`, expected `count` or `until`"},
          {R"({"count":-1})", "invalid value: integer `-1`, expected u32"},
          {R"({"count":1.0})", "invalid type: floating point `1.0`, expected u32"},
          {R"({"until":5})", "invalid type: integer `5`, expected a string"},
          {R"("none")", "invalid type: string \"none\", expected struct End"},
      },
      end_table());
  // One element too many is the case where the two readers word the failure differently, so it
  // cannot go into the table above. A value knows its full length, 3, while the text reader stops
  // where it expected the closing bracket, at the third element in column 8.
  EXPECT_EQ(from_value_failure(R"([1,"u",2])", end_table()), "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(from_text_failure(R"([1,"u",2])", end_table()), "trailing characters at line 1 column 8");
  // Empty limits are written as null and not left out, so both keys are present in the output
  // whatever was read.
  EXPECT_EQ(record::to_text(End{}, end_table()), R"({"count":null,"until":null})");
  EXPECT_EQ(record::to_text(End{7, "u"}, end_table()), R"({"count":7,"until":"u"})");
}

// Has no spaces and follows the writer's field order, because the test compares the rewritten text
// with it byte for byte.
const std::string kPlanInputText =
    R"({"key":"k","title":"标题","text":"内容","schedule":{"kind":"once","at":"2026-11-14T08:00:00+08:00"},)"
    R"("end":{"count":1,"until":null}})";

TEST(PlanInputRecord, EndIsEmptyWhenNullOrAbsent) {
  const PlanInput full = must_read(kPlanInputText, plan_input_table());
  EXPECT_EQ(full, (PlanInput{"k", "标题", "内容", once("2026-11-14T08:00:00+08:00"), End{1, std::nullopt}}));
  EXPECT_EQ(record::to_text(full, plan_input_table()), kPlanInputText);

  // Left without its closing brace so that each case can add its own ending.
  const std::string head = R"({"key":"k","title":"t","text":"x","schedule":["once","a"])";
  // The three endings are an absent end, a null end and an empty object. All have to give the same
  // plan and so the same written text.
  const std::vector<std::string> texts = {head + "}", head + R"(,"end":null})", head + R"(,"end":{}})"};
  for (const std::string& text : texts) {
    const PlanInput plan = must_read(text, plan_input_table());
    EXPECT_EQ(plan.end, End{}) << text;
    // The schedule went in as an array and comes out as an object: the positional form is accepted
    // on input but not kept.
    EXPECT_EQ(record::to_text(plan, plan_input_table()),
              R"({"key":"k","title":"t","text":"x","schedule":{"kind":"once","at":"a"},)"
              R"("end":{"count":null,"until":null}})");
  }
  // The end is the last position, so it may be missing from the array as well. That differs from
  // End itself, whose two positions must both be there.
  EXPECT_EQ(must_read(R"(["k","t","x",["once","a"]])", plan_input_table()).end, End{});
  EXPECT_EQ(must_read(R"(["k","t","x",["once","a"],null])", plan_input_table()).end, End{});
  EXPECT_EQ(must_read(R"(["k","t","x",["once","a"],[2,null]])", plan_input_table()).end, (End{2, std::nullopt}));
}

TEST(PlanInputRecord, Refusals) {
  // Null stands for a default at end but not at title, which needs a string. The array of three
  // lacks the schedule, the first required position that is missing; the message still names 5
  // elements because end is counted in the full size.
  expect_refusals(
      {
          {R"({"key":"k","title":"t","text":"x","schedule":["once","a"],"note":"n"})",
           "unknown field `note`, expected one of `key`, `title`, `text`, `schedule`, `end`"},
          {R"({"key":"k","title":"t","schedule":["once","a"]})", "missing field `text`"},
          {R"({"key":"k","title":"t","text":"x"})", "missing field `schedule`"},
          {R"({"key":"k","title":null,"text":"x","schedule":["once","a"]})", "invalid type: null, expected a string"},
          {R"({"key":"k","title":"t","text":"x","schedule":["once","a"],"end":5})",
           "invalid type: integer `5`, expected struct End"},
          {R"(["k","t","x"])", "invalid length 3, expected struct PlanInput with 5 elements"},
      },
      plan_input_table());
}

// Leaves out end on purpose, so reading it also exercises the default. It is 132 characters long,
// and the columns 231 and 173 expected in BodiesNameTheFailingValue count on that length.
const std::string kPlanBody =
    R"({"key":"k","title":"t","text":"x","schedule":{"kind":"daily","timezone":"Asia/Shanghai",)"
    R"("starts_on":"2026-11-14","times":["08:00"]}})";

TEST(BatchRecord, ReadsAnchorsAndPlans) {
  // The fields arrive in nearly the reverse of the record's order, which the object form has to
  // accept.
  const Batch batch =
      must_read(R"({"plans":[)" + kPlanBody + R"(],"anchors":{"wake":"07:00","a":"9:00"},"batch_id":"b","version":1})",
                batch_table());
  EXPECT_EQ(batch.version, 1u);
  EXPECT_EQ(batch.batch_id, "b");
  // The map is ordered by key, so "a" comes before "wake" although the input has them the other
  // way round. The anchor "9:00" is kept as written.
  EXPECT_EQ(batch.anchors, (std::map<std::string, std::string>{{"a", "9:00"}, {"wake", "07:00"}}));
  ASSERT_EQ(batch.plans.size(), 1u);
  EXPECT_EQ(batch.plans[0].schedule, daily("Asia/Shanghai", "2026-11-14", {"08:00"}));

  // Missing anchors mean an empty map, and an empty list of plans is allowed.
  EXPECT_TRUE(must_read(R"({"version":1,"batch_id":"b","plans":[]})", batch_table()).anchors.empty());
  // The reader accepts any version that fits u32; a caller that supports just some versions has to
  // check the number itself.
  EXPECT_EQ(must_read(R"({"version":2,"batch_id":"b","plans":[]})", batch_table()).version, 2u);
  EXPECT_EQ(must_read(R"([1,"b",{},[]])", batch_table()).batch_id, "b");

  // Sorting reaches into nested objects too: end comes first in the plan and timezone last in the
  // schedule. The end that the input left out appears with both limits null.
  EXPECT_EQ(json::write_compact(record::to_value(batch, batch_table())),
            R"({"anchors":{"a":"9:00","wake":"07:00"},"batch_id":"b","plans":[{"end":{"count":null,"until":null},)"
            R"("key":"k","schedule":{"kind":"daily","starts_on":"2026-11-14","times":["08:00"],)"
            R"("timezone":"Asia/Shanghai"},"text":"x","title":"t"}],"version":1})");
}

TEST(BatchRecord, Refusals) {
  // Anchors may be absent but not null, unlike the end of a plan. In [1,"b"] the missing anchors
  // take their default at index 2, and the required plans are then found missing at index 3, which
  // is why the message says length 3 for an array of two.
  expect_refusals(
      {
          {R"({"version":1,"batch_id":"b","anchors":null,"plans":[]})", "invalid type: null, expected a map"},
          {R"({"version":1,"batch_id":"b","anchors":{"wake":8},"plans":[]})",
           "invalid type: integer `8`, expected a string"},
          {R"({"version":1,"batch_id":"b","plans":[],"source_id":"s"})",
           "unknown field `source_id`, expected one of `version`, `batch_id`, `anchors`, `plans`"},
          {R"({"version":4294967296,"batch_id":"b","plans":[]})", "invalid value: integer `4294967296`, expected u32"},
          {R"({"version":-1,"batch_id":"b","plans":[]})", "invalid value: integer `-1`, expected u32"},
          {R"({"version":1.5,"batch_id":"b","plans":[]})", "invalid type: floating point `1.5`, expected u32"},
          {R"({"version":1,"batch_id":"b","plans":null})", "invalid type: null, expected a sequence"},
          {R"({"version":1,"batch_id":"b"})", "missing field `plans`"},
          {R"({"version":1,"plans":[]})", "missing field `batch_id`"},
          // anchors stands before plans, so a positional batch carries all four.
          {R"([1,"b",[]])", "invalid type: sequence, expected a map"},
          {R"([1,"b"])", "invalid length 3, expected struct Batch with 4 elements"},
      },
      batch_table());
}

TEST(BatchRecord, BodiesNameTheFailingValue) {
  // The body is an owned string, unlike the views in Refusal, because the vector of cases outlives
  // the temporaries that build the longer bodies.
  struct Case {
    std::string body;
    std::string_view path;
    std::string_view message;
  };
  const std::string ok_plan = kPlanBody;
  // The path names the value that failed, with list positions counted from 0, and "." stands for
  // the body as a whole. In the first case the 5 at column 57 is refused before the missing text
  // and schedule are noticed. In the second the good plan ends at column 169 and "weekly" ends at
  // 231. An unknown key, trailing characters and an empty body are all reported at ".".
  const std::vector<Case> cases = {
      {R"({"version":1,"batch_id":"b","plans":[{"key":"k","title":5}]})", "plans[0].title",
       "invalid type: integer `5`, expected a string at line 1 column 57"},
      {R"({"version":1,"batch_id":"b","plans":[)" + ok_plan + R"(,{"key":"k","title":"t","text":"x",)"
       R"("schedule":{"kind":"weekly"}}]})",
       "plans[1].schedule.kind",
       "unknown variant `weekly`, expected one of `once`, `daily`, `interval` at line 1 column 231"},
      {R"({"version":1,"batch_id":"b","anchors":{"wake":7},"plans":[]})", "anchors.wake",
       "invalid type: integer `7`, expected a string at line 1 column 47"},
      {R"({"version":1,"batch_id":"b","plans":[)" + ok_plan + R"(]} [])", ".",
       "trailing characters at line 1 column 173"},
      {R"({"version":1,"batch_id":"b","plans":[],"x":1})", ".",
       "unknown field `x`, expected one of `version`, `batch_id`, `anchors`, `plans` at line 1 column 42"},
      {"", ".", "EOF while parsing a value at line 1 column 0"},
  };
  for (const Case& c : cases) {
    // Starts with a text that no case expects, so a failure that leaves the path unset shows up.
    std::string path = "(none)";
    auto read = batch_from_body(c.body, path);
    // Has to stop the test here, because error() below requires a failed read.
    ASSERT_FALSE(read.has_value()) << c.body;
    EXPECT_EQ(path, c.path) << c.body;
    EXPECT_EQ(read.error().message, c.message) << c.body;
  }
  std::string path;
  // Whitespace after the body, including line ends and tabs, is not counted as trailing
  // characters; compare the "[]" case above.
  auto read = batch_from_body(R"({"version":1,"batch_id":"b","plans":[)" + ok_plan + "]} \r\n\t ", path);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->plans.size(), 1u);
}

// The fields of the plan's input, key to end, stand directly among the plan's own, between
// source_id and emitted, with no object around them. Text is stored in this shape, so a change in
// the order or names changes what is already saved.
const std::string kPlanText =
    R"({"revision":1,"id":"0b6c1f2e-3d4a-4f5b-8c9d-0e1f2a3b4c5d","source_id":"local",)"
    R"("key":"k","title":"喝水","text":"记得喝水","schedule":{"kind":"interval","start_at":"2026-11-14T08:00:00+08:00",)"
    R"("every_minutes":60},"end":{"count":null,"until":"2026-12-01T00:00:00Z"},)"
    R"("emitted":0,"next_at":1794614400000,"paused":false,"cancelled":false,"created_at":1794610000000})";

TEST(PlanRecord, TheStoredTextReadsAndWritesTheSame) {
  // The instants are milliseconds since the epoch: 1794614400000 is 2026-11-14T00:00:00Z, the same
  // moment as the schedule's start at +08:00.
  const Plan plan = must_read(kPlanText, plan_record());
  EXPECT_EQ(plan.revision, 1u);
  EXPECT_EQ(plan.id, "0b6c1f2e-3d4a-4f5b-8c9d-0e1f2a3b4c5d");
  EXPECT_EQ(plan.source_id, "local");
  EXPECT_EQ(plan.input, (PlanInput{"k", "喝水", "记得喝水", interval("2026-11-14T08:00:00+08:00", 60),
                                   End{std::nullopt, "2026-12-01T00:00:00Z"}}));
  EXPECT_EQ(plan.next_at, 1'794'614'400'000);
  EXPECT_EQ(plan.created_at, 1'794'610'000'000);
  EXPECT_EQ(record::to_text(plan, plan_record()), kPlanText);

  // As a value the plan's own fields and those of its input are sorted together into one object,
  // so source_id falls between schedule and text.
  EXPECT_EQ(json::write_compact(record::to_value(plan, plan_record())),
            R"({"cancelled":false,"created_at":1794610000000,"emitted":0,"end":{"count":null,)"
            R"("until":"2026-12-01T00:00:00Z"},"id":"0b6c1f2e-3d4a-4f5b-8c9d-0e1f2a3b4c5d","key":"k",)"
            R"("next_at":1794614400000,"paused":false,"revision":1,"schedule":{"every_minutes":60,)"
            R"("kind":"interval","start_at":"2026-11-14T08:00:00+08:00"},"source_id":"local","text":"记得喝水",)"
            R"("title":"喝水"})");

  Plan without_next = plan;
  without_next.next_at.reset();
  without_next.input.end = End{};
  // A plan with no next occurrence keeps the key and writes null, so a query on the stored text
  // finds the key either way.
  const std::string written = record::to_text(without_next, plan_record());
  EXPECT_NE(written.find(R"("end":{"count":null,"until":null},"emitted":0,"next_at":null,)"), std::string::npos)
      << written;
  EXPECT_EQ(must_read(written, plan_record()), without_next);
}

TEST(PlanRecord, OpenAroundAStrictPlanInput) {
  // These two fragments are joined in most cases below. The first is 83 characters long and the
  // second 56, and the expected columns at the end of the test are counted from them.
  const std::string own = R"("id":"p","source_id":"s","emitted":2,"paused":true,"cancelled":false,"created_at":5)";
  const std::string input = R"("key":"k","title":"t","text":"x","schedule":["once","a"])";

  // Unknown keys are dropped, also repeated; the defaults of the plan's own keys.
  const Plan plan = must_read("{" + own + R"(,"legacy":1,)" + input + R"(,"legacy":{"deep":[1]}})", plan_record());
  // Text without a revision reads as revision 0, and a missing next_at reads as none.
  EXPECT_EQ(plan.revision, 0u);
  EXPECT_EQ(plan.next_at, std::nullopt);
  EXPECT_EQ(plan.emitted, 2u);
  EXPECT_TRUE(plan.paused);
  EXPECT_EQ(plan.input.end, End{});
  // Dropped keys are gone for good: reading and rewriting a plan does not carry them over.
  EXPECT_EQ(record::to_text(plan, plan_record()).find("legacy"), std::string::npos);
  EXPECT_EQ(must_read("{" + own + "," + input + R"(,"end":null})", plan_record()).input.end, End{});

  // A plan has no positional form. Being open to unknown keys holds for the plan's own level and
  // not for the objects inside it, so an extra key in end is still refused. In
  // {"id":"p","title":5} the missing source_id is reported, not the wrong title.
  expect_refusals(
      {
          {R"([1])", "invalid type: sequence, expected struct Plan"},
          {R"("p")", "invalid type: string \"p\", expected struct Plan"},
          // The plan's own keys are judged before the keys of its PlanInput.
          {R"({"id":"p","title":5})", "missing field `source_id`"},
          {R"({"id":"p","source_id":"s","paused":true,"cancelled":false,"created_at":5})", "missing field `emitted`"},
          {"{" + own + "}", "missing field `key`"},
          {"{" + own + R"(,"key":"k","title":5,"text":"x","schedule":["once","a"]})",
           "invalid type: integer `5`, expected a string"},
          {"{" + own + "," + input + R"(,"end":{"count":1,"until":null,"extra":1}})",
           "unknown field `extra`, expected `count` or `until`"},
          {"{" + own + "," + input + R"(,"next_at":"soon"})", "invalid type: string \"soon\", expected i64"},
          {"{" + own + "," + input + R"(,"revision":-1})", "invalid value: integer `-1`, expected u64"},
      },
      plan_record());
  // A repeated input key is noticed after the whole object has been read: column 156 is the
  // closing brace, although the second "key" ends at 147.
  EXPECT_EQ(from_text_failure("{" + own + "," + input + R"(,"key":"again"})", plan_record()),
            "duplicate field `key` at line 1 column 156");
  // A repeated key of the plan itself is refused at once, at its closing quote: the brace, 83
  // characters and a comma, then "id" in columns 86 to 89.
  EXPECT_EQ(from_text_failure("{" + own + R"(,"id":"q"})", plan_record()),
            "duplicate field `id` at line 1 column 89");
  EXPECT_EQ(from_text_failure("{" + own + "," + input + "} x", plan_record()),
            "trailing characters at line 1 column 144");
}

}  // namespace
}  // namespace tovu::domain::reminders
