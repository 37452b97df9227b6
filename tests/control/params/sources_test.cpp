// The source methods.
#include <gtest/gtest.h>

#include "domain/record/helpers.h"
#include "support.h"

namespace tovu::control::params::testing {
namespace {

using domain::record::testing::text_failure;

// Two plain texts, both required. What they may contain is left to later checks, as the `fax` case
// shows.
TEST(CreateSource, NameAndKind) {
  EXPECT_EQ(read_as<CreateSourceParams>(Method::create_source,
                                        R"({"name": "Hooks", "kind": "webhook"})"),
            (CreateSourceParams{"Hooks", "webhook"}));
  // Kinds are the source rules' to judge.
  EXPECT_EQ(read_as<CreateSourceParams>(Method::create_source, R"(["n", "fax"])").kind, "fax");
  // A new source cannot be given its other settings here: `enabled` is a key of a full source, and
  // this record refuses it.
  expect_cases({
      {Method::create_source, R"({"name": "n"})", "missing field `kind`"},
      {Method::create_source, R"({"name": "n", "kind": "mail", "enabled": true})",
       "unknown field `enabled`, expected `name` or `kind`"},
  });
}

// Two rules meet in this record. The source inside ignores keys it does not know, so `extra` is
// read over, while the parameters around it refuse them.
TEST(SaveSource, ReadsAnOpenSource) {
  const auto params = read_as<SaveSourceParams>(
      Method::save_source,
      R"({"source": {"id": "a", "name": "n", "kind": "mail", "enabled": true,
                     "sensitivity": "normal", "summary_enabled": true, "config": {},
                     "created_at": 0, "extra": 1}})");
  EXPECT_EQ(params.source.id, "a");
  // The text gives no revision and no token hint. They read as 0 and as nothing, so a client that
  // does not know these keys can still save.
  EXPECT_EQ(params.source.revision, 0u);
  EXPECT_EQ(params.source.token_hint, std::nullopt);
  EXPECT_EQ(params.source.config, json::Value::object());
  // In the last case the inner source is empty and lacks its required keys too, but the unknown
  // outer key is what gets reported.
  expect_cases({
      {Method::save_source, R"({"source": {"id": "a"}})", "missing field `name`"},
      {Method::save_source, R"({"source": null})", "invalid type: null, expected struct Source"},
      {Method::save_source, R"({"source": {}, "id": "a"})",
       "unknown field `id`, expected `source`"},
  });
}

TEST(TestConnection, SourceIsOptional) {
  // Compares two reads with each other, so a null source_id and an absent one cannot drift apart.
  EXPECT_EQ(read_as<TestConnectionParams>(Method::test_connection,
                                          R"({"kind": "mail", "source_id": null})"),
            read_as<TestConnectionParams>(Method::test_connection, R"({"kind": "mail"})"));
  EXPECT_EQ(read_as<TestConnectionParams>(Method::test_connection,
                                          R"({"kind": "mail", "source_id": "s"})")
                .source_id,
            "s");
  // Optional means absent or null, not any type: the number 5 is still refused. The kind is needed
  // even when a source is named.
  expect_cases({
      {Method::test_connection, R"({"kind": "mail", "source_id": 5})",
       "invalid type: integer `5`, expected a string"},
      {Method::test_connection, R"({"source_id": "s"})", "missing field `kind`"},
  });
}

