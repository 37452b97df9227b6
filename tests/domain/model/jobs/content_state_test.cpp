// The content state of a job with its coverage, facts and reading points.
#include "domain/model/jobs/content_state.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "domain/model/jobs/reading.h"
#include "helpers.h"

namespace tovu::domain::model::jobs {
namespace {

using testing::expect_round_trip;
using testing::read_text;
using testing::read_value;
using testing::text_failure;
using testing::value_failure;
using testing::value_text;

// Pins down how the content state and its nested records are read from JSON and written back, to
// the byte. Input goes through from_text, whose messages carry a line and column, or through a
// parsed json::Value and from_value, whose messages don't, so one input can have two expected
// messages. ContentState and Reading fill absent keys with defaults, while Coverage, Fact and
// ReadingPoint refuse a record with a key missing. Written text follows a fixed field order and
// the value form is sorted by key. The constant is the empty reading as text, shared by the tests
// of the state and of the reading itself.
constexpr std::string_view kEmptyReading =
    R"({"version":"","key":"","language":"","state":"","token":null,"started_at":null,)"
    R"("error":null,"points":[]})";

// An array without elements counts as the positional form with its values defaulted, so it equals
// the empty object. Writing leaves nothing out: unset nullable keys come out as null, empty lists
// as [] and the nested reading in full.
TEST(ContentState, AnEmptyObjectIsTheEmptyStateAndWritesAllTwentyKeys) {
  EXPECT_EQ(read_text<ContentState>("{}"), ContentState{});
  EXPECT_EQ(read_text<ContentState>("[]"), ContentState{});
  EXPECT_EQ(read_value<ContentState>("{}"), ContentState{});
  EXPECT_EQ(ContentState{}.to_text(),
            std::string(R"({"reading":)") + std::string(kEmptyReading) +
                R"(,"input_key":"","chunk_bytes":0,"stage":"","completed_steps":0,)"
                R"("stage_started_at":null,"stage_attempt_id":"","translation_key":"",)"
                R"("coverage":[],"facts":[],"extended":false,"translation_state":"",)"
                R"("translation_scope_complete":false,"translation_done":0,)"
                R"("translation_total":0,"translation_attempts":0,"translation_ready_at":0,)"
                R"("translation_error":null,"translation_claim":null,)"
                R"("translation_started_at":null})");
}

// Numbers sit at their limits to show that no width is lost: translation_attempts is the largest
// u32, translation_ready_at the smallest i64 and translation_started_at the largest. Chinese text
// must come back as raw UTF-8, since an escaped form would change the bytes.
TEST(ContentState, AFullStateRoundTripsByteForByte) {
  expect_round_trip<ContentState>(
      R"({"reading":{"version":"reading-v1","key":"rk","language":"zh","state":"ready",)"
      R"("token":null,"started_at":1700000000000,"error":null,"points":[{"topic":"截止",)"
      R"("summary":"周五前回复","evidence":[1,2,512]}]},"input_key":"ik","chunk_bytes":4000,)"
      R"("stage":"ready","completed_steps":3,"stage_started_at":-1,"stage_attempt_id":"a",)"
      R"("translation_key":"tk","coverage":[{"event_id":"e1","total_bytes":16000,)"
      R"("ranges":[[0,4000],[12000,16000]],"complete":false,"notes":[)"
      R"("详细事实超过展示预算，已保留开头和尾部来源，其他内容请核对原文"]}],)"
      R"("facts":[{"event_id":"e1","start":10,"end":20,"quote":"请于周五前","text":"Friday",)"
      R"("kind":"critical_source"}],"extended":true,"translation_state":"running",)"
      R"("translation_scope_complete":true,"translation_done":1,"translation_total":2,)"
      R"("translation_attempts":4294967295,"translation_ready_at":-9223372036854775808,)"
      R"("translation_error":"e","translation_claim":"0b6d3c2e-8f5a-4c1e-9a7b-3d2f1e0c9b8a",)"
      R"("translation_started_at":9223372036854775807})");
}

// Sorting reaches into nested records: the fact comes out as end, event_id, kind, quote, start,
// text, though its text form runs event_id, start, end, quote, text, kind. The bytes of the two
// forms therefore can't be compared with each other, even for equal records.
TEST(ContentState, ValueFormSortsKeysAtEveryLevel) {
  ContentState state;
  // The braces fill the members by position, so 1 becomes start and 2 becomes end.
  state.facts.push_back(Fact{"e", 1, 2, "q", "t", "fact"});
  EXPECT_EQ(value_text(state),
            R"({"chunk_bytes":0,"completed_steps":0,"coverage":[],"extended":false,)"
            R"("facts":[{"end":2,"event_id":"e","kind":"fact","quote":"q","start":1,"text":"t"}],)"
            R"("input_key":"","reading":{"error":null,"key":"","language":"","points":[],)"
            R"("started_at":null,"state":"","token":null,"version":""},"stage":"",)"
            R"("stage_attempt_id":"","stage_started_at":null,"translation_attempts":0,)"
            R"("translation_claim":null,"translation_done":0,"translation_error":null,)"
            R"("translation_key":"","translation_ready_at":0,"translation_scope_complete":false,)"
            R"("translation_started_at":null,"translation_state":"","translation_total":0})");
}

TEST(ContentState, NullIsTakenOnlyWhereTheKeyMayBeNull) {
  // For these four, an explicit null gives the same record as leaving the key out.
  for (std::string_view key :
       {"stage_started_at", "translation_error", "translation_claim", "translation_started_at"}) {
    const std::string text = "{\"" + std::string(key) + "\":null}";
    EXPECT_EQ(read_text<ContentState>(text), ContentState{}) << key;
  }
  struct Case {
    std::string_view text;
    std::string message;
  };
  // These keys may be absent, but null is still a value of the wrong type for them. A number of
  // the right kind outside its range is an invalid value instead: 4294967296 is one above the
  // largest u32. 1e3 is refused although it equals 1000, because the exponent makes it floating
  // point.
  const Case cases[] = {
      {R"({"chunk_bytes":null})", "invalid type: null, expected u64"},
      {R"({"input_key":null})", "invalid type: null, expected a string"},
      {R"({"coverage":null})", "invalid type: null, expected a sequence"},
      {R"({"extended":null})", "invalid type: null, expected a boolean"},
      {R"({"translation_ready_at":null})", "invalid type: null, expected i64"},
      {R"({"reading":null})", "invalid type: null, expected struct Reading"},
      {R"({"chunk_bytes":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"translation_attempts":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"translation_ready_at":1e3})", "invalid type: floating point `1000.0`, expected i64"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_failure<ContentState>(c.text), c.message) << c.text;
  // Repeating a key fails even when both values agree. This has to be read from text, as a parsed
  // value keeps just the last of two equal keys. Column 20 is the closing quote of the second key.
  EXPECT_EQ(text_failure<ContentState>(R"({"stage":"a","stage":"a"})"),
            "duplicate field `stage` at line 1 column 20");
}

TEST(ContentState, UnknownKeysAreSkippedAndLostOnTheNextWrite) {
  // The unknown value is nested, so it must be skipped as a whole for the known key after it to be
  // read.
  const ContentState state =
      read_text<ContentState>(R"({"newer":{"deep":[1,{"x":null}]},"stage":"merging"})");
  EXPECT_EQ(state.stage, "merging");
  EXPECT_EQ(state.to_text().find("newer"), std::string::npos);
}

TEST(ContentState, PositionalFormTakesDefaultsAtTheEnd) {
  // Elements are matched by position: the empty object is the reading, then come input_key,
  // chunk_bytes and stage. The sixteen fields after them take their defaults. Moving a field would
  // change what such an array means.
  const ContentState state = read_text<ContentState>(R"([{},"ik",2048,"extracting"])");
  EXPECT_EQ(state.input_key, "ik");
  EXPECT_EQ(state.chunk_bytes, 2048u);
  EXPECT_EQ(state.stage, "extracting");
  EXPECT_EQ(state.completed_steps, 0u);
}

// Coverage has no defaults to fall back on, unlike the state that holds it. Unknown keys are still
// skipped: extra is read over and is gone from the text written afterwards.
TEST(Coverage, EveryKeyIsRequiredAndRangesArePairs) {
  const Coverage coverage = read_text<Coverage>(
      R"({"event_id":"e","total_bytes":16000,"ranges":[[0,4000],[12000,16000]],)"
      R"("complete":true,"notes":[],"extra":1})");
  EXPECT_EQ(coverage.ranges.size(), 2u);
  EXPECT_EQ(coverage.ranges[1], (std::pair<std::uint64_t, std::uint64_t>{12000, 16000}));
  EXPECT_EQ(coverage.to_text(),
            R"({"event_id":"e","total_bytes":16000,"ranges":[[0,4000],[12000,16000]],)"
            R"("complete":true,"notes":[]})");

  struct Case {
    std::string_view text;
    std::string message;
  };
  // A range is a fixed pair, so one number, three numbers and a map are each refused. Four of the
  // five positional values fail too, because notes has no default.
  const Case cases[] = {
      {R"({"event_id":"e","total_bytes":1,"ranges":[],"complete":true})", "missing field `notes`"},
      {R"({"event_id":"e","total_bytes":1,"ranges":[[0]],"complete":true,"notes":[]})",
       "invalid length 1, expected a tuple of size 2"},
      {R"({"event_id":"e","total_bytes":1,"ranges":[[0,1,2]],"complete":true,"notes":[]})",
       "invalid length 3, expected fewer elements in array"},
      {R"({"event_id":"e","total_bytes":1,"ranges":[[0,-1]],"complete":true,"notes":[]})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"event_id":"e","total_bytes":1,"ranges":[{"start":0}],"complete":true,"notes":[]})",
       "invalid type: map, expected a tuple of size 2"},
      {R"(["e",1,[],true])", "invalid length 4, expected struct Coverage with 5 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_failure<Coverage>(c.text), c.message) << c.text;
  // The three-number range gives a different message when read from text: the reader takes two
  // numbers, then finds more where the bracket should close. Column 48 is the third number.
  EXPECT_EQ(
      text_failure<Coverage>(
          R"({"event_id":"e","total_bytes":1,"ranges":[[0,1,2]],"complete":true,"notes":[]})"),
      "trailing characters at line 1 column 48");
  EXPECT_EQ(read_text<Coverage>(R"(["e",1,[[0,1]],true,["n"]])").notes,
            (std::vector<std::string>{"n"}));
}

// The end offset is the largest u64, so it would be damaged by passing through a signed or
// floating type.
TEST(Fact, EveryKeyIsRequired) {
  expect_round_trip<Fact>(
      R"({"event_id":"e","start":0,"end":18446744073709551615,"quote":"q","text":"t",)"
      R"("kind":"fact"})");
  EXPECT_EQ(value_failure<Fact>(R"({"event_id":"e","start":0,"end":1,"quote":"q","text":"t"})"),
            "missing field `kind`");
  EXPECT_EQ(value_failure<Fact>(R"(["e",0,1,"q","t"])"),
            "invalid length 5, expected struct Fact with 6 elements");
  // The kind is taken as it stands and not held to a list of names, so k reads as well as fact
  // does.
  EXPECT_EQ(read_text<Fact>(R"(["e",0,1,"q","t","k"])").kind, "k");
}

TEST(Reading, AnEmptyObjectIsTheEmptyReading) {
  EXPECT_EQ(read_text<Reading>("{}"), Reading{});
  EXPECT_EQ(Reading{}.to_text(), kEmptyReading);
  // The unknown key later would make this read fail if Reading were strict about its keys.
  const Reading pending =
      read_text<Reading>(R"({"version":"reading-v1","key":"k","language":"en","state":"pending",)"
                         R"("token":"t","started_at":5,"error":null,"points":[],"later":true})");
  EXPECT_EQ(pending.token, "t");
  EXPECT_EQ(pending.started_at, 5);
  // Two of the eight positional values are enough; the other six take their defaults.
  EXPECT_EQ(read_text<Reading>(R"(["reading-v1","k"])").key, "k");
}

TEST(Reading, NullIsRefusedOutsideTokenTimeAndError) {
  // Null equals absence for these three keys, while version, state and points may be left out but
  // not set to null.
  for (std::string_view key : {"token", "started_at", "error"}) {
    EXPECT_EQ(read_text<Reading>("{\"" + std::string(key) + "\":null}"), Reading{}) << key;
  }
  EXPECT_EQ(value_failure<Reading>(R"({"version":null})"), "invalid type: null, expected a string");
  EXPECT_EQ(value_failure<Reading>(R"({"state":null})"), "invalid type: null, expected a string");
  EXPECT_EQ(value_failure<Reading>(R"({"points":null})"),
            "invalid type: null, expected a sequence");
}

// An empty evidence list is accepted but a missing one isn't, so a point without evidence has to
// say so. Evidence numbers are read as u64, which makes -1 an invalid value and not an invalid
// type. In the last case column 35 is the brace that closes the incomplete point, deep inside the
// state.
TEST(ReadingPoint, NeedsTopicSummaryAndNonNegativeEvidence) {
  expect_round_trip<ReadingPoint>(R"({"topic":"t","summary":"s","evidence":[]})");
  EXPECT_EQ(value_failure<ReadingPoint>(R"({"topic":"t","summary":"s"})"),
            "missing field `evidence`");
  EXPECT_EQ(value_failure<ReadingPoint>(R"({"topic":"t","summary":"s","evidence":[-1]})"),
            "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(value_failure<ReadingPoint>(R"(["t","s"])"),
            "invalid length 2, expected struct ReadingPoint with 3 elements");
  // A bad point fails the content state that holds it.
  EXPECT_EQ(text_failure<ContentState>(R"({"reading":{"points":[{"topic":"t"}]}})"),
            "missing field `summary` at line 1 column 35");
}

}  // namespace
}  // namespace tovu::domain::model::jobs
