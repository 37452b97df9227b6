// The stored and answered forms of a job.
#include "domain/model/jobs/job.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "helpers.h"

namespace tovu::domain::model::jobs {
namespace {

using testing::expect_round_trip;
using testing::read_text;
using testing::read_value;
using testing::text_failure;
using testing::value_failure;
using testing::value_text;

// Every required key and nothing else.
constexpr std::string_view kRequired =
    R"("id":"job-1","source_id":"mail-1","source_name":"工作邮箱","kind":"mail_notice",)"
    R"("title":"新邮件","text":"你有一封新邮件","original_text":"Hello\n\t\"world\"",)"
    R"("event_ids":["ev-1","ev-2"],"status":"queued","priority":"normal",)"
    R"("sensitivity":"normal","created_at":-1,"updated_at":2,"ready_at":3,"handled":false)";

// Builds a job object from extra members, given without braces or a trailing comma, followed by
// the required ones. The extra part comes first, so the column of a failure inside it doesn't
// depend on the required keys: it starts at column 2, and the null in "playback_run_id":null ends
// at column 23. The order also means that a required key wins where a parsed value keeps the last
// of two equal keys.
std::string object_with(std::string_view extra) {
  std::string text = "{";
  text += extra;
  if (!extra.empty()) text += ",";
  text += kRequired;
  text += "}";
  return text;
}

// Reads a new job at each call, so a test can change its own without affecting another.
Job minimal_job() { return read_text<Job>(object_with("")); }

// The minimal job as text, 33 keys in field order: the fifteen required ones and eighteen at their
// defaults, with delivered_at absent because it is unset. Tests further down cut off its last 17
// characters and look up its values by key, so handled has to stay last.
constexpr std::string_view kMinimalText =
    R"({"replay_of":null,"playback_run_id":"","playback_history":{"successes":0,)"
    R"("earlier_unknown":false,"last_success":null,"completed_times":[],"active_state":null,)"
    R"("active_error":null,"captions":0},"content":{"reading":{"version":"","key":"","language":"",)"
    R"("state":"","token":null,"started_at":null,"error":null,"points":[]},"input_key":"",)"
    R"("chunk_bytes":0,"stage":"","completed_steps":0,"stage_started_at":null,)"
    R"("stage_attempt_id":"","translation_key":"","coverage":[],"facts":[],"extended":false,)"
    R"("translation_state":"","translation_scope_complete":false,"translation_done":0,)"
    R"("translation_total":0,"translation_attempts":0,"translation_ready_at":0,)"
    R"("translation_error":null,"translation_claim":null,"translation_started_at":null},)"
    R"("speech":{"key":"","text_key":"","parts":[],"next":0,"welcome_token":null},)"
    R"("summary_retry":{"attempts":0,"attempt_id":null,"started_at":null,"failure_kind":null,)"
    R"("mail_reload_id":null,"mail_reload_started_at":null,"mail_reload_error":null},)"
    R"("mail_presentations":[],"output_language":"","summary_event_ids":[],)"
    R"("summary_mode":null,"delivery_mode":null,"caption_only":false,"archived":false,)"
    R"("deleted":false,"id":"job-1","source_id":"mail-1","source_name":"工作邮箱",)"
    R"("kind":"mail_notice","title":"新邮件","text":"你有一封新邮件",)"
    R"("original_text":"Hello\n\t\"world\"","event_ids":["ev-1","ev-2"],"status":"queued",)"
    R"("wait_reason":null,"error":null,"priority":"normal","sensitivity":"normal",)"
    R"("created_at":-1,"updated_at":2,"ready_at":3,"merge_until":0,"expires_at":null,)"
    R"("handled":false})";

TEST(Job, TheRequiredKeysAloneReadWithEveryDefault) {
  const Job job = minimal_job();
  // Starts from a default Job and sets just the required fields, so the comparison also proves
  // that keys left out of the text get the values of a freshly made Job.
  Job expected;
  expected.id = "job-1";
  expected.source_id = "mail-1";
  expected.source_name = "工作邮箱";
  expected.kind = "mail_notice";
  expected.title = "新邮件";
  expected.text = "你有一封新邮件";
  expected.original_text = "Hello\n\t\"world\"";
  expected.event_ids = {"ev-1", "ev-2"};
  expected.status = "queued";
  expected.priority = "normal";
  expected.sensitivity = "normal";
  expected.created_at = -1;
  expected.updated_at = 2;
  expected.ready_at = 3;
  EXPECT_EQ(job, expected);
  EXPECT_EQ(job.to_text(), kMinimalText);
  // With the defaults spelled out, nulls included, the text must still read and come out
  // unchanged.
  expect_round_trip<Job>(kMinimalText);
}

