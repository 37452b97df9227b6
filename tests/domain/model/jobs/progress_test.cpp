// The progress records nested in a job: playback history, speech progress
// and its parts.
#include "domain/model/jobs/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "helpers.h"

namespace tovu::domain::model::jobs {
namespace {

using testing::expect_round_trip;
using testing::read_text;
using testing::read_value;
using testing::text_failure;
using testing::value_failure;
using testing::value_text;

// Unset optional fields are written as null and not left out, so each key is present even in an
// empty record.
constexpr std::string_view kEmptyHistory =
    R"({"successes":0,"earlier_unknown":false,"last_success":null,"completed_times":[],)"
    R"("active_state":null,"active_error":null,"captions":0})";
// welcome_token is the only field here that can be null; an empty progress still writes its
// strings, its list and its position.
constexpr std::string_view kEmptySpeech =
    R"({"key":"","text_key":"","parts":[],"next":0,"welcome_token":null})";

// An empty object and an empty array must both read as the defaults, and white space around the
// text is allowed.
TEST(Progress, EmptyObjectsAndArraysReadAsDefaultsAndWriteEveryKey) {
  for (std::string_view empty : {"{}", "[]", " {} "}) {
    EXPECT_EQ(read_text<PlaybackHistory>(empty), PlaybackHistory{}) << empty;
    EXPECT_EQ(read_text<SpeechProgress>(empty), SpeechProgress{}) << empty;
    EXPECT_EQ(read_value<SpeechProgress>(empty), SpeechProgress{}) << empty;
  }
  EXPECT_EQ(PlaybackHistory{}.to_text(), kEmptyHistory);
  EXPECT_EQ(SpeechProgress{}.to_text(), kEmptySpeech);
}

// The inputs have their keys in the order the writer uses, so the output can be compared byte for
// byte. The negative values show that completion times and the welcome token are signed, and the
// times come back in the order given, unsorted.
TEST(Progress, FullRecordsRoundTripByteForByte) {
  expect_round_trip<PlaybackHistory>(
      R"({"successes":3,"earlier_unknown":true,"last_success":1700000000300,)"
      R"("completed_times":[1700000000300,1700000000200,-5],"active_state":"playing",)"
      R"("active_error":"等待回到电脑前","captions":2})");
  expect_round_trip<SpeechProgress>(
      R"({"key":"k","text_key":"tk","parts":[{"text":"欢迎回来","key":"p0","welcome":true},)"
      R"({"text":"line \"1\"\n","key":"p1","welcome":false}],"next":2,"welcome_token":-7})");
  expect_round_trip<SpeechPart>(R"({"text":"","key":"","welcome":false})");
}

// The value form sorts keys at every level, including inside each speech part, while the text form
// keeps the order of the golden texts above.
TEST(Progress, ValueFormsListKeysInByteOrder) {
  EXPECT_EQ(value_text(PlaybackHistory{}),
            R"({"active_error":null,"active_state":null,"captions":0,"completed_times":[],)"
            R"("earlier_unknown":false,"last_success":null,"successes":0})");
  SpeechProgress speech;
  speech.parts.push_back(SpeechPart{"t", "k", true});
  EXPECT_EQ(value_text(speech),
            R"({"key":"","next":0,"parts":[{"key":"k","text":"t","welcome":true}],)"
            R"("text_key":"","welcome_token":null})");
}

// Each input goes through both readers. The text reader adds the position where it stopped; the
// value reader works on an already parsed tree and has none to give.
TEST(Progress, ReadingFailures) {
  struct Case {
    std::string_view text;
    std::string from_text;
    std::string from_value;
  };
  // The column is that of the last character consumed: in {"successes":-1} the digit 1 is
  // character 15. With the repeated key the text reader stops at the closing quote of the second
  // one, column 26, whereas the value reader succeeds because the parsed tree holds each key once.
  const Case history[] = {
      {R"({"successes":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 15",
       "invalid value: integer `-1`, expected u64"},
      {R"({"successes":1.0})",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 16",
       "invalid type: floating point `1.0`, expected u64"},
      {R"({"earlier_unknown":0})",
       "invalid type: integer `0`, expected a boolean at line 1 column 20",
       "invalid type: integer `0`, expected a boolean"},
      {R"({"completed_times":null})", "invalid type: null, expected a sequence at line 1 column 23",
       "invalid type: null, expected a sequence"},
      {R"({"successes":1,"successes":1})", "duplicate field `successes` at line 1 column 26",
       "(read)"},
      {R"("history")",
       "invalid type: string \"history\", expected struct PlaybackHistory at line 1 column 9",
       "invalid type: string \"history\", expected struct PlaybackHistory"},
  };
  for (const Case& c : history) {
    EXPECT_EQ(text_failure<PlaybackHistory>(c.text), c.from_text) << c.text;
    EXPECT_EQ(value_failure<PlaybackHistory>(c.text), c.from_value) << c.text;
  }
}

