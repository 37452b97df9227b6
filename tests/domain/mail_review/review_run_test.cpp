/*
 * Checks how a ReviewRun is read from and written to JSON through review_run_table(), both as text
 * and as a parsed json::Value. Two literals anchor the tests: kSampleText holds all 20 keys,
 * kOldText only the 14 required ones. Failure cases edit kOldText or bring a short text of their
 * own, and failure() turns the outcome into one string to compare. The expected columns count
 * bytes of these texts, so an edit to kOldText shifts the numbers of every key after it.
 */
#include "domain/mail_review/review_run.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/record/record.h"

namespace tovu::domain::mail_review {
namespace {

// Every field gets a value other than its default, and no two texts or numbers are equal, so a key
// that is dropped or swapped with another shows up in the comparison.
ReviewRun sample_run() {
  ReviewRun run;
  run.output_language = "en";
  run.attempt = "0b9d7c1e-5f3a-4c2b-9e8d-7a6b5c4d3e2f";
  run.retry = true;
  run.model = "gpt-4.1-mini";
  run.id = "3f2c1b0a-9e8d-4c7b-a6f5-e4d3c2b1a090";
  run.source_id = "mail-1";
  run.source_name = "工作邮箱";
  run.account_label = "me@example.com · imap.example.com:993";
  run.from = "2026-11-01";
  run.through = "2026-11-14";
  run.account = "8cc0fd1805953c13e88a5914b98da74172c56d4f9dfffb75f0dd16f953648f6b";
  run.mailbox = "INBOX";
  run.uid_validity = 7;
  run.state = std::string(run_state::partial);
  run.total = 12;
  run.completed = 10;
  run.failed = 2;
  run.error = "2 封邮件分析失败";
  run.created_at = 1794000000000;
  run.updated_at = 1794000060000;
  return run;
}

// The order of the keys is part of the expectation, since the text form is compared as a whole. It
// is also the order of the elements in the positional form.
constexpr std::string_view kSampleText =
    R"({"output_language":"en","attempt":"0b9d7c1e-5f3a-4c2b-9e8d-7a6b5c4d3e2f","retry":true,"model":"gpt-4.1-mini",)"
    R"("id":"3f2c1b0a-9e8d-4c7b-a6f5-e4d3c2b1a090","source_id":"mail-1","source_name":"工作邮箱",)"
    R"("account_label":"me@example.com · imap.example.com:993","from":"2026-11-01","through":"2026-11-14",)"
    R"("account":"8cc0fd1805953c13e88a5914b98da74172c56d4f9dfffb75f0dd16f953648f6b","mailbox":"INBOX",)"
    R"("uid_validity":7,"state":"partial","total":12,"completed":10,"failed":2,"error":"2 封邮件分析失败",)"
    R"("created_at":1794000000000,"updated_at":1794000060000})";

// The sample's keys as a stored run before the five defaulted keys existed.
constexpr std::string_view kOldText =
    R"({"id":"r1","source_id":"mail-1","source_name":"工作邮箱","from":"2026-11-01","through":"2026-11-14",)"
    R"("account":"a","mailbox":"INBOX","uid_validity":7,"state":"ready","total":3,"completed":0,"failed":0,)"
    R"("created_at":1,"updated_at":2})";

// Reads from text only, so the messages it returns carry a line and column; tests of the value
// form read the error themselves.
std::string failure(std::string_view text) {
  auto read = record::from_text(text, review_run_table());
  return read ? std::string("(read)") : read.error().message;
}

// kOldText with `key`'s value replaced by `value` (the text after its colon).
std::string with_value(std::string_view key, std::string_view value) {
  std::string text(kOldText);
  // The opening quote is part of the search, so `id` does not match inside "source_id". The key
  // has to be present in kOldText, as the result of find() is used unchecked.
  const std::string name = "\"" + std::string(key) + "\":";
  const std::size_t at = text.find(name) + name.size();
  // The old value ends at the next comma or closing brace, which holds because no value in
  // kOldText contains either. For `total` the single byte 3 is replaced; for `updated_at`, the
  // last key, the brace ends the search.
  const std::size_t end = text.find_first_of(",}", at);
  return text.replace(at, end - at, value);
}

TEST(ReviewRunRecord, WritesEveryKeyInDeclarationOrderAndReadsItBack) {
  const ReviewRun run = sample_run();
  const std::string text = record::to_text(run, review_run_table());
  EXPECT_EQ(text, kSampleText);
  // The same run as a json::Value comes out with its keys sorted by byte order, so "account" is
  // first here while "output_language" is first in the text form.
  EXPECT_EQ(json::write_compact(record::to_value(run, review_run_table())),
            R"({"account":"8cc0fd1805953c13e88a5914b98da74172c56d4f9dfffb75f0dd16f953648f6b",)"
            R"("account_label":"me@example.com · imap.example.com:993","attempt":"0b9d7c1e-5f3a-4c2b-9e8d-7a6b5c4d3e2f",)"
            R"("completed":10,"created_at":1794000000000,"error":"2 封邮件分析失败","failed":2,"from":"2026-11-01",)"
            R"("id":"3f2c1b0a-9e8d-4c7b-a6f5-e4d3c2b1a090","mailbox":"INBOX","model":"gpt-4.1-mini",)"
            R"("output_language":"en","retry":true,"source_id":"mail-1","source_name":"工作邮箱","state":"partial",)"
            R"("through":"2026-11-14","total":12,"uid_validity":7,"updated_at":1794000060000})");
  auto read = record::from_text(text, review_run_table());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, run);
  EXPECT_EQ(record::to_text(*read, review_run_table()), text);
  auto from_value = record::from_value(record::to_value(run, review_run_table()), review_run_table());
  ASSERT_TRUE(from_value) << from_value.error().message;
  EXPECT_EQ(*from_value, run);
}

TEST(ReviewRunRecord, AnOlderRunTakesItsDefaultsAndIsWrittenWhole) {
  auto read = record::from_text(kOldText, review_run_table());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->output_language, "zh");
  EXPECT_EQ(read->attempt, "");
  EXPECT_FALSE(read->retry);
  EXPECT_EQ(read->model, "");
  EXPECT_EQ(read->account_label, "");
  EXPECT_FALSE(read->error);
  EXPECT_EQ(record::to_text(*read, review_run_table()),
            R"({"output_language":"zh","attempt":"","retry":false,"model":"","id":"r1","source_id":"mail-1",)"
            R"("source_name":"工作邮箱","account_label":"","from":"2026-11-01","through":"2026-11-14","account":"a",)"
            R"("mailbox":"INBOX","uid_validity":7,"state":"ready","total":3,"completed":0,"failed":0,"error":null,)"
            R"("created_at":1,"updated_at":2})");
  // 14 keys from the old text, five defaulted ones and `error`, which is written as null rather
  // than left out.
  EXPECT_EQ(record::to_value(*read, review_run_table()).as_object()->size(), 20u);