// Other unset nullable keys are written as null; this one disappears from both the text and the
// value form.
TEST(Job, DeliveredAtIsTheOnlyKeyLeftOutAndStandsBeforeCaptionOnly) {
  Job job = minimal_job();
  EXPECT_EQ(job.to_text().find("delivered_at"), std::string::npos);
  EXPECT_EQ(value_text(job).find("delivered_at"), std::string::npos);
  job.delivered_at = 1700000000000;
  job.delivery_mode = "audio";
  const std::string text = job.to_text();
  EXPECT_NE(text.find(R"("delivery_mode":"audio","delivered_at":1700000000000,"caption_only":)"),
            std::string::npos);
  expect_round_trip<Job>(text);
  // The value form sorts by name, which moves the key to the other side of delivery_mode: the two
  // names first differ at e against y.
  EXPECT_NE(value_text(job).find(R"("delivered_at":1700000000000,"delivery_mode":"audio")"),
            std::string::npos);
}

// Fields get values away from their defaults, because one that was dropped in writing or reading
// would otherwise come back as the same default and go unnoticed.
TEST(Job, AFullJobRoundTripsByteForByte) {
  Job job = minimal_job();
  job.replay_of = "job-0";
  job.playback_run_id = "run-1";
  job.playback_history.successes = 2;
  // These are not in ascending order and must come back as they stand, not sorted.
  job.playback_history.completed_times = {9, 8};
  job.content.stage = "ready";
  job.content.translation_state = "completed";
  job.content.reading.state = "pending";
  job.speech.parts.push_back(SpeechPart{"欢迎回来", "p0", true});
  job.summary_retry.attempt_id = "attempt-1";
  job.summary_retry.mail_reload_id = "reload-1";
  job.mail_presentations.push_back(MailPresentation{"ev-1", "Title", "Sender", "Body"});
  job.output_language = "zh";
  job.summary_event_ids = {"ev-1"};
  job.summary_mode = "notice";
  job.delivery_mode = "audio";
  job.delivered_at = 5;
  job.caption_only = job.archived = job.deleted = job.handled = true;
  job.wait_reason = "等待回到电脑前";
  job.error = "timeout";
  job.merge_until = 9223372036854775807;
  // The smallest i64, reached by subtraction because 9223372036854775808 doesn't fit a signed
  // literal, and the minus is applied after the literal is formed.
  job.expires_at = -9223372036854775807 - 1;
  const std::string text = job.to_text();
  // Compares with the job in memory as well as with its text: a field that to_text left out would
  // still pass a plain round trip.
  EXPECT_EQ(read_text<Job>(text), job);
  expect_round_trip<Job>(text);
  auto value = json::parse(text);
  ASSERT_TRUE(value);
  EXPECT_EQ(Job::from_value(*value).value(), job);
  // Goes from record to value and back with no text in between, so this holds without the JSON
  // parser and writer.
  EXPECT_EQ(Job::from_value(job.to_value()).value(), job);
}

