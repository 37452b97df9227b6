/*
 * Checks the small JSON record that holds a replay fence's schema, database identity and revision.
 * Records are encoded and decoded, with outcome reducing a result to "ok" or its message; the last
 * test calls the shared reader with the record's field table to see the detailed errors that
 * decode replaces with one text.
 */
#include "storage/replay_fence/fence_record.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/record/record.h"
#include "support/record_text.h"

namespace {

using tovu::storage::replay_fence::FenceRecord;
using tovu::testing::outcome;

const std::string kInvalid = "Recovery required: invalid replay fence";

TEST(FenceRecord, WritesCompactTextWithoutFinalNewline) {
  FenceRecord fence{1, "0b6e3c1a-5d2f-4e8b-9a7c-1f2e3d4c5b6a", 42};
  const std::string text =
      "{\"schema\":1,\"database_id\":\"0b6e3c1a-5d2f-4e8b-9a7c-1f2e3d4c5b6a\",\"revision\":42}";
  EXPECT_EQ(fence.encode(), text);
  auto read = FenceRecord::decode(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, fence);
  // A lone ff byte is not valid UTF-8, so encoding must fail instead of writing broken JSON.
  fence.database_id = "\xff";
  EXPECT_EQ(outcome(fence.encode()), "Replay checkpoint encoding failed");
}

TEST(FenceRecord, DecodingTable) {
  struct Case {
    const char* what;
    std::string text;
    std::string outcome;
  };
  // The revision covers the full unsigned 64-bit range: 18446744073709551615 is accepted and the
  // next number is refused. Decoding leaves schema 2 and an empty identity alone; comparing them
  // with the database is the fence's task when it starts. All three fields are required, and null
  // does not count as a value.
  const Case cases[] = {
      {"largest revision", "{\"schema\":1,\"database_id\":\"d\",\"revision\":18446744073709551615}",
       "ok"},
      {"keys in another order", "{\"revision\":0,\"schema\":2,\"database_id\":\"\"}", "ok"},
      {"indented", "{\n  \"schema\": 1,\n  \"database_id\": \"d\",\n  \"revision\": 3\n}\n", "ok"},
      {"positional", "[1,\"d\",3]", "ok"},
      {"positional, two values", "[1,\"d\"]", kInvalid},
      {"positional, four values", "[1,\"d\",3,4]", kInvalid},
      {"revision -1", "{\"schema\":1,\"database_id\":\"d\",\"revision\":-1}", kInvalid},
      {"revision 1.5", "{\"schema\":1,\"database_id\":\"d\",\"revision\":1.5}", kInvalid},
      {"revision above u64",
       "{\"schema\":1,\"database_id\":\"d\",\"revision\":18446744073709551616}", kInvalid},
      {"revision as text", "{\"schema\":1,\"database_id\":\"d\",\"revision\":\"3\"}", kInvalid},
      {"schema above u32", "{\"schema\":4294967296,\"database_id\":\"d\",\"revision\":3}",
       kInvalid},
      {"database_id null", "{\"schema\":1,\"database_id\":null,\"revision\":3}", kInvalid},
      {"missing revision", "{\"schema\":1,\"database_id\":\"d\"}", kInvalid},
      {"extra key", "{\"schema\":1,\"database_id\":\"d\",\"revision\":3,\"at\":0}", kInvalid},
      {"repeated key", "{\"schema\":1,\"database_id\":\"d\",\"revision\":3,\"revision\":3}",
       kInvalid},
      {"trailing value", "{\"schema\":1,\"database_id\":\"d\",\"revision\":3}0", kInvalid},
      {"empty", "", kInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(FenceRecord::decode(c.text)), c.outcome) << c.what;
  }
}

TEST(FenceRecord, ReaderMessages) {
  using tovu::storage::replay_fence::fence_record_table;
  struct Case {
    std::string text;
    std::string message;
  };
  // Columns count from 1. The closing quote of "at" is character 16, and the 1 of -1 is character
  // 43. The array with four values fails at the 4, character 10, as trailing text, while the short
  // one fails at its closing bracket, character 7.
  const Case cases[] = {
      {"{\"schema\":1,\"at\":0}",
       "unknown field `at`, expected one of `schema`, `database_id`, `revision` at line 1 "
       "column 16"},
      {"[1,\"d\"]",
       "invalid length 2, expected struct FenceRecord with 3 elements at line 1 column 7"},
      {"[1,\"d\",3,4]", "trailing characters at line 1 column 10"},
      {"{\"schema\":1,\"database_id\":\"d\",\"revision\":-1}",
       "invalid value: integer `-1`, expected u64 at line 1 column 43"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(tovu::domain::record::from_text(c.text, fence_record_table())), c.message);
  }
}

}  // namespace
