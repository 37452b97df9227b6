/*
 * Checks the steps around an MCP tool call: whether permissions allow it, which request key a
 * write gets, how a due time is read, and how the answer is wrapped for the agent. Most tests are
 * tables of JSON texts turned into values by `parsed`, with an empty string or 0 marking a
 * refusal. The expected service results are built with `tool_text_result`, whose own output is
 * first compared with literal JSON, so a fault there can show up in both result tests.
 */
#include "mcp/results.h"

#include <gtest/gtest.h>

#include "base/digest.h"
#include "base/json/write.h"
#include "base/uuid.h"
#include "mcp/json_text.h"

namespace tovu::mcp {
namespace {

TEST(McpGate, EachToolNeedsItsOwnFamilyAsTheBooleanTrue) {
  struct Case {
    std::string_view name;
    std::string_view permissions;
    bool allowed;
  };
  // Each family opens only its own tools, and only through the boolean true. Names are compared
  // exactly: upper case, an empty name and the name of a family are refused even when the
  // permissions are granted.
  const Case cases[] = {
      {"tovu_speak", "null", true},
      {"tovu_speak", R"({"reminders":false})", true},
      {"tovu_list_reminders", R"({"reminders":true})", true},
      {"tovu_create_reminder", R"({"reminders":true})", true},
      {"tovu_reminder_action", R"({"reminders":true})", true},
      {"tovu_list_reminders", R"({"reminders":"true"})", false},
      {"tovu_list_reminders", R"({"reminders":1})", false},
      {"tovu_list_reminders", "null", false},
      {"tovu_list_reminders", R"({"presence":true,"playback":true})", false},
      {"tovu_presence_status", R"({"presence":true})", true},
      {"tovu_presence_status", R"({"reminders":true,"playback":true})", false},
      {"tovu_playback_control", R"({"playback":true})", true},
      {"tovu_playback_control", R"({"presence":true})", false},
      {"", R"({"reminders":true,"presence":true,"playback":true})", false},
      {"TOVU_SPEAK", R"({"reminders":true,"presence":true,"playback":true})", false},
      {"reminders", R"({"reminders":true})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(allowed(c.name, parsed(c.permissions)), c.allowed) << c.name << " " << c.permissions;
  }
}

TEST(McpRequestKey, TheAgentsKeyIsTrimmedCheckedAndHashedPast80Bytes) {
  // Eighty characters but 160 bytes, which separates the limit on characters from the limit on
  // bytes.
  const std::string two_byte_80 = [] {
    std::string text;
    for (int i = 0; i < 80; ++i) text += "é";
    return text;
  }();
  struct Case {
    json::Value arguments;
    std::string key;  // empty: refused
  };
  // The length is checked before trimming: a space and 80 letters make 81 characters and are
  // refused, although the trimmed key would fit. Control characters are also looked for in the
  // untrimmed text, so "abc\n" fails where "  abc  " passes. A key of up to 80 characters that
  // takes more than 80 bytes is replaced by its SHA-256 under a prefix of its own.
  const Case cases[] = {
      {parsed(R"({"idempotency_key":"abc"})"), "mcp:tovu_speak:abc"},
      {parsed(R"({"idempotency_key":"  abc  "})"), "mcp:tovu_speak:abc"},
      {parsed(R"({"idempotency_key":"\u3000abc"})"), "mcp:tovu_speak:abc"},
      {json::Value(json::Object{{"idempotency_key", std::string(80, 'k')}}), "mcp:tovu_speak:" + std::string(80, 'k')},
      {json::Value(json::Object{{"idempotency_key", std::string(81, 'k')}}), ""},
      {json::Value(json::Object{{"idempotency_key", " " + std::string(80, 'k')}}), ""},
      {json::Value(json::Object{{"idempotency_key", two_byte_80}}),
       "mcp-sha256:tovu_speak:" + digest::sha256_hex(two_byte_80)},
      {parsed(R"({"idempotency_key":"abc\n"})"), ""},
      {parsed(R"({"idempotency_key":"a\tb"})"), ""},
      {parsed(R"({"idempotency_key":"a\u0085b"})"), ""},
      {parsed(R"({"idempotency_key":"   "})"), ""},
      {parsed(R"({"idempotency_key":""})"), ""},
      {parsed(R"({"idempotency_key":7})"), ""},
      {parsed(R"({"idempotency_key":null})"), ""},
  };
  for (const Case& c : cases) {
    auto key = write_request_key("tovu_speak", c.arguments);
    const std::string trace = json::write_compact(c.arguments);
    if (c.key.empty()) {
      ASSERT_FALSE(key) << trace;
      // Each refusal gives the same message, whatever the reason.
      EXPECT_EQ(key.error().message, kBadIdempotencyKey);
    } else {
      ASSERT_TRUE(key) << trace;
      EXPECT_EQ(*key, c.key);
    }
  }
  // The tool name is part of the key, so the same agent key used with two tools does not make the
  // two requests collide.
  EXPECT_EQ(*write_request_key("tovu_reminder_action", parsed(R"({"idempotency_key":"abc"})")),
            "mcp:tovu_reminder_action:abc");
}

TEST(McpRequestKey, WithoutTheAgentsKeyEveryCallGetsAFreshUuid) {
  // Arguments that are not an object, such as "[]", count as having no key; they are not refused.
  for (std::string_view arguments : {"{}", "[]", R"({"text":"hi"})"}) {
    auto first = write_request_key("tovu_speak", parsed(arguments));
    auto second = write_request_key("tovu_speak", parsed(arguments));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    ASSERT_TRUE(first->starts_with("mcp:tovu_speak:")) << *first;
    // "mcp:" is 4 characters, "tovu_speak" 10 and the second colon 1, so the UUID starts at
    // position 15.
    auto id = uuid::parse_hyphenated(first->substr(15));
    ASSERT_TRUE(id) << *first;
    EXPECT_EQ(id->version(), 4);
    EXPECT_TRUE(id->is_rfc4122_variant());
    // Printing the parsed UUID again must give the same text, which rules out another spelling of
    // the same value.
    EXPECT_EQ(uuid::hyphenated(*id), first->substr(15));
  }
}

TEST(McpToolResult, TheValueIsThePrettyTextAndTheFlagIsKept) {
  // The value travels as text, indented by two spaces, inside a single content item. The quotes
  // and line breaks are escaped because that text is itself a JSON string.
  EXPECT_EQ(tool_text_result(parsed(R"({"a":1})"), true),
            parsed(R"({"content":[{"type":"text","text":"{\n  \"a\": 1\n}"}],"isError":true})"));
  EXPECT_EQ(tool_text_result(json::Value::array(), false),
            parsed(R"({"content":[{"type":"text","text":"[]"}],"isError":false})"));
}

TEST(McpToolResult, AnOperationThatDidNotSucceedIsAnError) {
  struct Case {
    std::string_view answer;
    bool is_error;
    std::string_view error;  // the `error` member added, if any
  };
  // Only the state "succeeded" passes once an `operation` member is present. A missing, unknown or
  // non-text state counts as unconfirmed, and so does an `operation` of null. Answers without that
  // member are passed on unchanged, arrays and null included.
  const Case cases[] = {
      {R"({"operation":{"state":"succeeded"},"ok":true})", false, ""},
      {R"({"operation":{"state":"cancelled"}})", true, "The original operation was cancelled."},
      {R"({"operation":{"state":"failed"},"error":"theirs"})", true, "The original operation failed."},
      {R"({"operation":{"state":"running"}})", true,
       "Completion is unconfirmed. Check the original operation before retrying."},
      {R"({"operation":{"state":"outcome_unknown"}})", true,
       "Completion is unconfirmed. Check the original operation before retrying."},
      {R"({"operation":{}})", true, "Completion is unconfirmed. Check the original operation before retrying."},
      {R"({"operation":{"state":1}})", true,
       "Completion is unconfirmed. Check the original operation before retrying."},
      {R"({"operation":null})", true, "Completion is unconfirmed. Check the original operation before retrying."},
      {R"({"queued":true})", false, ""},
      {R"([1,2])", false, ""},
      {R"(null)", false, ""},
  };
  for (const Case& c : cases) {
    json::Value expected = parsed(c.answer);
    // Assigning replaces an `error` already present, so "theirs" in the failed row gives way to
    // the fixed sentence.
    if (!c.error.empty()) expected["error"] = c.error;
    EXPECT_EQ(service_tool_result(parsed(c.answer)), tool_text_result(expected, c.is_error)) << c.answer;
  }
}

TEST(McpDueTime, IntegersTextsAndDateTimesAreMilliseconds) {
  struct Case {
    std::string_view value;
    std::int64_t ms;  // 0: refused
  };
  // Zero can stand for a refusal because only positive times are accepted. The largest 64-bit
  // value passes and one more is refused. Numbers written with a fraction or an exponent are
  // refused even when whole, such as 2.0 and 1e3. 15:30 at +08:00 is 07:30 UTC, hence the same
  // milliseconds in both rows, and a time without an offset is refused. The fraction .1239 is cut
  // to 123 ms, not rounded to 124.
  const Case cases[] = {
      {"1764000000000", 1764000000000},
      {R"("1764000000000")", 1764000000000},
      {R"("  1764000000000 ")", 1764000000000},
      {R"("+42")", 42},
      {"1", 1},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", 0},
      {R"("9223372036854775808")", 0},
      {"0", 0},
      {R"("0")", 0},
      {"-5", 0},
      {R"("-5")", 0},
      {"1.5", 0},
      {"1e3", 0},
      {"2.0", 0},
      {R"("2026-12-03T15:30:00+08:00")", 1796283000000},
      {R"(" 2026-12-03T07:30:00Z ")", 1796283000000},
      {R"("2026-12-03T07:30:00.1239Z")", 1796283000123},
      {R"("2026-12-03T07:30:00")", 0},
      {R"("tomorrow")", 0},
      {R"("")", 0},
      {"null", 0},
      {"true", 0},
      {"[1]", 0},
      {R"({"at":1})", 0},
  };
  for (const Case& c : cases) {
    auto ms = parse_due_ms(parsed(c.value));
    if (c.ms == 0) {
      EXPECT_FALSE(ms) << c.value;
    } else {
      ASSERT_TRUE(ms) << c.value;
      EXPECT_EQ(*ms, c.ms) << c.value;
    }
  }
}

}  // namespace
}  // namespace tovu::mcp
