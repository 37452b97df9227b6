#include "domain/notification_policy/announcement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source_fixture.h"

namespace tovu::domain::notification_policy {
namespace {

using testing::event;
using testing::notification_source;
using testing::wechat_source;

TEST(Announcement, Templates) {
  const model::jobs::Source mail = notification_source("{}", "Mail");
  const model::jobs::Source wechat = wechat_source();
  const std::string a = R"(["notification_sender","A"])";
  const std::string b = R"(["notification_sender","B"])";
  struct Case {
    const char* name;
    const model::jobs::Source* source;
    std::vector<model::jobs::EventRecord> events;
    const char* language;
    const char* text;
  };
  const Case cases[] = {
      {"en, senders",
       &mail,
       {event("t", a), event("t", b), event("t", a)},
       "en",
       "Mail received 3 new message(s) from A, B."},
      {"en, no senders",
       &mail,
       {event("t", ""), event("t", "x")},
       "en",
       "Mail received 2 new notification(s)."},
      {"zh, senders",
       &mail,
       {event("t", b), event("t", ""), event("t", a)},
       "zh",
       "Mail收到来自B、A的3条新消息。"},
      {"zh, no senders",
       &mail,
       {event("t", ""), event("t", ""), event("t", "")},
       "zh",
       "Mail收到3条新消息。"},
      {"other language is Chinese", &mail, {event("t", a)}, "EN", "Mail收到来自A的1条新消息。"},
      {"empty language is Chinese", &mail, {}, "", "Mail收到0条新消息。"},
      {"title senders",
       &wechat,
       {event("张三", ""), event("新消息", ""), event("李四", a)},
       "zh",
       "微信收到来自张三、A的3条新消息。"},
      {"title senders in English",
       &wechat,
       {event("张三", ""), event(" 张三", "")},
       "en",
       "微信 received 2 new message(s) from 张三."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(announcement(*c.source, c.events, c.language), c.text) << c.name;
  }
}

}  // namespace
}  // namespace tovu::domain::notification_policy
