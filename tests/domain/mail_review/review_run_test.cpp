#include "domain/mail_review/review_run.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/record_text.h"

namespace {

using tovu::domain::mail_review::ReviewRun;
using tovu::testing::Fields;
using tovu::testing::object_text;
using tovu::testing::outcome;
using tovu::testing::with;
using tovu::testing::without;

const Fields kStored = {
    {"output_language", "\"en\""}, {"attempt", "\"a1\""},       {"model", "\"m\""},
    {"id", "\"run\""},             {"source_id", "\"mail-1\""}, {"source_name", "\"Mail\""},
    {"account_label", "\"ana · imap.example.com:993\""},
    {"from", "\"2024-01-01\""},    {"through", "\"2024-01-31\""}, {"account", "\"acct\""},
    {"mailbox", "\"INBOX\""},      {"uid_validity", "7"},       {"state", "\"ready\""},
    {"total", "3"},                {"completed", "1"},          {"failed", "0"},
    {"error", "null"},             {"created_at", "1"},         {"updated_at", "2"}};

TEST(ReviewRun, StoredTextRoundTripsInDeclarationOrder) {
  auto run = ReviewRun::from_json(object_text(kStored));
  ASSERT_EQ(outcome(run), "ok");
  EXPECT_EQ(run->write_json(), object_text(kStored));
  EXPECT_EQ(run->to_json_value().as_object()->begin()->first, "account");
}

TEST(ReviewRun, ReadsOlderAndOddRecords) {
  struct Case {
    std::string text;
    std::string answer;
  };
  Fields old = without(without(without(without(kStored, "output_language"), "attempt"), "model"),
                       "account_label");
  const Case cases[] = {
      {object_text(old), "ok"},
      {object_text(without(kStored, "error")), "ok"},
      {object_text(with(kStored, "extra", "[1]")), "ok"},
      {object_text(with(kStored, "state", "\"whatever\"")), "ok"},
      {object_text(with(kStored, "uid_validity", "4294967295")), "ok"},
      {object_text(with(kStored, "created_at", "-1")), "ok"},
      {object_text(with(kStored, "uid_validity", "4294967296")),
       "invalid value: integer `4294967296`, expected u32"},
      {object_text(with(kStored, "total", "-1")),
       "invalid value: integer `-1`, expected u64"},
      {object_text(without(kStored, "source_name")), "missing field `source_name`"},
      {object_text(with(kStored, "attempt", "null")),
       "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    // The reader's own position suffix is not this record's business.
    std::string answer = outcome(ReviewRun::from_json(c.text));
    answer = answer.substr(0, answer.find(" at line "));
    EXPECT_EQ(answer, c.answer) << c.text;
  }
  auto read = ReviewRun::from_json(object_text(old));
  EXPECT_EQ(read->output_language, "zh");
  EXPECT_EQ(read->attempt + read->model + read->account_label, "");
  EXPECT_EQ(ReviewRun::from_json(object_text(with(kStored, "extra", "1")))->write_json(),
            object_text(kStored));
}

}  // namespace
