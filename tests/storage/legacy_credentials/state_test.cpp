/*
 * Pins down the text form of the migration record: what State::decode accepts, what State::encode
 * writes, and that the two round-trip. Decoding failures surface as one fixed message, while the
 * reader underneath, called directly through from_text with state_table, gives the exact cause and
 * column. The outcome helper turns a result into "ok" or its error message, so the tables can
 * compare plain strings.
 */
#include "storage/legacy_credentials/state.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/record/record.h"
#include "support/record_text.h"

namespace {

using tovu::storage::legacy_credentials::State;
using tovu::testing::outcome;

const std::string kInvalid = "旧凭据迁移记录无效；未覆盖";

// The input lists summary first and leaves out both hook flags. The output sorts the map keys by
// byte, so identity:owner precedes mail:a, but the top-level keys keep a fixed order that is not
// alphabetical, and the absent flags appear as false. There is no newline after the last brace.
TEST(LegacyCredentialsState, WritesIndentedTextWithMapsInByteOrder) {
  auto state = State::decode(
      "{\"attempted\":true,\"items\":{\"summary\":\"migrated\",\"identity:owner\":\"missing\","
      "\"mail:b\":\"pending\",\"mail:a\":\"file_present\"},"
      "\"targets\":{\"mail:b\":\"TOVU_MAIL_B\",\"mail:a\":\"TOVU_MAIL_A\"}}");
  ASSERT_TRUE(state) << state.error().message;
  auto text = state->encode();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\n"
            "  \"attempted\": true,\n"
            "  \"items\": {\n"
            "    \"identity:owner\": \"missing\",\n"
            "    \"mail:a\": \"file_present\",\n"
            "    \"mail:b\": \"pending\",\n"
            "    \"summary\": \"migrated\"\n"
            "  },\n"
            "  \"targets\": {\n"
            "    \"mail:a\": \"TOVU_MAIL_A\",\n"
            "    \"mail:b\": \"TOVU_MAIL_B\"\n"
            "  },\n"
            "  \"hook_attempted\": false,\n"
            "  \"hook_error\": false\n"
            "}");
  auto again = State::decode(*text);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *state);
}

TEST(LegacyCredentialsState, DefaultStateIsWrittenWithEveryKey) {
  EXPECT_EQ(State{}.encode(),
            "{\n"
            "  \"attempted\": false,\n"
            "  \"items\": {},\n"
            "  \"targets\": {},\n"
            "  \"hook_attempted\": false,\n"
            "  \"hook_error\": false\n"
            "}");
}

// A record may be an object or a positional list of up to five values, in the order encode writes
// the keys. Repeating an unknown key is harmless, while repeating a known one is refused even when
// both values agree.
TEST(LegacyCredentialsState, DecodingTable) {
  struct Case {
    const char* what;
    std::string text;
    std::string outcome;
  };
  const Case cases[] = {
      {"empty object", "{}", "ok"},
      {"unknown keys skipped", "{\"version\":2,\"extra\":{\"a\":[1]},\"extra\":null}", "ok"},
      {"positional, all five", "[true,{},{},true,false]", "ok"},
      {"positional, trailing left off", "[true]", "ok"},
      {"positional, empty", "[]", "ok"},
      {"positional, six values", "[true,{},{},true,false,1]", kInvalid},
      {"repeated key", "{\"attempted\":true,\"attempted\":true}", kInvalid},
      {"null flag", "{\"hook_error\":null}", kInvalid},
      {"null map", "{\"items\":null}", kInvalid},
      {"number in items", "{\"items\":{\"summary\":1}}", kInvalid},
      {"items as a list", "{\"items\":[]}", kInvalid},
      {"flag as 1", "{\"attempted\":1}", kInvalid},
      {"zero-length file", "", kInvalid},
      {"only whitespace", " \n", kInvalid},
      {"trailing value", "{} []", kInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(State::decode(c.text)), c.outcome) << c.what;
  }
}

// Unknown keys are dropped at decoding, so a decode and encode round trip loses them.
TEST(LegacyCredentialsState, AbsentKeysTakeDefaults) {
  auto state = State::decode("{\"attempted\":true,\"note\":\"dropped\"}");
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->attempted);
  EXPECT_TRUE(state->items.empty());
  EXPECT_TRUE(state->targets.empty());
  EXPECT_FALSE(state->hook_attempted);
  EXPECT_FALSE(state->hook_error);
  EXPECT_EQ(state->encode()->find("note"), std::string::npos);
}

// Inside items a repeated key is not an error, unlike at the top level: "attempting" is replaced
// by "failed" and one entry remains.
TEST(LegacyCredentialsState, RepeatedKeyInsideAMapKeepsTheLast) {
  auto state = State::decode("{\"items\":{\"summary\":\"attempting\",\"summary\":\"failed\"}}");
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ(state->items.at("summary"), "failed");
  EXPECT_EQ(state->items.size(), 1u);
}

TEST(LegacyCredentialsState, TextsThatAreNotUtf8CannotBeEncoded) {
  State state;
  // The byte 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte, so the key is
  // not valid text.
  state.items["mail:\xc3"] = "pending";
  EXPECT_EQ(outcome(state.encode()), "无法编码迁移记录");
}

TEST(LegacyCredentialsState, MailItemKeys) {
  EXPECT_EQ(tovu::storage::legacy_credentials::mail_item("src-1"), "mail:src-1");
}

TEST(LegacyCredentialsState, ReaderMessages) {
  using tovu::storage::legacy_credentials::state_table;
  struct Case {
    std::string text;
    std::string message;
  };
  // Columns count from 1 and point at the last character read. In the first case the digit 1 is
  // character 21; in the third, the closing quote of the second "targets" is character 23.
  const Case cases[] = {
      {"{\"items\":{\"summary\":1}}",
       "invalid type: integer `1`, expected a string at line 1 column 21"},
      {"{\"hook_error\":null}", "invalid type: null, expected a boolean at line 1 column 18"},
      {"{\"targets\":{},\"targets\":{}}", "duplicate field `targets` at line 1 column 23"},
      {"[true,{},{},true,false,1]", "trailing characters at line 1 column 24"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(tovu::domain::record::from_text(c.text, state_table())), c.message);
  }
}

}  // namespace
