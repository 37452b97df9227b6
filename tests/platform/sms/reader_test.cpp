// The Messages reader over fixture chat.db files: the baseline, the rows it
// accepts, skips and cannot read, its pages of 100 and the schema checks.
#include "platform/sms/reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/chat_db.h"

namespace tovu::platform::sms {
namespace {

using domain::model::sms::Watermark;
using testing::ChatDb;
using testing::ChatRow;
using testing::ChatSchema;

constexpr std::int64_t kNow = 1'700'000'000'000;  // a whole second
constexpr std::int64_t kSince = kNow - 3'600'000;

std::filesystem::path temp_home() {
  std::string pattern = "/tmp/tovu-sms-reader-XXXXXX";
  return ::mkdtemp(pattern.data());
}

// Apple-epoch nanoseconds of a Unix millisecond time (exact to the ms).
std::int64_t nanos(std::int64_t unix_ms) { return (unix_ms - 978'307'200'000) * 1'000'000; }

class ReaderTest : public ::testing::Test {
 protected:
  ~ReaderTest() override { std::filesystem::remove_all(home); }
  Watermark from(std::int64_t row, std::int64_t since = kSince, std::int64_t observed = kNow) {
    return Watermark{*file_identity(chat.path()), row, since, observed};
  }

  std::filesystem::path home = temp_home();
  ChatDb chat{home};
};

TEST_F(ReaderTest, FirstCallReplacedFileOrRowPastTheEndGiveABaseline) {
  const auto sender = chat.handle("10690000");
  for (int i = 0; i < 3; ++i) chat.message({.guid = "g" + std::to_string(i), .text = "old", .handle_id = sender});
  auto identity = file_identity(chat.path());
  ASSERT_TRUE(identity);
  EXPECT_TRUE(identity->find(':') != std::string::npos);
  const std::optional<Watermark> marks[] = {std::nullopt, Watermark{"1:2", 0, 0, 0}, from(10)};
  for (const auto& mark : marks) {
    auto batch = read_batch(chat.path(), mark, kNow);
    ASSERT_TRUE(batch) << batch.error().message;
    EXPECT_TRUE(batch->baseline);
    EXPECT_EQ(batch->watermark, (Watermark{*identity, 3, kNow, kNow}));
    EXPECT_TRUE(batch->messages.empty());
    EXPECT_EQ(batch->skipped + batch->unsupported, 0u);
  }
  EXPECT_FALSE(read_batch(home / "missing.db", std::nullopt, kNow));
}

TEST_F(ReaderTest, AcceptsSkipsAndCountsUnreadableRowsInOnePass) {
  const auto sender = chat.handle("10690000");
  enum Kind { accepted, skipped, unsupported };
  const std::int64_t at = nanos(kNow - 1000);
  const struct {
    const char* name;
    ChatRow row;
    Kind kind;
  } cases[] = {
      {"sms text", {.guid = "a1", .text = "您的验证码", .date = at, .handle_id = sender}, accepted},
      {"rcs archive", {.guid = "a2", .archive = testing::typedstream("账单已出"), .service = "RCS", .date = at,
                       .handle_id = sender}, accepted},
      {"sent by me", {.guid = "s1", .text = "x", .date = at, .is_from_me = 1, .handle_id = sender}, skipped},
      {"from me unknown", {.guid = "s2", .text = "x", .date = at, .is_from_me = std::nullopt, .handle_id = sender},
       skipped},
      {"imessage", {.guid = "s3", .text = "x", .service = "iMessage", .date = at, .handle_id = sender}, skipped},
      {"lower-case sms", {.guid = "s4", .text = "x", .service = "sms", .date = at, .handle_id = sender}, skipped},
      {"no service", {.guid = "s5", .text = "x", .service = std::nullopt, .date = at, .handle_id = sender}, skipped},
      {"no date", {.guid = "s6", .text = "x", .date = std::nullopt, .handle_id = sender}, skipped},
      {"date 0", {.guid = "s7", .text = "x", .date = 0, .handle_id = sender}, skipped},
      {"before since", {.guid = "s8", .text = "x", .date = nanos(kSince - 1), .handle_id = sender}, skipped},
      {"61 s ahead", {.guid = "s9", .text = "x", .date = nanos(kNow + 61'000), .handle_id = sender}, skipped},
      {"60 s ahead", {.guid = "a3", .text = "x", .date = nanos(kNow + 60'000), .handle_id = sender}, accepted},
      {"11 min before observed", {.guid = "s10", .text = "x", .date = nanos(kNow - 660'000), .handle_id = sender},
       skipped},
      {"no guid", {.guid = std::nullopt, .text = "x", .date = at, .handle_id = sender}, unsupported},
      {"empty guid", {.guid = "", .text = "x", .date = at, .handle_id = sender}, unsupported},
      {"sender missing", {.guid = "u1", .text = "x", .date = at, .handle_id = 999}, unsupported},
      {"blank without archive", {.guid = "u2", .text = "  ", .date = at, .handle_id = sender}, unsupported},
      {"unknown archive", {.guid = "u3", .archive = std::vector<std::uint8_t>{4, 11}, .date = at,
                           .handle_id = sender}, unsupported},
      {"10001 characters", {.guid = "u4", .text = std::string(10'001, 'x'), .date = at, .handle_id = sender},
       unsupported},
  };
  std::vector<std::string> expected;
  std::uint64_t skips = 0, unreadable = 0;
  std::int64_t last = 0;
  for (const auto& c : cases) {
    last = chat.message(c.row);
    if (c.kind == accepted) expected.push_back(*c.row.guid);
    skips += c.kind == skipped;
    unreadable += c.kind == unsupported;
  }
  auto batch = read_batch(chat.path(), from(0), kNow);
  ASSERT_TRUE(batch) << batch.error().message;
  EXPECT_FALSE(batch->baseline);
  std::vector<std::string> guids;
  for (const auto& m : batch->messages) guids.push_back(m.guid);
  EXPECT_EQ(guids, expected);
  EXPECT_EQ(batch->skipped, skips);
  EXPECT_EQ(batch->unsupported, unreadable);
  EXPECT_EQ(batch->watermark, from(last, kSince, kNow));
  ASSERT_EQ(batch->messages.size(), 3u);
  EXPECT_EQ(batch->messages[0], (domain::sms_policy::SmsMessage{"a1", "10690000", "您的验证码", "SMS", kNow - 1000}));
  EXPECT_EQ(batch->messages[1].text, "账单已出");
  EXPECT_EQ(batch->messages[1].service, "RCS");

  // The next call starts after the last row examined.
  auto again = read_batch(chat.path(), batch->watermark, kNow + 5000);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->messages.empty());
  EXPECT_EQ(again->watermark.row, last);
  EXPECT_EQ(again->watermark.observed_at, kNow + 5000);
}

TEST_F(ReaderTest, SecondsAndNanosecondsConvertToTheSameTime) {
  const auto sender = chat.handle("95588");
  chat.message({.guid = "sec", .text = "x", .date = 700'000'000, .handle_id = sender});
  chat.message({.guid = "ns", .text = "x", .date = 700'000'000'000'000'000, .handle_id = sender});
  constexpr std::int64_t kThen = 1'678'307'200'000;
  auto batch = read_batch(chat.path(), from(0, 0, kThen), kThen);
  ASSERT_TRUE(batch) << batch.error().message;
  ASSERT_EQ(batch->messages.size(), 2u);
  EXPECT_EQ(batch->messages[0].date_ms, kThen);
  EXPECT_EQ(batch->messages[1].date_ms, kThen);
}

TEST_F(ReaderTest, ReadsInPagesOfAHundredAndMarksTheEndOnlyWhenReached) {
  const auto sender = chat.handle("10690000");
  chat.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<250) "
            "INSERT INTO message(guid,text,service,date,is_from_me,handle_id) SELECT 'g'||i,'x','SMS',1,1," +
            std::to_string(sender) + " FROM n;");
  std::optional<Watermark> mark = from(0);
  const std::int64_t rows[] = {100, 200, 250};
  const std::int64_t observed[] = {kNow, kNow, kNow + 3};
  for (int call = 0; call < 3; ++call) {
    auto batch = read_batch(chat.path(), mark, kNow + call + 1);
    ASSERT_TRUE(batch) << batch.error().message;
    EXPECT_EQ(batch->watermark.row, rows[call]);
    EXPECT_EQ(batch->watermark.observed_at, observed[call]);
    EXPECT_EQ(batch->skipped, call < 2 ? 100u : 50u);
    mark = batch->watermark;
  }
}

TEST(ReaderSchema, ColumnVariantsAndTypeErrors) {
  struct Case {
    const char* name;
    ChatSchema schema;
    bool readable;
  };
  const Case cases[] = {
      {"no text", {.text = false}, true},
      {"no attributedBody", {.attributed_body = false}, true},
      {"neither", {.text = false, .attributed_body = false}, false},
      {"no handle table", {.handle_table = false}, false},
  };
  for (const auto& c : cases) {
    const auto home = temp_home();
    ChatDb chat(home, c.schema);
    auto opened = open_messages_db(chat.path());
    EXPECT_EQ(opened.has_value(), c.readable) << c.name;
    if (!c.readable) {
      EXPECT_EQ(opened.error().message, kUnsupportedSchema) << c.name;
      EXPECT_EQ(read_batch(chat.path(), std::nullopt, kNow).error().message, kUnsupportedSchema) << c.name;
    } else {
      const auto sender = chat.handle("10690000");
      chat.message({.guid = "g", .text = "plain", .archive = testing::typedstream("archived"), .date = nanos(kNow),
                    .handle_id = sender});
      const Watermark start{*file_identity(chat.path()), 0, kSince, kNow};
      auto batch = read_batch(chat.path(), start, kNow);
      ASSERT_TRUE(batch) << batch.error().message;
      ASSERT_EQ(batch->messages.size(), 1u) << c.name;
      EXPECT_EQ(batch->messages[0].text, c.schema.text ? "plain" : "archived") << c.name;
      // A value of another type is a database error, not a skipped row.
      chat.exec("INSERT INTO message(guid,service,date,is_from_me,handle_id) VALUES('g2','SMS','soon',0,1)");
      auto failed = read_batch(chat.path(), batch->watermark, kNow);
      EXPECT_FALSE(failed) << c.name;
    }
    std::filesystem::remove_all(home);
  }
}

}  // namespace
}  // namespace tovu::platform::sms
