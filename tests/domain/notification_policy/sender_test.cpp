#include "domain/notification_policy/sender.h"

#include <gtest/gtest.h>

#include "source_fixture.h"

namespace tovu::domain::notification_policy {
namespace {

using testing::event;
using testing::notification_source;
using testing::wechat_source;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

TEST(UsableSenderName, Limits) {
  EXPECT_TRUE(usable_sender_name("A"));
  EXPECT_TRUE(usable_sender_name(repeat("张", 80)));
  EXPECT_FALSE(usable_sender_name(repeat("张", 81)));
  EXPECT_FALSE(usable_sender_name(""));
  EXPECT_FALSE(usable_sender_name("A\nB"));
  EXPECT_FALSE(usable_sender_name("A\x7f"));
  EXPECT_FALSE(usable_sender_name("A\u0085"));
  EXPECT_TRUE(usable_sender_name("A B"));
}

TEST(ConversationKey, FromSenderThenTitle) {
  const model::jobs::Source chat = notification_source(R"({"bundle_id":"com.example.chat"})");
  const model::jobs::Source wechat = wechat_source();
  struct Case {
    const char* name;
    const model::jobs::Source* source;
    std::string title;
    std::optional<std::string> sender;
    std::string key;
  };
  const Case cases[] = {
      {"sender", &chat, "title", "Alice", R"(["notification_sender","Alice"])"},
      {"sender trimmed", &chat, "", " \u3000Alice\t", R"(["notification_sender","Alice"])"},
      {"sender escaped", &chat, "", "A\"B\\C/张", R"(["notification_sender","A\"B\\C/张"])"},
      {"no sender", &chat, "Alice", std::nullopt, ""},
      {"blank sender", &chat, "Alice", "  ", ""},
      {"sender of 81 characters", &chat, "Alice", repeat("a", 81), ""},
      {"sender with a line feed", &chat, "Alice", "Al\nice", ""},
      {"wechat title", &wechat, " 张三 ", std::nullopt, R"(["notification_sender","张三"])"},
      {"wechat sender wins", &wechat, "张三", "李四", R"(["notification_sender","李四"])"},
      {"wechat unusable sender", &wechat, "张三", repeat("a", 81),
       R"(["notification_sender","张三"])"},
      {"wechat 新消息", &wechat, "新消息", std::nullopt, ""},
      {"wechat WeChat", &wechat, "WeChat", std::nullopt, ""},
      {"wechat WECHAT", &wechat, "WECHAT", std::nullopt, ""},
      {"wechat 微信", &wechat, " 微信 ", std::nullopt, ""},
      {"wechat 通知", &wechat, "通知", std::nullopt, ""},
      {"wechat empty title", &wechat, "", std::nullopt, ""},
      {"wechat long title", &wechat, repeat("张", 81), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> sender;
    if (c.sender) sender = *c.sender;
    EXPECT_EQ(conversation_key(*c.source, c.title, sender), c.key) << c.name;
  }
}

TEST(ConversationKey, TitleRuleNeedsTheBundleIdentifierAsText) {
  for (const char* bundle_id : {"com.tencent.xinwechat", "COM.TENCENT.XINWECHAT"}) {
    EXPECT_EQ(conversation_key(wechat_source(bundle_id), "张三", std::nullopt),
              R"(["notification_sender","张三"])")
        << bundle_id;
  }
  for (const char* config : {R"({"bundle_id":"com.tencent.xinwechat2"})",
                             R"({"bundle_id":["com.tencent.xinwechat"]})", R"({})", "null"}) {
    EXPECT_EQ(conversation_key(notification_source(config), "张三", std::nullopt), "") << config;
  }
}

TEST(EventSender, ReadsTheConversationKey) {
  const model::jobs::Source chat = notification_source(R"({"bundle_id":"com.example.chat"})");
  const model::jobs::Source wechat = wechat_source();
  struct Case {
    const char* conversation_id;
    const model::jobs::Source* source;
    std::optional<std::string> sender;  // the title is 张三
  };
  const Case cases[] = {
      {R"(["notification_sender","Alice"])", &chat, "Alice"},
      {" [ \"notification_sender\" ,\n\"Alice\" ] ", &chat, "Alice"},
      {R"(["notification_sender"," Alice "])", &chat, " Alice "},
      {R"(["notification_sender","Alice"] x)", &chat, std::nullopt},
      {R"(["notification_sender","Alice","Bob"])", &chat, std::nullopt},
      {R"(["sender","Alice"])", &chat, std::nullopt},
      {R"(["notification_sender",5])", &chat, std::nullopt},
      {R"(["notification_sender",""])", &chat, std::nullopt},
      {R"({"notification_sender":"Alice"})", &chat, std::nullopt},
      {"", &chat, std::nullopt},
      {"thread-7", &chat, std::nullopt},
      {"", &wechat, "张三"},
      {R"(["notification_sender","A\nB"])", &wechat, "张三"},
      {R"(["notification_sender","李四"])", &wechat, "李四"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(event_sender(*c.source, event("张三", c.conversation_id)), c.sender)
        << c.conversation_id;
  }
}

TEST(EventSender, ReadsTheKeysConversationKeyMakes) {
  const model::jobs::Source chat = notification_source("{}");
  for (std::string sender : {"Alice", "A\"B\\C", "张三 李四", "emoji 😀"}) {
    const std::string key = conversation_key(chat, "", sender);
    EXPECT_EQ(event_sender(chat, event("", key)), sender) << key;
  }
}

}  // namespace
}  // namespace tovu::domain::notification_policy
