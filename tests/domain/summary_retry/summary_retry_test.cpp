/*
 * Checks how a failed summary is described and how its retry record is stored. One half turns
 * error texts into a SummaryFailure and converts each failure kind to text, back again and to a
 * yes or no on retrying. The other half writes a SummaryRetry as JSON through
 * summary_retry_table() and reads it back through the same table, so key order, nulls and reading
 * errors are pinned as exact strings. The tests share no state and can run in any order.
 */
#include "domain/summary_retry.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/record/record.h"

namespace tovu::domain::summary_retry {
namespace {

using Kind = SummaryFailureKind;

// Phrases match in any letter case but must be whole: "MODEL IS REQUIRED" counts, while "model
// required" and "providerurl" do not. Network and status texts such as "429 Too Many Requests"
// come out as invalid_response even though closer kinds exist, and so does an empty text.
TEST(SummaryFailure, ClassifiesErrorTexts) {
  struct Case {
    std::string text;
    Kind kind;
  };
  const Case cases[] = {
      {"Summary model is required", Kind::configuration},
      {"Summary API key is not configured", Kind::configuration},
      {"Invalid PROVIDER URL: missing scheme", Kind::configuration},
      {"MODEL IS REQUIRED", Kind::configuration},
      {"摘要服务未配置", Kind::configuration},
      {"密钥无效", Kind::configuration},
      {"error sending request: Connection refused", Kind::invalid_response},
      {"request timed out", Kind::invalid_response},
      {"429 Too Many Requests", Kind::invalid_response},
      {"401 Unauthorized", Kind::invalid_response},
      {"providerurl", Kind::invalid_response},
      {"model required", Kind::invalid_response},
      {"", Kind::invalid_response},
  };
  for (const Case& c : cases) {
    const SummaryFailure failure = SummaryFailure::from(c.text);
    EXPECT_EQ(failure.kind, c.kind) << c.text;
    EXPECT_EQ(failure.message, c.text);
    EXPECT_FALSE(failure.retry_after_seconds.has_value());
  }
}

TEST(SummaryFailure, KeepsTheMessageAsGiven) {
  std::string text = "Provider URL is not valid";
  const SummaryFailure copied = SummaryFailure::from(text);
  // The copy above has to come first, because `text` holds no dependable value once it has been
  // moved from.
  const SummaryFailure moved = SummaryFailure::from(std::move(text));
  EXPECT_EQ(copied, moved);
  EXPECT_EQ(copied.message, "Provider URL is not valid");
  EXPECT_EQ(copied.kind, Kind::configuration);
}

TEST(SummaryFailure, TimeoutIsAlwaysTheSameRecord) {
  const SummaryFailure failure = SummaryFailure::timeout();
  EXPECT_EQ(failure.kind, Kind::timeout);
  EXPECT_EQ(failure.message, "Provider request timed out");
  EXPECT_FALSE(failure.retry_after_seconds.has_value());
  EXPECT_EQ(failure, SummaryFailure::timeout());
}

TEST(SummaryFailureKind, TextFormsAndRetries) {
  struct Case {
    Kind kind;
    const char* text;
    bool retry;
  };
  const Case cases[] = {
      {Kind::timeout, "timeout", true},
      {Kind::connection, "connection", true},
      {Kind::rate_limited, "rate_limited", true},
      {Kind::unavailable, "unavailable", true},
      {Kind::authentication, "authentication", false},
      {Kind::configuration, "configuration", false},
      {Kind::invalid_response, "invalid_response", true},
      {Kind::rejected, "rejected", false},
  };
  // The text form must survive a round trip, since a retry record keeps its failure kind as a
  // string.
  for (const Case& c : cases) {
    EXPECT_EQ(text_form(c.kind), c.text);
    EXPECT_EQ(kind_from_text(c.text), c.kind);
    EXPECT_EQ(worth_retrying(c.kind), c.retry) << c.text;
  }
  EXPECT_FALSE(kind_from_text("Timeout").has_value());
  EXPECT_FALSE(kind_from_text("").has_value());
}

TEST(SummaryRetry, WritesSevenKeysInOrderWithNulls) {
  SummaryRetry retry;
  retry.attempts = 2;
  retry.failure_kind = "timeout";
  EXPECT_EQ(record::to_text(retry, summary_retry_table()),
            R"({"attempts":2,"attempt_id":null,"started_at":null,"failure_kind":"timeout",)"
            R"("mail_reload_id":null,"mail_reload_started_at":null,"mail_reload_error":null})");
}

TEST(SummaryRetry, ReadsBackWhatItWrote) {
  // Filled by position, in the order of the JSON keys: -5 is started_at and 1700000000000, too
  // large for 32 bits, is mail_reload_started_at.
  SummaryRetry retry{3, "a1", -5, "rejected", "r1", 1700000000000, "超时"};
  const std::string text = record::to_text(retry, summary_retry_table());
  auto read = record::from_text(text, summary_retry_table());
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(*read, retry);
  EXPECT_EQ(record::to_text(*read, summary_retry_table()), text);
}

TEST(SummaryRetry, ReadingRules) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: reads as `attempts`
    std::uint32_t attempts = 0;
  };
  // An array fills the fields by position, so [1] sets attempts. An unknown key may repeat, a
  // known one may not. Columns point at the last character read: `{"attempts":` takes 12 and
  // 4294967296 ten more, hence 22.
  const Case cases[] = {
      {"{}", nullptr, 0},
      {R"({"attempts":7,"extra":{"x":[1]},"extra":2})", nullptr, 7},
      {R"({"attempts":4294967295})", nullptr, 4294967295u},
      {"[1]", nullptr, 1},
      {"[]", nullptr, 0},
      {R"({"attempts":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 22"},
      {R"({"attempts":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 14"},
      {R"({"attempts":1,"attempts":1})", "duplicate field `attempts` at line 1 column 24"},
  };
  for (const Case& c : cases) {
    auto read = record::from_text(c.text, summary_retry_table());
    if (c.error == nullptr) {
      ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().message;
      EXPECT_EQ(read->attempts, c.attempts) << c.text;
      EXPECT_FALSE(read->attempt_id.has_value());
    } else {
      ASSERT_FALSE(read.has_value()) << c.text;
      EXPECT_EQ(read.error().message, c.error);
    }
  }
}

}  // namespace
}  // namespace tovu::domain::summary_retry
