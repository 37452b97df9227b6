/*
 * Pins down the rules that decide whether a job may be spoken, what text goes with it and how long
 * a caption stays. The functions under test are called directly on values built in each test, with
 * no store, scheduler or network behind them. Most checks pass settings, a source or a prepared
 * speech and compare the answer. The caption release check differs: it hands over a runtime that
 * the call changes in place, so it looks at the fields left behind as well as the result.
 */
#include "app/scheduler/delivery/rules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/json/parse.h"

namespace tovu::app::scheduler::delivery {
namespace {

using domain::model::settings::Settings;

// Fields other than these two keep their defaults, so the greeting checks vary by language and
// salutation alone.
Settings with(std::string language, std::string salutation) {
  Settings settings;
  settings.output_language = std::move(language);
  settings.salutation = std::move(salutation);
  return settings;
}

TEST(DeliveryRulesTest, WelcomeGreetsInTheOutputLanguageWithTheTrimmedSalutation) {
  // Three spaces trim to nothing, so the greeting drops the comma along with the name.
  EXPECT_EQ(speech_with_welcome(with("zh", "   "), true, "正文"), "欢迎回来。\n正文");
  EXPECT_EQ(speech_with_welcome(with("en", " Ada "), true, "Body"), "Welcome back, Ada.\nBody");
  EXPECT_EQ(speech_with_welcome(with("en", ""), true, "Body"), "Welcome back.\nBody");
  // The language code is matched by exact case: "EN" is not "en" and gets the Chinese greeting.
  EXPECT_EQ(speech_with_welcome(with("EN", "Ada"), true, "x"), "欢迎回来，Ada。\nx");
  EXPECT_EQ(speech_with_welcome(with("en-US", "Ada"), false, ""), "");
  EXPECT_EQ(welcome_greeting(with("zh", " 先生 ")), "欢迎回来，先生。");
}

TEST(DeliveryRulesTest, SourceAllowsSpeechByKindSummaryAndSenderOnly) {
  struct Case {
    bool enabled;
    bool summary;
    std::string source_kind;
    std::string config;
    std::string job_kind;
    bool allowed;
  };
  // A disabled source refuses even with summaries on. With summaries off, "speak" still passes but
  // "event" does not. The sender-only exception needs a notification source and a JSON true: the
  // string "true" or an array as config counts as not set.
  const std::vector<Case> cases = {
      {false, true, "webhook", "{}", "speak", false},
      {true, false, "webhook", "{}", "speak", true},
      {true, true, "webhook", "{}", "event", true},
      {true, false, "webhook", R"({"sender_only":true})", "event", false},
      {true, false, "notification", R"({"sender_only":true})", "webhook_batch", true},
      {true, false, "notification", R"({"sender_only":"true"})", "event", false},
      {true, false, "notification", "[]", "event", false},
  };
  for (const Case& each : cases) {
    domain::model::jobs::Source source;
    source.enabled = each.enabled;
    source.summary_enabled = each.summary;
    source.kind = each.source_kind;
    // The parse result is dereferenced unchecked, so each config in the table must be valid JSON.
    source.config = *json::parse(each.config);
    EXPECT_EQ(source_allows_speech(source, each.job_kind), each.allowed) << each.source_kind << each.config;
  }
}

TEST(DeliveryRulesTest, CacheScopeTurnsFalseAfterAnySpeechChange) {
  Settings prepared;
  integrations::services::speech::provider::ResolvedSpeech current{prepared, "", std::string(64, 'a')};
  EXPECT_TRUE(speech_cache_scope_matches(prepared, std::string(64, 'a'), current));
  EXPECT_FALSE(speech_cache_scope_matches(prepared, std::string(64, 'b'), current));
  // Starts again from the matching value before each edit, so a mismatch can come only from the
  // one field changed.
  auto changed = current;
  changed.settings.speech.speed += 0.5f;
  EXPECT_FALSE(speech_cache_scope_matches(prepared, std::string(64, 'a'), changed));
  changed = current;
  changed.settings.output_language = "en";
  EXPECT_FALSE(speech_cache_scope_matches(prepared, std::string(64, 'a'), changed));
  changed = current;
  changed.settings.caption_mode = "only";
  EXPECT_FALSE(speech_cache_scope_matches(prepared, std::string(64, 'a'), changed));
}

TEST(DeliveryRulesTest, CaptionDurationCountsCharactersWithinItsBounds) {
  EXPECT_EQ(subtitle::subtitle_duration_ms("zh", ""), 4500u);
  // Ten characters are thirty bytes in UTF-8; the length is counted in characters.
  EXPECT_EQ(subtitle::subtitle_duration_ms("zh", "一二三四五六七八九十"), 4800u);
  EXPECT_EQ(subtitle::subtitle_duration_ms("en", std::string(100, 'a')), 10500u);
  // "En" does not match "en", so the same 100 letters last 12000 ms, not 10500.
  EXPECT_EQ(subtitle::subtitle_duration_ms("En", std::string(100, 'a')), 12000u);
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "字";
  EXPECT_EQ(subtitle::subtitle_duration_ms("zh", sixty), 12000u);
}

TEST(DeliveryRulesTest, QuotaNoticeFallsBackToTheStandardText) {
  EXPECT_EQ(quota_notice(std::nullopt), "语音余额或额度不足，已切换为纯字幕显示");
  EXPECT_EQ(quota_notice("余额不足"), "余额不足");
}

TEST(DeliveryRulesTest, ReleasingACaptionForgetsTheJobAndKeepsAPausedOne) {
  struct Case {
    bool paused;
    bool interrupted;
    std::optional<std::string> paused_before;
    std::optional<std::string> paused_after;
  };
  // The job is remembered as paused only when the runtime is paused, the release is no
  // interruption and no other job is held already.
  const std::vector<Case> cases = {
      {true, false, std::nullopt, "j"},
      {true, true, std::nullopt, std::nullopt},
      {true, false, "other", "other"},
      {false, false, std::nullopt, std::nullopt},
  };
  for (const Case& each : cases) {
    core::runtime::Runtime runtime;
    runtime.paused = each.paused;
    runtime.caption_job = "j";
    runtime.paused_caption_job = each.paused_before;
    runtime.manual_grant = "j";
    runtime.granted_jobs = {"j", "k"};
    // The result follows the paused flag, even for an interrupted release that remembers nothing.
    EXPECT_EQ(subtitle::release_subtitle_runtime(runtime, "j", each.interrupted), each.paused);
    EXPECT_FALSE(runtime.caption_job);
    EXPECT_EQ(runtime.paused_caption_job, each.paused_after);
    EXPECT_FALSE(runtime.manual_grant);
    EXPECT_EQ(runtime.granted_jobs, std::set<std::string>{"k"});
  }
  // Releasing "j" while "x" owns the caption and the grant must leave both with "x".
  core::runtime::Runtime other;
  other.caption_job = "x";
  other.manual_grant = "x";
  (void)subtitle::release_subtitle_runtime(other, "j", false);
  EXPECT_EQ(other.caption_job, std::optional<std::string>("x"));
  EXPECT_EQ(other.manual_grant, std::optional<std::string>("x"));
}

}  // namespace
}  // namespace tovu::app::scheduler::delivery
