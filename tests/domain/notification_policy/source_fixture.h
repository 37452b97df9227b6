// Notification sources built from a config written as JSON text.
#ifndef TOVU_TESTS_DOMAIN_NOTIFICATION_POLICY_SOURCE_FIXTURE_H_
#define TOVU_TESTS_DOMAIN_NOTIFICATION_POLICY_SOURCE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/parse.h"
#include "domain/model/jobs/event_record.h"
#include "domain/model/jobs/source.h"

namespace tovu::domain::notification_policy::testing {

inline json::Value config_of(std::string_view config_json) {
  auto config = json::parse(config_json);
  EXPECT_TRUE(config.has_value()) << config_json;
  return config ? *config : json::Value();
}

inline model::jobs::Source notification_source(std::string_view config_json,
                                               std::string name = "Mail") {
  model::jobs::Source source;
  source.id = "notification-1";
  source.name = std::move(name);
  source.kind = "notification";
  source.enabled = true;
  source.sensitivity = "normal";
  source.summary_enabled = true;
  source.config = config_of(config_json);
  return source;
}

inline model::jobs::Source wechat_source(std::string_view bundle_id = "com.tencent.xinWeChat") {
  model::jobs::Source source = notification_source("{}", "微信");
  source.config["bundle_id"] = bundle_id;
  return source;
}

inline model::jobs::EventRecord event(std::string title, std::string conversation_id) {
  model::jobs::EventRecord record;
  record.id = "e";
  record.source_kind = "notification";
  record.title = std::move(title);
  record.conversation_id = std::move(conversation_id);
  record.priority = "normal";
  record.sensitivity = "normal";
  return record;
}

}  // namespace tovu::domain::notification_policy::testing

#endif  // TOVU_TESTS_DOMAIN_NOTIFICATION_POLICY_SOURCE_FIXTURE_H_
