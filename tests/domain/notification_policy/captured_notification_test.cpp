#include "domain/notification_policy/captured_notification.h"

#include <gtest/gtest.h>

#include <string>

namespace tovu::domain::notification_policy {
namespace {

constexpr const char* kFirst =
    R"({"id":"n1","source":"com.example.chat","title":"Alice","body":"你好","timestamp":1700000000000})";
constexpr const char* kSecond =
    R"({"id":"n2","source":"com.example.chat","title":"Bob","body":"hi","timestamp":-1,)"
    R"("sender":"Bob","badge":{"count":2}})";
constexpr const char* kNoTimestamp =
    R"({"id":"n3","source":"com.example.chat","title":"Carol","body":"x"})";

std::string array_of(std::initializer_list<const char*> elements) {
  std::string text = "[";
  for (const char* element : elements) {
    if (text.size() > 1) text.push_back(',');
    text.append(element);
  }
  text.push_back(']');
  return text;
}

TEST(CapturedNotifications, ReadsTheBridgesBanners) {
  auto batch = notifications_from_text(array_of({kFirst, kSecond}));
  ASSERT_TRUE(batch.has_value()) << batch.error().message;
  ASSERT_EQ(batch->size(), 2u);
  EXPECT_EQ((*batch)[0], (CapturedNotification{std::nullopt, "n1", "com.example.chat", "Alice",
                                               "你好", 1700000000000}));
  EXPECT_EQ((*batch)[1].sender, "Bob");
  EXPECT_EQ((*batch)[1].timestamp, -1);

  auto positional = notifications_from_text(R"([[null,"n1","com.example.chat","Alice","你好",5]])");
  ASSERT_TRUE(positional.has_value()) << positional.error().message;
  EXPECT_EQ((*positional)[0].timestamp, 5);
}

TEST(CapturedNotifications, WholeBatchFailsAtTheFirstBadBanner) {
  auto batch = notifications_from_text(array_of({kFirst, kNoTimestamp, kSecond}));
  ASSERT_FALSE(batch.has_value());
  EXPECT_EQ(batch.error().message, "missing field `timestamp` at line 1 column 165");
}

TEST(CapturedNotifications, ElementWiseKeepsTheGoodBanners) {
  auto batch =
      notifications_from_text_each(array_of({kFirst, kNoTimestamp, "5", kSecond, R"({"id":1})"}));
  ASSERT_TRUE(batch.has_value()) << batch.error().message;
  ASSERT_EQ(batch->values.size(), 2u);
  EXPECT_EQ(batch->values[0].id, "n1");
  EXPECT_EQ(batch->values[1].id, "n2");
  EXPECT_EQ(batch->failed, 3u);
}

TEST(CapturedNotifications, EmptyAndUnreadableTexts) {
  auto whole = notifications_from_text(" [ ] ");
  ASSERT_TRUE(whole.has_value());
  EXPECT_TRUE(whole->empty());
  auto each = notifications_from_text_each("[]");
  ASSERT_TRUE(each.has_value());
  EXPECT_TRUE(each->values.empty());
  EXPECT_EQ(each->failed, 0u);

  struct Case {
    const char* text;
    const char* whole;
    const char* each;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0",
       "EOF while parsing a value at line 1 column 0"},
      {"[{\"id\":", "EOF while parsing a value at line 1 column 7",
       "EOF while parsing a value at line 1 column 7"},
      {"{}", "invalid type: map, expected a sequence at line 1 column 0",
       "invalid type: map, expected a sequence"},
      {"null", "invalid type: null, expected a sequence at line 1 column 4",
       "invalid type: null, expected a sequence"},
  };
  for (const Case& c : cases) {
    auto read_whole = notifications_from_text(c.text);
    ASSERT_FALSE(read_whole.has_value()) << c.text;
    EXPECT_EQ(read_whole.error().message, c.whole) << c.text;
    auto read_each = notifications_from_text_each(c.text);
    ASSERT_FALSE(read_each.has_value()) << c.text;
    EXPECT_EQ(read_each.error().message, c.each) << c.text;
  }
}

}  // namespace
}  // namespace tovu::domain::notification_policy