// The list of bundles is required but may be empty, which lets a client clear its selection
// without a special value.
TEST(SaveNotificationApps, BundlesSourceAndOptions) {
  const auto bare = read_as<SaveNotificationAppsParams>(Method::save_notification_apps,
                                                        R"({"bundle_ids": []})");
  EXPECT_TRUE(bare.bundle_ids.empty());
  EXPECT_EQ(bare.source_id, std::nullopt);
  EXPECT_EQ(bare.options, std::nullopt);
  // A null for the options reads as no options, the same as leaving the key out. An empty object
  // does not, as the last failing case shows.
  EXPECT_EQ(read_as<SaveNotificationAppsParams>(Method::save_notification_apps,
                                                R"({"bundle_ids": ["a"], "options": null})")
                .options,
            std::nullopt);
  // The options give four of the five keyword and sender lists' neighbours but only one list,
  // vip_senders. The lists left out must read as empty.
  const auto full = read_as<SaveNotificationAppsParams>(
      Method::save_notification_apps,
      R"({"bundle_ids": ["com.example.chat", "com.example.mail"], "source_id": "n1",
          "options": {"summary_enabled": true, "sender_only": false, "debounce_enabled": true,
                      "debounce_seconds": 90, "vip_senders": ["Ann"]}})");
  EXPECT_EQ(full.bundle_ids, (std::vector<std::string>{"com.example.chat", "com.example.mail"}));
  EXPECT_EQ(full.source_id, "n1");
  // Must be an ASSERT: the lines after it look inside the options.
  ASSERT_TRUE(full.options.has_value());
  // Limits are checked after the read (90 s is over the limit).
  EXPECT_EQ(full.options->debounce_seconds, 90u);
  EXPECT_EQ(full.options->vip_senders, std::vector<std::string>{"Ann"});
  EXPECT_TRUE(full.options->include_keywords.empty());
  // Once options are given, their flags have to be given as well: {} fails for want of
  // summary_enabled. In the bundle list a single wrong element fails the whole read.
  expect_cases({
      {Method::save_notification_apps, "{}", "missing field `bundle_ids`"},
      {Method::save_notification_apps, R"({"bundle_ids": null})",
       "invalid type: null, expected a sequence"},
      {Method::save_notification_apps, R"({"bundle_ids": ["a", 1]})",
       "invalid type: integer `1`, expected a string"},
      {Method::save_notification_apps, R"({"bundle_ids": "a"})",
       "invalid type: string \"a\", expected a sequence"},
      {Method::save_notification_apps,
       R"({"bundle_ids": [], "options": {"summary_enabled": true, "sender_only": false,
           "debounce_enabled": true, "debounce_seconds": 5, "mute": true}})",
       "unknown field `mute`, expected one of `summary_enabled`, `sender_only`, "
       "`debounce_enabled`, `debounce_seconds`, `include_keywords`, `exclude_keywords`, "
       "`urgent_keywords`, `vip_senders`, `muted_senders`, `vip_bypass_quiet`"},
      {Method::save_notification_apps, R"({"bundle_ids": [], "options": {}})",
       "missing field `summary_enabled`"},
  });
}

// Topics are free text, including text outside ASCII, and keep the order they were sent in.
TEST(SaveSmsTopics, SourceAndTopics) {
  EXPECT_EQ(read_as<SaveSmsTopicsParams>(Method::save_sms_topics,
                                         R"({"source_id": "sms", "topics": ["bank", "验证码"]})"),
            (SaveSmsTopicsParams{"sms", {"bank", "验证码"}}));
  expect_cases({
      {Method::save_sms_topics, R"({"source_id": "sms"})", "missing field `topics`"},
      {Method::save_sms_topics, R"({"source_id": "sms", "topics": [null]})",
       "invalid type: null, expected a string"},
  });
  // Column 31 is the space before the opening brace at 32: the map is refused on sight, before any
  // of it is taken in.
  EXPECT_EQ(text_failure(R"({"source_id": "sms", "topics": {}})", save_sms_topics_params_table()),
            "invalid type: map, expected a sequence at line 1 column 31");
}

// The three methods share IdParams, so a change to that record changes what all of them accept.
TEST(SourceIdentifierMethods, RequireATextIdentifier) {
  for (Method method : {Method::delete_source, Method::get_source_token,
                        Method::rotate_source_token}) {
    // The identifier has to be text. A number is not turned into one, and the key is matched with
    // its case, so `ID` is unknown.
    EXPECT_EQ(read_as<IdParams>(method, R"({"id": "s1"})").id, "s1");
    expect_cases({
        {method, R"({"id": 7})", "invalid type: integer `7`, expected a string"},
        {method, "{}", "missing field `id`"},
        {method, R"({"ID": "s1"})", "unknown field `ID`, expected `id`"},
    });
  }
}

}  // namespace
}  // namespace tovu::control::params::testing
