/*
 * Checks how an installation receipt is read from JSON text, judged complete and written back.
 * Tests typically take one of two field lists, change a field with small helpers, render the list
 * as a JSON object or array and pass that text to Receipt::decode. The result is then compared,
 * encoded again, or reduced by outcome to "ok" or an error message. The last test goes around
 * decode and gives the field table to the shared record reader, since decode answers bad text with
 * one fixed message.
 */
#include "storage/recovery/receipt.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/write.h"
#include "domain/record/record.h"
#include "support/record_text.h"

namespace {

using tovu::storage::recovery::Receipt;
using tovu::testing::array_text;
using tovu::testing::Fields;
using tovu::testing::object_text;
using tovu::testing::outcome;
using tovu::testing::repeated;
using tovu::testing::with;
using tovu::testing::without;

// Values are raw JSON, so a string carries its own quotes. The order matters as well: the array
// form is read by position, and the columns expected in ReaderMessages are counted from this exact
// text.
const Fields kRequired = {
    {"schema", "1"},
    {"phase", "\"ready\""},
    {"database_id", "\"0b6e3c1a-5d2f-4e8b-9a7c-1f2e3d4c5b6a\""},
    {"backup", "\"/home/ana/.tovu/backups/tovu-1700000000000.sqlite\""},
    {"prepared_at", "1700000000000"},
    {"contract", "1"},
};

// The optional keys come last, in the order in which the reader lists them. Short values such as
// "aa" decode, so a digest's length is not checked at this level.
const Fields kFull = {
    {"schema", "1"},
    {"phase", "\"ready\""},
    {"database_id", "\"0b6e3c1a-5d2f-4e8b-9a7c-1f2e3d4c5b6a\""},
    {"backup", "\"/home/ana/.tovu/backups/tovu-1700000000000.sqlite\""},
    {"prepared_at", "1700000000000"},
    {"contract", "1"},
    {"legacy_data_dir", "\"/home/ana/Library/Application Support/com.vantorq.tovu.release\""},
    {"legacy_executable", "\"/opt/old/tovu\""},
    {"legacy_executable_sha256", "\"aa\""},
    {"legacy_source_sha256", "\"bb\""},
    {"legacy_credentials_dir", "\"/home/ana/old-credentials\""},
};

const std::string kInvalid = "Invalid installation receipt";

// An optional key without a value is left out of the text. The closing brace is the last
// character, which the "unknown key" case in the recovery tests relies on when it cuts off one
// character to append a key.
TEST(Receipt, WritesIndentedTextWithoutAbsentKeysOrFinalNewline) {
  auto receipt = Receipt::decode(object_text(with(kRequired, "legacy_data_dir",
                                                  "\"/home/ana/Library/Application Support/"
                                                  "com.vantorq.tovu.release\"")));
  ASSERT_TRUE(receipt) << receipt.error().message;
  EXPECT_EQ(receipt->backup, "/home/ana/.tovu/backups/tovu-1700000000000.sqlite");
  // A missing key gives an empty optional, which differs from a present but empty value.
  EXPECT_FALSE(receipt->legacy_executable);
  auto text = receipt->encode();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\n"
            "  \"schema\": 1,\n"
            "  \"phase\": \"ready\",\n"
            "  \"database_id\": \"0b6e3c1a-5d2f-4e8b-9a7c-1f2e3d4c5b6a\",\n"
            "  \"backup\": \"/home/ana/.tovu/backups/tovu-1700000000000.sqlite\",\n"
            "  \"prepared_at\": 1700000000000,\n"
            "  \"contract\": 1,\n"
            "  \"legacy_data_dir\": \"/home/ana/Library/Application Support/"
            "com.vantorq.tovu.release\"\n"
            "}");
  auto again = Receipt::decode(*text);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *receipt);
}

TEST(Receipt, AllElevenKeysRoundTrip) {
  auto receipt = Receipt::decode(object_text(kFull));
  ASSERT_TRUE(receipt) << receipt.error().message;
  EXPECT_EQ(receipt->legacy_source_sha256, "bb");
  auto text = receipt->encode();
  ASSERT_TRUE(text);
  auto again = Receipt::decode(*text);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *receipt);
  // The JSON value comes out sorted by key, starting with backup, while encode keeps the order
  // schema, phase, database_id. Code that needs the file's layout therefore has to use encode.
  auto value = receipt->to_json_value();
  ASSERT_TRUE(value);
  EXPECT_EQ(tovu::json::write_compact(*value),
            "{\"backup\":\"/home/ana/.tovu/backups/tovu-1700000000000.sqlite\",\"contract\":1,"
            "\"database_id\":\"0b6e3c1a-5d2f-4e8b-9a7c-1f2e3d4c5b6a\","
            "\"legacy_credentials_dir\":\"/home/ana/old-credentials\","
            "\"legacy_data_dir\":\"/home/ana/Library/Application Support/"
            "com.vantorq.tovu.release\","
            "\"legacy_executable\":\"/opt/old/tovu\",\"legacy_executable_sha256\":\"aa\","
            "\"legacy_source_sha256\":\"bb\",\"phase\":\"ready\","
            "\"prepared_at\":1700000000000,\"schema\":1}");
}