TEST(Job, ValueFormListsArchivedFirstAndWaitReasonLast) {
  const std::string text = value_text(minimal_job());
  // The 32 characters reach the end of the second key's name; the 19 from the back are the last
  // member and the closing brace.
  EXPECT_EQ(text.substr(0, 32), R"({"archived":false,"caption_only")");
  EXPECT_EQ(text.substr(text.size() - 19), R"("wait_reason":null})");
  // The names are in byte order, 33 of them; delivered_at has no place here because the minimal
  // job leaves it unset.
  constexpr std::array kOrder = {"archived",
                                 "caption_only",
                                 "content",
                                 "created_at",
                                 "deleted",
                                 "delivery_mode",
                                 "error",
                                 "event_ids",
                                 "expires_at",
                                 "handled",
                                 "id",
                                 "kind",
                                 "mail_presentations",
                                 "merge_until",
                                 "original_text",
                                 "output_language",
                                 "playback_history",
                                 "playback_run_id",
                                 "priority",
                                 "ready_at",
                                 "replay_of",
                                 "sensitivity",
                                 "source_id",
                                 "source_name",
                                 "speech",
                                 "status",
                                 "summary_event_ids",
                                 "summary_mode",
                                 "summary_retry",
                                 "text",
                                 "title",
                                 "updated_at",
                                 "wait_reason"};
  // Kept in a variable because the reference below points into it; a temporary would be gone
  // before the loop runs.
  const json::Value value = minimal_job().to_value();
  const json::Object& object = *value.as_object();
  // The sizes must match before the loop, which steps through kOrder once per entry and would run
  // past its end on a larger object.
  ASSERT_EQ(object.size(), kOrder.size());
  std::size_t i = 0;
  for (const auto& entry : object) EXPECT_EQ(entry.first, kOrder[i++]);
}