// The unknown key appears twice on purpose: only repeated known keys are an error, and unknown
// ones are skipped whatever they hold.
TEST(Progress, UnknownKeysAreSkippedAndOptionalNullsReadAsAbsent) {
  const PlaybackHistory history = read_text<PlaybackHistory>(
      R"({"future":{"x":[1,2]},"successes":2,"last_success":null,"future":1})");
  EXPECT_EQ(history.successes, 2u);
  EXPECT_EQ(history.last_success, std::nullopt);
  const SpeechPart part = read_text<SpeechPart>(R"({"text":"a","key":"b","welcome":true,"x":1})");
  EXPECT_EQ(part, (SpeechPart{"a", "b", true}));
}

// Unlike the records that contain it, a part has no defaults for missing keys. The first missing
// one in field order is named, so an empty object reports text. Inside a progress the column is
// that of the part's own closing brace, 32 in the example below.
TEST(Progress, SpeechPartsNeedAllThreeKeys) {
  EXPECT_EQ(value_failure<SpeechPart>(R"({"text":"a","key":"b"})"), "missing field `welcome`");
  EXPECT_EQ(value_failure<SpeechPart>(R"({})"), "missing field `text`");
  EXPECT_EQ(text_failure<SpeechPart>(R"(["a","b"])"),
            "invalid length 2, expected struct SpeechPart with 3 elements at line 1 column 9");
  // The array form is accepted once it has all three elements.
  EXPECT_EQ(read_text<SpeechPart>(R"(["a","b",false])"), (SpeechPart{"a", "b", false}));
  // One bad part fails the progress that holds it.
  EXPECT_EQ(text_failure<SpeechProgress>(R"({"parts":[{"text":"a","key":"b"}]})"),
            "missing field `welcome` at line 1 column 32");
}

// A position equal to the number of parts, or far beyond it, is read without complaint. Code that
// uses next as an index has to check it against the parts itself.
TEST(Progress, NextIsNotComparedWithTheParts) {
  const SpeechProgress speech =
      read_text<SpeechProgress>(R"({"parts":[{"text":"a","key":"b","welcome":false}],"next":1})");
  EXPECT_EQ(speech.next, 1u);
  EXPECT_EQ(read_text<SpeechProgress>(R"({"next":7})").next, 7u);
}

// Elements fill the fields in the order the text form writes them, and fields past the end of the
// array keep their defaults.
TEST(Progress, PositionalFormsMayStopAnywhere) {
  const PlaybackHistory history = read_text<PlaybackHistory>(R"([2,true,null,[5]])");
  EXPECT_EQ(history.successes, 2u);
  EXPECT_TRUE(history.earlier_unknown);
  EXPECT_EQ(history.completed_times, (std::vector<std::int64_t>{5}));
  EXPECT_EQ(history.active_state, std::nullopt);
  EXPECT_EQ(read_text<SpeechProgress>(R"(["k","tk"])").text_key, "tk");
  // Five elements fill the five fields, and the text reader stops at the start of the sixth,
  // column 21. The value reader can see the whole array, so it reports its full length of 8.
  EXPECT_EQ(text_failure<SpeechProgress>(R"(["k","tk",[],0,null,null,null,null])"),
            "trailing characters at line 1 column 21");
  EXPECT_EQ(value_failure<SpeechProgress>(R"(["k","tk",[],0,null,null,null,null])"),
            "invalid length 8, expected fewer elements in array");
}

}  // namespace
}  // namespace tovu::domain::model::jobs
