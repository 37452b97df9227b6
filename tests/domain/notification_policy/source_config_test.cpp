#include "domain/notification_policy/source_config.h"

#include <gtest/gtest.h>

#include "source_fixture.h"

namespace tovu::domain::notification_policy {
namespace {

using testing::notification_source;

TEST(DebounceSeconds, ReadsTheConfig) {
  struct Case {
    const char* config;
    std::uint64_t seconds;
  };
  const Case cases[] = {
      {R"({"debounce_enabled":false,"debounce_seconds":10})", 0},
      {R"({"debounce_enabled":false})", 0},
      {R"({"debounce_enabled":true,"debounce_seconds":10})", 10},
      {R"({"debounce_enabled":true,"debounce_seconds":0})", 1},
      {R"({"debounce_enabled":true,"debounce_seconds":600})", 60},
      {R"({"debounce_enabled":true,"debounce_seconds":60})", 60},
      {R"({"debounce_enabled":true,"debounce_seconds":12.5})", 30},
      {R"({"debounce_enabled":true,"debounce_seconds":10.0})", 30},
      {R"({"debounce_enabled":true,"debounce_seconds":"10"})", 30},
      {R"({"debounce_enabled":true,"debounce_seconds":-5})", 30},
      {R"({"debounce_enabled":true,"debounce_seconds":null})", 30},
      {R"({"debounce_enabled":"false","debounce_seconds":10})", 10},
      {R"({"debounce_seconds":18446744073709551615})", 60},
      {R"({})", 30},
      {R"(null)", 30},
      {R"([false])", 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(debounce_seconds(notification_source(c.config)), c.seconds) << c.config;
  }
}

TEST(ValidateConfig, ChecksSwitchesAndSeconds) {
  const std::string kSwitch = "通知播报选项须为开关值";
  const std::string kSeconds = "合并等待时长须为1至60秒";
  struct Case {
    const char* config;
    std::string error;  // empty: valid
  };
  const Case cases[] = {
      {R"({"bundle_id":"com.example.chat"})", ""},
      {R"({"sender_only":true,"debounce_enabled":false,"vip_bypass_quiet":true,)"
       R"("debounce_seconds":60})",
       ""},
      {R"({"debounce_seconds":1})", ""},
      {R"({"sender_only":null})", ""},
      {R"({})", ""},
      {R"(null)", ""},
      {R"([1])", ""},
      {R"({"sender_only":"true"})", kSwitch},
      {R"({"debounce_enabled":1})", kSwitch},
      {R"({"vip_bypass_quiet":[]})", kSwitch},
      {R"({"debounce_seconds":0})", kSeconds},
      {R"({"debounce_seconds":61})", kSeconds},
      {R"({"debounce_seconds":-5})", kSeconds},
      {R"({"debounce_seconds":5.5})", kSeconds},
      {R"({"debounce_seconds":"5"})", kSeconds},
      {R"({"debounce_seconds":true,"sender_only":"x"})", kSwitch},
  };
  for (const Case& c : cases) {
    auto checked = validate_config(notification_source(c.config));
    if (c.error.empty()) {
      EXPECT_TRUE(checked.has_value()) << c.config << ": " << checked.error().message;
    } else {
      ASSERT_FALSE(checked.has_value()) << c.config;
      EXPECT_EQ(checked.error().message, c.error) << c.config;
    }
  }
}

TEST(ValidateConfig, ChecksOnlyNotificationSources) {
  model::jobs::Source source = notification_source(R"({"sender_only":"yes","debounce_seconds":0})");
  source.kind = "sms";
  EXPECT_TRUE(validate_config(source).has_value());
}

TEST(SenderOnly, NeedsANotificationSourceAndTrue) {
  EXPECT_TRUE(sender_only(notification_source(R"({"sender_only":true})")));
  EXPECT_FALSE(sender_only(notification_source(R"({"sender_only":false})")));
  EXPECT_FALSE(sender_only(notification_source(R"({"sender_only":"true"})")));
  EXPECT_FALSE(sender_only(notification_source(R"({})")));
  EXPECT_FALSE(sender_only(notification_source(R"(null)")));
  model::jobs::Source mail = notification_source(R"({"sender_only":true})");
  mail.kind = "mail";
  EXPECT_FALSE(sender_only(mail));
}

TEST(PolicyChanged, CountsWhatChangesTheAnnouncement) {
  const char* kBase =
      R"({"bundle_id":"com.example.chat","sender_only":false,"debounce_seconds":10,)"
      R"("include_keywords":["a"]})";
  struct Case {
    const char* name;
    void (*change)(model::jobs::Source&);
    bool changed;
  };
  const Case cases[] = {
      {"nothing", [](model::jobs::Source&) {}, false},
      {"debounce_seconds", [](model::jobs::Source& s) { s.config["debounce_seconds"] = 20; },
       false},
      {"keywords",
       [](model::jobs::Source& s) { s.config["include_keywords"] = json::Value::array({"b"}); },
       false},
      {"enabled", [](model::jobs::Source& s) { s.enabled = false; }, false},
      {"summary_enabled", [](model::jobs::Source& s) { s.summary_enabled = false; }, true},
      {"sender_only", [](model::jobs::Source& s) { s.config["sender_only"] = true; }, true},
      {"sender_only as a string", [](model::jobs::Source& s) { s.config["sender_only"] = "true"; },
       false},
      {"name", [](model::jobs::Source& s) { s.name = "Other"; }, true},
      {"bundle_id", [](model::jobs::Source& s) { s.config["bundle_id"] = "com.example.other"; },
       true},
      {"bundle_id removed",
       [](model::jobs::Source& s) { s.config.as_object()->erase("bundle_id"); }, true},
  };
  const model::jobs::Source old_source = notification_source(kBase);
  for (const Case& c : cases) {
    model::jobs::Source new_source = old_source;
    c.change(new_source);
    EXPECT_EQ(policy_changed(old_source, new_source), c.changed) << c.name;
  }

  // A bundle_id that is absent equals one given as null; values compare as JSON values.
  model::jobs::Source absent = notification_source("{}");
  model::jobs::Source null_id = notification_source(R"({"bundle_id":null})");
  EXPECT_FALSE(policy_changed(absent, null_id));
  model::jobs::Source no_config = notification_source("null");
  EXPECT_FALSE(policy_changed(no_config, null_id));
  EXPECT_FALSE(policy_changed(notification_source(R"({"bundle_id":{"b":1,"a":[2]}})"),
                              notification_source(R"({"bundle_id":{"a":[2],"b":1}})")));
  EXPECT_TRUE(policy_changed(notification_source(R"({"bundle_id":1})"),
                             notification_source(R"({"bundle_id":1.0})")));
}

}  // namespace
}  // namespace tovu::domain::notification_policy