TEST(Job, ReadingFailures) {
  struct Case {
    // Owns its characters because some cases are put together at run time, and a view of such a
    // temporary would dangle.
    std::string text;
    std::string message;
  };
  // Missing keys are noticed when the object closes, so the column is that of the closing brace,
  // and the first one in field order is named. The empty array fails at length 15 because the
  // fifteen leading fields have defaults and id, the next one, has none. Mail presentations are
  // stricter than the job around them: an unknown key there is refused. Cutting 17 characters from
  // the minimal text removes handled with its comma and the brace, which is then put back, leaving
  // the text 16 characters shorter.
  const Case cases[] = {
      {"{}", "missing field `id` at line 1 column 2"},
      {R"({"id":"a","source_id":"s"})", "missing field `source_name` at line 1 column 26"},
      {std::string(R"({"handled":false,"id":"j"})"),
       "missing field `source_id` at line 1 column 26"},
      {std::string(kMinimalText).replace(kMinimalText.size() - 17, 17, "}"),
       "missing field `handled` at line 1 column " + std::to_string(kMinimalText.size() - 16)},
      {object_with(R"("playback_run_id":null)"),
       "invalid type: null, expected a string at line 1 column 23"},
      {object_with(R"("caption_only":null)"),
       "invalid type: null, expected a boolean at line 1 column 20"},
      {object_with(R"("merge_until":1e3)"),
       "invalid type: floating point `1000.0`, expected i64 at line 1 column 18"},
      {object_with(R"("output_language":"zh","output_language":"zh")"),
       "duplicate field `output_language` at line 1 column 41"},
      {object_with(R"("mail_presentations":[{"title":"t","sender":"s","summary":"x"}])"),
       "unknown field `summary`, expected one of `event_id`, `title`, `sender`, `body` at line 1 "
       "column 58"},
      {object_with(R"("mail_presentations":[{"title":"t"}])"),
       "missing field `sender` at line 1 column 36"},
      {object_with(R"("content":{"chunk_bytes":null})"),
       "invalid type: null, expected u64 at line 1 column 30"},
      {object_with(R"("summary_retry":{"attempts":4294967296})"),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 39"},
      {"[]", "invalid length 15, expected struct Job with 34 elements at line 1 column 2"},
      {"\"job\"", "invalid type: string \"job\", expected struct Job at line 1 column 5"},
      {object_with("") + " {}",
       "trailing characters at line 1 column " + std::to_string(object_with("").size() + 2)},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_failure<Job>(c.text), c.message) << c.text;
  // The wrong type is reported although required keys are missing too, and without a position
  // because it comes from a parsed value.
  EXPECT_EQ(value_failure<Job>(R"({"created_at":1.5})"),
            "invalid type: floating point `1.5`, expected i64");
  // A parsed value keeps the last of two equal keys: no duplicate failure.
  EXPECT_EQ(read_value<Job>(object_with(R"("title":"x","title":"y")")).title, "新邮件");
}

TEST(Job, NullableKeysAndNestedDefaults) {
  // A null delivered_at reads as unset, though writing would leave the key out. The content and
  // speech keys show that a nested record can be given as an empty object or as an empty array,
  // with defaults either way.
  const Job job = read_text<Job>(
      object_with(R"("expires_at":null,"wait_reason":null,"replay_of":null,"delivered_at":null,)"
                  R"("mail_presentations":[{"title":"t","sender":"s"}],"content":{},"speech":[])"));
  EXPECT_EQ(job.expires_at, std::nullopt);
  EXPECT_EQ(job.delivered_at, std::nullopt);
  ASSERT_EQ(job.mail_presentations.size(), 1u);
  // An entry may leave out event_id and body, which become empty strings.
  EXPECT_EQ(job.mail_presentations[0], (MailPresentation{"", "t", "s", ""}));
  std::string negative = object_with("");
  // Edited in place because passing created_at as an extra member would repeat the key and fail.
  // The count of 15 is the length of the text searched for, so both must change together if the
  // required keys get another value.
  negative.replace(negative.find(R"("created_at":-1)"), 15, R"("created_at":-5)");
  EXPECT_EQ(read_text<Job>(negative).created_at, -5);
}

TEST(Job, UnknownKeysOfNewerVersionsAreReadOverAndLost) {
  // The key future stands here twice and with different types, yet this is no duplicate failure:
  // repeats are refused for known keys. The unknown key inside summary_retry is skipped in the
  // same way.
  const Job job = read_text<Job>(object_with(
      R"("future":{"deep":[1,2,{"x":"\u4e2d"}]},"future":true,"summary_retry":{"newer":1})"));
  EXPECT_EQ(job.to_text(), kMinimalText);
}

TEST(Job, PositionalFormNeedsAllThirtyFourValues) {
  // The array is built from the values of the minimal text, so a successful read can be compared
  // with the minimal job.
  auto value = json::parse(kMinimalText);
  ASSERT_TRUE(value);
  // The values of the text form in declaration order, but for `handled`.
  std::string array = "[";
  bool first = true;
  // The order must be that of the fields, since a value's place decides which field it fills. Each
  // name has to be a key of the minimal text, because the lookup in the loop is dereferenced
  // directly.
  const std::string_view names[] = {"replay_of",
                                    "playback_run_id",
                                    "playback_history",
                                    "content",
                                    "speech",
                                    "summary_retry",
                                    "mail_presentations",
                                    "output_language",
                                    "summary_event_ids",
                                    "summary_mode",
                                    "delivery_mode",
                                    "caption_only",
                                    "archived",
                                    "deleted",
                                    "id",
                                    "source_id",
                                    "source_name",
                                    "kind",
                                    "title",
                                    "text",
                                    "original_text",
                                    "event_ids",
                                    "status",
                                    "wait_reason",
                                    "error",
                                    "priority",
                                    "sensitivity",
                                    "created_at",
                                    "updated_at",
                                    "ready_at",
                                    "merge_until",
                                    "expires_at"};
  for (std::string_view name : names) {
    if (!first) array += ",";
    first = false;
    // The text form leaves this key out, but it still has a place in the array. Without the null,
    // caption_only and the values after it would each land one field too early.
    if (name == "caption_only") array += "null,";  // delivered_at
    array += json::write_compact(*value->find(name));
  }
  // The 32 names and the added null make 33 values. The last field, handled, has no default, so
  // the read fails at the closing bracket.
  EXPECT_EQ(text_failure<Job>(array + "]"),
            "invalid length 33, expected struct Job with 34 elements at line 1 column " +
                std::to_string(array.size() + 1));
  EXPECT_EQ(read_text<Job>(array + ",false]"), minimal_job());
  // A value beyond the 34th is refused as well, and the message counts all 35.
  EXPECT_EQ(value_failure<Job>(array + ",false,1]"),
            "invalid length 35, expected fewer elements in array");
}

TEST(Job, ArraysOfJobsBecomeArraysOfValues) {
  Job second = minimal_job();
  second.id = "job-2";
  const std::array jobs = {minimal_job(), second};
  // The overload for a run of jobs gives one array element per job, in the same order, so the
  // second id is found at index 1.
  const json::Value value = to_value(jobs);
  ASSERT_TRUE(value.is_array());
  ASSERT_EQ(value.as_array()->size(), 2u);
  EXPECT_EQ(*value.as_array()->at(1).find("id"), json::Value("job-2"));
  // No jobs give an empty array, not null.
  EXPECT_EQ(json::write_compact(to_value(std::span<const Job>())), "[]");
}

}  // namespace
}  // namespace tovu::domain::model::jobs