  // A key of a later version is skipped, also when repeated, and not written again.
  std::string extra(kOldText);
  // Position 1 is just after the opening brace. A repeated unknown key is no error, unlike a
  // repeated known one, and its nested value is skipped whole.
  extra.insert(1, R"("scope_id":"s","scope_id":[1,{"x":null}],)");
  auto skipped = record::from_text(extra, review_run_table());
  ASSERT_TRUE(skipped) << skipped.error().message;
  EXPECT_EQ(*skipped, *read);
  EXPECT_EQ(record::to_text(*skipped, review_run_table()).find("scope_id"), std::string::npos);
}

TEST(ReviewRunRecord, ChecksTypesAndRangesButJudgesNoValues) {
  struct Case {
    std::string key;
    std::string value;
    std::string message;  // "(read)" when it reads
  };
  // A number's column is that of its last byte. The value of `uid_validity` starts at column 152,
  // so -1 ends at 153 and the ten digits of 4294967296, one above the u32 limit, end at 161. 1e3
  // is refused although it is a whole number, because its exponent makes it a floating point
  // number.
  const std::vector<Case> cases = {
      {"uid_validity", "4294967295", "(read)"},
      {"uid_validity", "4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 161"},
      {"uid_validity", "-1", "invalid value: integer `-1`, expected u32 at line 1 column 153"},
      {"uid_validity", "1.5", "invalid type: floating point `1.5`, expected u32 at line 1 column 154"},
      {"uid_validity", "\"7\"", "invalid type: string \"7\", expected u32 at line 1 column 154"},
      {"total", "-1", "invalid value: integer `-1`, expected u64 at line 1 column 179"},
      {"total", "18446744073709551615", "(read)"},
      {"created_at", "-1", "(read)"},
      {"updated_at", "1e3", "invalid type: floating point `1000.0`, expected i64 at line 1 column 235"},
      {"state", "\"archived\"", "(read)"},
      {"from", "\"not a date\"", "(read)"},
      {"state", "null", "invalid type: null, expected a string at line 1 column 165"},
      {"id", "null", "invalid type: null, expected a string at line 1 column 10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure(with_value(c.key, c.value)), c.message) << c.key << " = " << c.value;
  }
  EXPECT_EQ(record::from_text(with_value("state", "\"archived\""), review_run_table())->state, "archived");

  // Null is taken only for `error`; the defaulted texts refuse it.
  std::string text(kOldText);
  // kOldText has no `error` key, so the inserted one is not a duplicate. The same holds for the
  // four keys tried below.
  text.insert(1, R"("error":null,)");
  EXPECT_EQ(failure(text), "(read)");
  for (const std::string key : {"output_language", "attempt", "model", "account_label"}) {
    std::string with_null(kOldText);
    with_null.insert(1, "\"" + key + "\":null,");
    // Only part of the message is compared, because the column changes with the length of the key.
    EXPECT_NE(failure(with_null).find("invalid type: null, expected a string"), std::string::npos) << key;
  }
  // Column 14 is the end of the second "id", so the repetition is reported at the key, before its
  // value is read.
  EXPECT_EQ(failure(R"({"id":"a","id":"a"})"), "duplicate field `id` at line 1 column 14");
  EXPECT_EQ(failure(R"("run")"), "invalid type: string \"run\", expected struct ReviewRun at line 1 column 5");
}

TEST(ReviewRunRecord, TestsTheRequiredKeysInTheirOrder) {
  // These are the keys without a default, in declaration order. The five defaulted keys and
  // `error` are left out because a run reads without them.
  const std::vector<std::string> required = {"id",      "source_id",    "source_name", "from",
                                             "through", "account",      "mailbox",     "uid_validity",
                                             "state",   "total",        "completed",   "failed",
                                             "created_at", "updated_at"};
  auto value = json::parse(kOldText);
  ASSERT_TRUE(value);
  // Without the keys from position i on, the key at i is the one reported.
  for (std::size_t i = 0; i < required.size(); ++i) {
    // Each round starts from a fresh copy. At i = 0 all 14 keys are gone and `id` is reported; at
    // i = 13 only `updated_at` is missing. The messages have no position because the read starts
    // from a value, not from text.
    json::Object object = *value->as_object();
    for (std::size_t k = i; k < required.size(); ++k) object.erase(required[k]);
    auto read = record::from_value(json::Value(std::move(object)), review_run_table());
    ASSERT_FALSE(read) << required[i];
    EXPECT_EQ(read.error().message, "missing field `" + required[i] + "`");
  }
  // Each alone, from text, with the position after the closing brace.
  std::string no_name(kOldText);
  // Removes the pair together with its comma, 29 bytes as each Chinese character takes three.
  // kOldText has 234 bytes, so the closing brace moves to column 205.
  no_name.erase(no_name.find(R"("source_name")"), std::string_view(R"("source_name":"工作邮箱",)").size());
  EXPECT_EQ(failure(no_name), "missing field `source_name` at line 1 column 205");
  EXPECT_EQ(failure("{}"), "missing field `id` at line 1 column 2");
}

TEST(ReviewRunRecord, ReadsThePositionalForm) {
  // Spells out the defaults at their positions, with null for `error`, so the result must equal
  // the run read from kOldText.
  const std::string elements =
      R"("zh","",false,"","r1","mail-1","工作邮箱","","2026-11-01","2026-11-14","a","INBOX",7,"ready",3,0,0,null,1,2)";
  auto read = record::from_text("[" + elements + "]", review_run_table());
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, *record::from_text(kOldText, review_run_table()));
  // Missing elements take defaults where they have one. The first four positions do, so an empty
  // array fails only at `id`, with length 4; six elements fail at `source_name` in the same way.
  EXPECT_EQ(failure("[]"), "invalid length 4, expected struct ReviewRun with 20 elements at line 1 column 2");
  EXPECT_EQ(failure(R"(["zh","",false,"","r1","mail-1"])"),
            "invalid length 6, expected struct ReviewRun with 20 elements at line 1 column 32");
  // The text reader stops after 20 elements and reports the next one where it stands. The value
  // reader below has the whole array at hand and can name its length, 21.
  EXPECT_EQ(failure("[" + elements + ",0]"), "trailing characters at line 1 column 114");
  auto longer = json::parse("[" + elements + ",0]");
  ASSERT_TRUE(longer);
  auto from_value = record::from_value(*longer, review_run_table());
  ASSERT_FALSE(from_value);
  EXPECT_EQ(from_value.error().message, "invalid length 21, expected fewer elements in array");
}

}  // namespace
}  // namespace tovu::domain::mail_review
