#include "domain/notification_policy/options.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "domain/record/record.h"
#include "source_fixture.h"

namespace tovu::domain::notification_policy {
namespace {

using testing::notification_source;

NotificationOptions valid_options() {
  NotificationOptions options;
  options.summary_enabled = false;
  options.sender_only = true;
  options.debounce_enabled = true;
  options.debounce_seconds = 10;
  options.include_keywords = {"会议"};
  options.vip_senders = {"老板"};
  options.vip_bypass_quiet = true;
  return options;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

TEST(NotificationOptions, Limits) {
  const std::string kSeconds = "合并等待时长须为1至60秒";
  const std::string kLists = "每组过滤关键词最多 50 项，每项不超过 200 字符";
  struct Case {
    const char* name;
    void (*change)(NotificationOptions&);
    std::string error;  // empty: valid
  };
  const Case cases[] = {
      {"as given", [](NotificationOptions&) {}, ""},
      {"1 second", [](NotificationOptions& o) { o.debounce_seconds = 1; }, ""},
      {"60 seconds", [](NotificationOptions& o) { o.debounce_seconds = 60; }, ""},
      {"0 seconds", [](NotificationOptions& o) { o.debounce_seconds = 0; }, kSeconds},
      {"61 seconds", [](NotificationOptions& o) { o.debounce_seconds = 61; }, kSeconds},
      {"0 seconds, debounce off",
       [](NotificationOptions& o) {
         o.debounce_enabled = false;
         o.debounce_seconds = 0;
       },
       kSeconds},
      {"50 keywords of 200 Chinese characters",
       [](NotificationOptions& o) {
         o.include_keywords.assign(50, repeat("字", 200));
         o.muted_senders.assign(50, repeat("x", 200));
       },
       ""},
      {"51 include keywords", [](NotificationOptions& o) { o.include_keywords.assign(51, "k"); },
       kLists},
      {"51 urgent keywords", [](NotificationOptions& o) { o.urgent_keywords.assign(51, "k"); },
       kLists},
      {"a muted sender of 201 characters",
       [](NotificationOptions& o) { o.muted_senders = {repeat("字", 201)}; }, kLists},
      {"an exclude keyword of 201 characters",
       [](NotificationOptions& o) { o.exclude_keywords = {repeat("a", 201)}; }, kLists},
      {"seconds are checked first",
       [](NotificationOptions& o) {
         o.debounce_seconds = 0;
         o.vip_senders.assign(51, "v");
       },
       kSeconds},
  };
  for (const Case& c : cases) {
    NotificationOptions options = valid_options();
    c.change(options);
    auto checked = options.validate();
    if (c.error.empty()) {
      EXPECT_TRUE(checked.has_value()) << c.name << ": " << checked.error().message;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.name;
      EXPECT_EQ(checked.error().message, c.error) << c.name;
    }
  }
}

TEST(NotificationOptions, ApplyReplacesTheNineKeysAndKeepsTheRest) {
  model::jobs::Source source = notification_source(
      R"({"bundle_id":"com.example.chat","sender_only":false,"debounce_seconds":"x",)"
      R"("include_keywords":["old"],"custom":[1,2]})");
  const NotificationOptions options = valid_options();
  options.apply(source);
  EXPECT_FALSE(source.summary_enabled);
  EXPECT_EQ(json::write_compact(source.config),
            R"({"bundle_id":"com.example.chat","custom":[1,2],"debounce_enabled":true,)"
            R"("debounce_seconds":10,"exclude_keywords":[],"include_keywords":["会议"],)"
            R"("muted_senders":[],"sender_only":true,"urgent_keywords":[],"vip_bypass_quiet":true,)"
            R"("vip_senders":["老板"]})");

  const json::Value once = source.config;
  options.apply(source);
  EXPECT_EQ(source.config, once);
}

TEST(NotificationOptions, ApplyMakesAnObjectOfAMissingConfig) {
  for (const char* config : {"null", "[1]", "\"text\""}) {
    model::jobs::Source source = notification_source(config);
    valid_options().apply(source);
    ASSERT_TRUE(source.config.is_object()) << config;
    EXPECT_EQ(source.config.as_object()->size(), 9u) << config;
  }
}

TEST(NotificationOptions, Reading) {
  const auto& table = notification_options_table();
  auto minimal = record::from_value(
      *json::parse(R"({"summary_enabled":true,"sender_only":false,"debounce_enabled":true,)"
                   R"("debounce_seconds":30})"),
      table);
  ASSERT_TRUE(minimal.has_value()) << minimal.error().message;
  EXPECT_TRUE(minimal->summary_enabled);
  EXPECT_EQ(minimal->debounce_seconds, 30u);
  EXPECT_TRUE(minimal->include_keywords.empty());
  EXPECT_TRUE(minimal->exclude_keywords.empty());
  EXPECT_TRUE(minimal->urgent_keywords.empty());
  EXPECT_TRUE(minimal->vip_senders.empty());
  EXPECT_TRUE(minimal->muted_senders.empty());
  EXPECT_FALSE(minimal->vip_bypass_quiet);

  auto positional = record::from_value(*json::parse(R"([false,true,false,5,["a"]])"), table);
  ASSERT_TRUE(positional.has_value()) << positional.error().message;
  EXPECT_TRUE(positional->sender_only);
  EXPECT_EQ(positional->include_keywords, std::vector<std::string>{"a"});

  struct Case {
    const char* json;
    const char* error;
  };
  const Case failures[] = {
      {R"({"summary_enabled":true,"sender_only":false,"debounce_enabled":true,)"
       R"("debounce_seconds":30,"vip_senders_list":[]})",
       "unknown field `vip_senders_list`, expected one of `summary_enabled`, `sender_only`, "
       "`debounce_enabled`, `debounce_seconds`, `include_keywords`, `exclude_keywords`, "
       "`urgent_keywords`, `vip_senders`, `muted_senders`, `vip_bypass_quiet`"},
      {R"({"summary_enabled":true,"sender_only":false,"debounce_enabled":true})",
       "missing field `debounce_seconds`"},
      {R"({"summary_enabled":true,"sender_only":false,"debounce_enabled":true,)"
       R"("debounce_seconds":-1})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"summary_enabled":true,"sender_only":false,"debounce_enabled":true,)"
       R"("debounce_seconds":30,"include_keywords":null})",
       "invalid type: null, expected a sequence"},
      {R"({"summary_enabled":true,"sender_only":false,"debounce_enabled":true,)"
       R"("debounce_seconds":30,"vip_bypass_quiet":null})",
       "invalid type: null, expected a boolean"},
      {R"([true,false,true])",
       "invalid length 3, expected struct NotificationOptions with 10 elements"},
      {R"("options")", "invalid type: string \"options\", expected struct NotificationOptions"},
  };
  for (const Case& c : failures) {
    auto read = record::from_value(*json::parse(c.json), table);
    ASSERT_FALSE(read.has_value()) << c.json;
    EXPECT_EQ(read.error().message, c.error);
  }
}

}  // namespace
}  // namespace tovu::domain::notification_policy
