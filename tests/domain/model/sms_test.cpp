/*
 * Fixes the stored text of the watermark and count records, the errors for malformed text, and the
 * keys built for both. A field table passed to the record functions drives writing and reading, so
 * one table decides the key order, which fields may be missing and which types fit. The direct
 * text form keeps the table's order, while the value form comes out with sorted keys. The tests
 * share no state.
 */
#include "domain/model/sms.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/record/record.h"

namespace tovu::domain::model::sms {
namespace {

// Writes and reads a full record, then reads a shorter text with a key the table does not know.
TEST(Watermark, TextFormAndDefaults) {
  const Watermark mark{"db-7f3a", 4021, 1699990000000, 1700000000000};
  const std::string text = record::to_text(mark, watermark_table());
  EXPECT_EQ(
      text,
      R"({"identity":"db-7f3a","row":4021,"since_ms":1699990000000,"observed_at":1700000000000})");
  auto read = record::from_text(text, watermark_table());
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read, mark);

  // `observed_at` may be missing and then reads as 0, the unknown key is skipped, and a negative
  // row is accepted.
  auto old = record::from_text(R"({"identity":"db","row":-1,"since_ms":0,"extra":true})",
                               watermark_table());
  ASSERT_TRUE(old.has_value()) << old.error().message;
  EXPECT_EQ(*old, (Watermark{"db", -1, 0, 0}));
}

TEST(Watermark, ReadingFailures) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A missing field is reported at the closing brace, here column 25, because only there is it
  // known to be absent. `observed_at` may be left out but not given as null. The number
  // 9223372036854775808 is one above the signed maximum, so its value is at fault and not its
  // type.
  const Case cases[] = {
      {R"({"identity":"db","row":1})", "missing field `since_ms` at line 1 column 25"},
      {R"({"identity":"db","row":"1","since_ms":0})",
       "invalid type: string \"1\", expected i64 at line 1 column 26"},
      {R"({"identity":"db","row":1,"since_ms":0,"observed_at":null})",
       "invalid type: null, expected i64 at line 1 column 56"},
      {R"({"identity":"db","row":9223372036854775808,"since_ms":0})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 42"},
  };
  for (const Case& c : cases) {
    auto read = record::from_text(c.text, watermark_table());
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().message, c.error);
  }
}

TEST(SmsCounts, TextAndValueForms) {
  // Two counts lie above the signed 64-bit range, so a signed or floating step on the way would
  // change them.
  const SmsCounts counts{3, 18446744073709551615u, 1, 2, std::nullopt, 9223372036854775808u};
  const std::string text = record::to_text(counts, sms_counts_table());
  EXPECT_EQ(text, R"({"excluded":3,"classified":18446744073709551615,"unsupported":1,"failed":2,)"
                  R"("last_failure":null,"skipped":9223372036854775808})");
  EXPECT_EQ(json::write_compact(record::to_value(counts, sms_counts_table())),
            R"({"classified":18446744073709551615,"excluded":3,"failed":2,"last_failure":null,)"
            R"("skipped":9223372036854775808,"unsupported":1})");
  auto read = record::from_text(text, sms_counts_table());
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read, counts);

  // An error text in multi-byte characters has to survive the round trip unchanged.
  SmsCounts failing = counts;
  failing.last_failure = "数据库已锁定";
  auto back = record::from_text(record::to_text(failing, sms_counts_table()), sms_counts_table());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->last_failure, "数据库已锁定");
}

TEST(SmsCounts, ReadingRules) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: reads
  };
  // `last_failure` may be missing or null, while `skipped` is required. A count of -1 is refused
  // as out of range, and 1.0 is refused as a float although it is whole.
  const Case cases[] = {
      {R"({"excluded":0,"classified":0,"unsupported":0,"failed":0,"skipped":0,"x":[]})", nullptr},
      {R"({"excluded":0,"classified":0,"unsupported":0,"failed":0,"last_failure":null,"skipped":0})",
       nullptr},
      {R"({"excluded":-1,"classified":0,"unsupported":0,"failed":0,"skipped":0})",
       "invalid value: integer `-1`, expected u64 at line 1 column 14"},
      {R"({"excluded":0,"classified":0,"unsupported":0,"failed":0})",
       "missing field `skipped` at line 1 column 56"},
      {R"({"excluded":0,"classified":0,"unsupported":0,"failed":0,"skipped":1.0})",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 69"},
  };
  for (const Case& c : cases) {
    auto read = record::from_text(c.text, sms_counts_table());
    if (c.error == nullptr) {
      // The error is read only when the check fails, because the message after a passing check is
      // not evaluated.
      EXPECT_TRUE(read.has_value()) << c.text << ": " << read.error().message;
    } else {
      ASSERT_FALSE(read.has_value()) << c.text;
      EXPECT_EQ(read.error().message, c.error);
    }
  }
}

// The watermark key includes the epoch from the source's configuration, so a new epoch leads to a
// new key and the old watermark is no longer found under it.
TEST(SmsKeys, NameTheSourceAndItsEpoch) {
  jobs::Source source;
  source.id = "sms-1";
  source.kind = "sms";
  EXPECT_EQ(watermark_key(source), "sms-watermark:sms-1:initial");
  source.config = *json::parse(R"({"sms_epoch":"2024-05"})");
  EXPECT_EQ(watermark_key(source), "sms-watermark:sms-1:2024-05");
  // An epoch that is not a string counts as none, and the key falls back to `initial`.
  source.config = *json::parse(R"({"sms_epoch":7})");
  EXPECT_EQ(watermark_key(source), "sms-watermark:sms-1:initial");
  // The counts key has no epoch part, so these counts keep their key when the epoch changes.
  EXPECT_EQ(counts_key("sms-1"), "sms-counts:sms-1");
}

}  // namespace
}  // namespace tovu::domain::model::sms