TEST(Receipt, DecodingTable) {
  struct Case {
    const char* what;
    std::string text;
    std::string outcome;
  };
  // The array form has no key names, so it needs a value in all eleven places, with null standing
  // for an absent option. This list serves both forms.
  Fields nulls = kRequired;
  for (const char* key : {"legacy_data_dir", "legacy_executable", "legacy_executable_sha256",
                          "legacy_source_sha256", "legacy_credentials_dir"}) {
    nulls.emplace_back(key, "null");
  }
  // Dropping the last null leaves ten values, which shows that even a trailing optional place
  // cannot be omitted from the array form.
  Fields ten = nulls;
  ten.pop_back();
  // Decoding checks shape and number range, not meaning. The free text "Ready", an empty identity
  // and a time of -1 are accepted, while schema 4294967296 is refused because it is one more than
  // an unsigned 32-bit number can hold. Whitespace may follow the value, but a second value may
  // not.
  const Case cases[] = {
      {"required keys only", object_text(kRequired), "ok"},
      {"optional keys null", object_text(nulls), "ok"},
      {"positional, eleven values", array_text(nulls), "ok"},
      {"positional, ten values", array_text(ten), kInvalid},
      {"positional, six values", array_text(kRequired), kInvalid},
      {"positional, twelve values", array_text(with(nulls, "extra", "null")), kInvalid},
      {"preparing with empty identity",
       object_text(with(with(kRequired, "phase", "\"preparing\""), "database_id", "\"\"")), "ok"},
      {"negative prepared_at", object_text(with(kRequired, "prepared_at", "-1")), "ok"},
      {"prepared_at 1.5", object_text(with(kRequired, "prepared_at", "1.5")), kInvalid},
      {"prepared_at as text", object_text(with(kRequired, "prepared_at", "\"1\"")), kInvalid},
      {"schema above u32", object_text(with(kRequired, "schema", "4294967296")), kInvalid},
      {"contract -1", object_text(with(kRequired, "contract", "-1")), kInvalid},
      {"phase free text", object_text(with(kRequired, "phase", "\"Ready\"")), "ok"},
      {"extra key", object_text(with(kRequired, "note", "1")), kInvalid},
      {"repeated key", object_text(repeated(kRequired, "phase")), kInvalid},
      {"repeated optional key", object_text(repeated(kFull, "legacy_data_dir")), kInvalid},
      {"missing backup", object_text(without(kRequired, "backup")), kInvalid},
      {"null backup", object_text(with(kRequired, "backup", "null")), kInvalid},
      {"optional of wrong type", object_text(with(kRequired, "legacy_data_dir", "1")), kInvalid},
      {"trailing whitespace", object_text(kRequired) + "\n\n", "ok"},
      {"trailing value", object_text(kRequired) + "{}", kInvalid},
      {"empty", "", kInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(Receipt::decode(c.text)), c.outcome) << c.what;
  }
}

TEST(Receipt, AbsentAndNullOptionalKeysReadAndWriteAlike) {
  auto absent = Receipt::decode(object_text(kRequired));
  auto null = Receipt::decode(object_text(with(kRequired, "legacy_data_dir", "null")));
  ASSERT_TRUE(absent && null);
  EXPECT_EQ(*absent, *null);
  EXPECT_EQ(absent->encode(), null->encode());
  // Searching for the common prefix covers all five optional keys at once; none of the required
  // values contains it.
  EXPECT_EQ(absent->encode()->find("legacy"), std::string::npos);
}

// Completeness is a separate question from decoding: all these receipts decode, yet a phase
// differing by one capital or one blank, or another schema or contract number, makes the receipt
// incomplete.
TEST(Receipt, CompleteOnlyWhenReadyWithContractOne) {
  struct Case {
    const char* what;
    Fields fields;
    bool complete;
  };
  const Case cases[] = {
      {"ready", kRequired, true},
      {"preparing", with(kRequired, "phase", "\"preparing\""), false},
      {"Ready", with(kRequired, "phase", "\"Ready\""), false},
      {"ready with a blank", with(kRequired, "phase", "\"ready \""), false},
      {"schema 2", with(kRequired, "schema", "2"), false},
      {"contract 0", with(kRequired, "contract", "0"), false},
  };
  for (const Case& c : cases) {
    auto receipt = Receipt::decode(object_text(c.fields));
    ASSERT_TRUE(receipt) << c.what;
    EXPECT_EQ(receipt->complete(), c.complete) << c.what;
  }
}

TEST(Receipt, PathsThatAreNotUtf8CannotBeEncoded) {
  auto receipt = Receipt::decode(object_text(kRequired));
  ASSERT_TRUE(receipt);
  // The path is set on the decoded receipt because the bytes ff and fe cannot occur in UTF-8. Both
  // writers must report an error here, as JSON text could not carry the path unchanged.
  receipt->legacy_data_dir = std::filesystem::path("/home/ana/\xff\xfe");
  EXPECT_EQ(outcome(receipt->encode()), "Cannot encode installation receipt");
  EXPECT_EQ(outcome(receipt->to_json_value()), "Cannot encode installation receipt");
  // Non-ASCII names are fine as long as their bytes are valid UTF-8.
  receipt->legacy_data_dir = std::filesystem::path("/home/ana/数据");
  EXPECT_EQ(outcome(receipt->encode()), "ok");
}

TEST(Receipt, ReaderMessages) {
  using tovu::storage::recovery::receipt_table;
  struct Case {
    std::string text;
    std::string message;
  };
  // Columns count from 1 and point at the last character read. In the first text the closing quote
  // of "note" is character 189; in the second, the closing bracket is character 118. Changing the
  // length of a value in kRequired shifts both numbers.
  const Case cases[] = {
      {object_text(with(kRequired, "note", "1")),
       "unknown field `note`, expected one of `schema`, `phase`, `database_id`, `backup`, "
       "`prepared_at`, `contract`, `legacy_data_dir`, `legacy_executable`, "
       "`legacy_executable_sha256`, `legacy_source_sha256`, `legacy_credentials_dir` "
       "at line 1 column 189"},
      {array_text(kRequired),
       "invalid length 6, expected struct Receipt with 11 elements at line 1 column 118"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(tovu::domain::record::from_text(c.text, receipt_table())), c.message);
  }
}

}  // namespace
