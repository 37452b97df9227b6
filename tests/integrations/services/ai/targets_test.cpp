/*
 * Checks how settings and stored keys become the targets of a summary request, and when a key may
 * be used at all. A key with a recorded origin may go only to that origin. A problem with the
 * primary target fails the whole call, whereas a problem with the fallback just leaves it out;
 * calling fallback_target directly gives the reason. The fingerprint condenses settings and keys
 * so that a change in either can be noticed.
 */
#include "integrations/services/ai/targets.h"

#include <gtest/gtest.h>

#include <map>

#include "base/digest.h"

namespace tovu::integrations::services {
namespace {

using domain::model::settings::Settings;
using domain::summary_retry::SummaryFailureKind;

// Stands in for the key store. An absent slot yields an empty optional and failing_slot yields an
// error, two outcomes the code under test has to tell apart.
struct Secrets {
  std::map<std::string, std::string, std::less<>> values;
  std::optional<std::string> failing_slot;

  // The returned function points back to this object, which must outlive it. A temporary Secrets
  // works below because it lives until the end of the full expression that uses the reader.
  SecretReader reader() const {
    return [this](std::string_view slot) -> Result<std::optional<std::string>> {
      if (failing_slot && *failing_slot == slot) return fail("密钥读取失败");
      // The map's transparent comparison lets a string_view be looked up without building a
      // string.
      auto it = values.find(slot);
      if (it == values.end()) return std::optional<std::string>();
      return std::optional<std::string>(it->second);
    };
  }
};

Settings configured() {
  Settings settings;
  settings.summary.base_url = "https://api.example.com/v1";
  settings.summary.model = "gpt-4o";
  return settings;
}

TEST(OriginCheck, BindsAKeyToTheAddressItWasSavedFor) {
  // Without a recorded origin, or with a blank one, there is nothing to compare, so not even an
  // unusable address is an error.
  EXPECT_TRUE(check_summary_origin(std::nullopt, "not a url", kMainLabel).has_value());
  EXPECT_TRUE(check_summary_origin(" ", "not a url", kMainLabel).has_value());
  // Blanks around the origin and the path of the address do not count; scheme, host and port do.
  EXPECT_TRUE(check_summary_origin(" https://api.example.com ", "https://api.example.com/v1", kMainLabel));
  auto moved = check_summary_origin("https://api.example.com", "https://other.example.com/v1", kMainLabel);
  ASSERT_FALSE(moved.has_value());
  EXPECT_EQ(moved.error().message, "AI 摘要服务地址已更换，请重新保存新地址对应的 API Key");
  EXPECT_EQ(moved.error().kind, SummaryFailureKind::configuration);
  auto invalid = check_summary_origin("https://api.example.com", "::bad", kMainLabel);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_EQ(invalid.error().message, "AI 摘要服务地址无效");
  // The port belongs to the origin: 8443 differs from the default 443 of https. The label passed
  // in decides which service the message names.
  auto port = check_summary_origin("https://api.example.com", "https://api.example.com:8443/v1", kFallbackLabel);
  ASSERT_FALSE(port.has_value());
  EXPECT_EQ(port.error().message, "回退模型服务地址已更换，请重新保存新地址对应的 API Key");
}

TEST(SummaryTarget, ResolvesThePrimaryTargetOrFailsWithItsReason) {
  Secrets secrets{{{"summary", " sk-main "}}};
  Settings settings = configured();
  auto targets = summary_target(settings, secrets.reader());
  ASSERT_TRUE(targets.has_value());
  EXPECT_EQ(targets->api_key, " sk-main ") << "the key is used untrimmed";
  EXPECT_EQ(targets->settings, settings.summary);
  // configured() sets no language, so this is the default.
  EXPECT_EQ(targets->output_language, "zh");
  EXPECT_FALSE(targets->fallback.has_value());
  EXPECT_EQ(targets->fingerprint, credentials_fingerprint(settings, secrets.reader()));

  settings.summary.model = "  ";
  EXPECT_EQ(summary_target(settings, secrets.reader()).error().message, "Summary model is required");
  settings = configured();
  settings.summary.credential_origin = "https://api.example.com";
  // The host no longer matches the recorded origin, so the call fails before a target with the key
  // exists.
  settings.summary.base_url = "https://evil.example.net/v1";
  EXPECT_EQ(summary_target(settings, secrets.reader()).error().message,
            "AI 摘要服务地址已更换，请重新保存新地址对应的 API Key");
  settings = configured();
  // A key of blanks counts as missing, although a key with blanks around it is used as it stands.
  Secrets blank{{{"summary", "  "}}};
  auto missing = summary_target(settings, blank.reader());
  EXPECT_EQ(missing.error().message, "Summary API key is not configured");
  EXPECT_EQ(missing.error().kind, SummaryFailureKind::configuration);
  Secrets failing;
  failing.failing_slot = "summary";
  auto unreadable = summary_target(settings, failing.reader());
  // A read error keeps its own text instead of being reported as a missing key.
  EXPECT_EQ(unreadable.error().message, "密钥读取失败");
  EXPECT_EQ(unreadable.error().kind, SummaryFailureKind::configuration);
}

TEST(SummaryTarget, GivesAFallbackOnlyWhenItsOriginAndKeyAllowIt) {
  Secrets secrets{{{"summary", "sk-main"}, {"summary_fallback", "sk-fb"}}};
  Settings settings = configured();
  settings.summary.fallback_enabled = true;
  // No fallback address is set, so the main one is inherited. The model name is trimmed here,
  // unlike that of the primary target.
  settings.summary.fallback_model = " backup ";
  settings.summary.fallback_reuse_key = true;
  auto reuse = summary_target(settings, secrets.reader());
  ASSERT_TRUE(reuse->fallback.has_value());
  EXPECT_EQ(reuse->fallback->api_key, "sk-main");
  EXPECT_EQ(reuse->fallback->settings.model, "backup");
  EXPECT_EQ(reuse->fallback->settings.base_url, "https://api.example.com/v1");
  // The fallback's own settings have the fallback switched off, so it cannot lead to a further
  // one.
  EXPECT_FALSE(reuse->fallback->settings.fallback_enabled);

  // The main key without a recorded origin stays with the main address.
  settings.summary.fallback_base_url = "https://other.example.com/v1";
  EXPECT_FALSE(summary_target(settings, secrets.reader())->fallback.has_value());
  // The call above still succeeds with its primary target; the reason for the missing fallback
  // shows only here.
  EXPECT_EQ(fallback_target(settings.summary, secrets.reader()).error().message,
            "回退模型服务地址已更换，请重新保存新地址对应的 API Key");

  // A key of its own without a recorded origin is accepted for the other address, which the reused
  // main key was not.
  settings.summary.fallback_reuse_key = false;
  auto own = summary_target(settings, secrets.reader());
  ASSERT_TRUE(own->fallback.has_value());
  EXPECT_EQ(own->fallback->api_key, "sk-fb");
  EXPECT_EQ(own->fallback->settings.base_url, "https://other.example.com/v1");
  settings.summary.fallback_credential_origin = "https://third.example.com";
  EXPECT_FALSE(summary_target(settings, secrets.reader())->fallback.has_value());

  // Clears the mismatch from the step before, so that the missing key is the one reason left.
  settings.summary.fallback_credential_origin.reset();
  Secrets no_fallback_key{{{"summary", "sk-main"}}};
  EXPECT_FALSE(summary_target(settings, no_fallback_key.reader())->fallback.has_value());
  EXPECT_EQ(fallback_target(settings.summary, no_fallback_key.reader()).error().message, "回退模型 API Key 尚未配置");
  settings.summary.fallback_reuse_key = true;
  // Back to the main address, otherwise the origin check could answer before the key is looked up.
  settings.summary.fallback_base_url.clear();
  EXPECT_EQ(fallback_target(settings.summary, Secrets{}.reader()).error().message,
            "主 AI 摘要 API Key 尚未配置，无法复用给回退模型");
  settings.summary.fallback_model = " ";
  EXPECT_FALSE(summary_target(settings, secrets.reader())->fallback.has_value());
  EXPECT_EQ(fallback_target(settings.summary, secrets.reader()).error().message, "请先开启回退模型并填写模型标识");
}

TEST(Fingerprint, DigestsTheThirteenFieldsAndChangesWithEachInput) {
  Secrets secrets{{{"summary", "sk-main"}}};
  Settings settings = configured();
  settings.summary.credential_origin = "https://a\"b";
  // Thirteen fields joined by bars, empty ones included. The origin is written as Some("...") with
  // its inner quote escaped, or None when absent. The main key enters as its own digest, and the
  // absent fallback key leaves the last field empty.
  const std::string expected = digest::sha256_hex(
      "zh|https://api.example.com/v1|gpt-4o|standard|16384|Some(\"https://a\\\"b\")|false|||true|None|" +
      digest::sha256_hex("sk-main") + "|");
  const std::string base = credentials_fingerprint(settings, secrets.reader());
  EXPECT_EQ(base, expected);
  EXPECT_EQ(credentials_fingerprint(settings, secrets.reader()), base);
  Secrets blank_fallback{{{"summary", "sk-main"}, {"summary_fallback", " "}}};
  // A blank fallback key counts as no key and leaves the fingerprint as it was.
  EXPECT_EQ(credentials_fingerprint(settings, blank_fallback.reader()), base);
  // Edits a fresh copy each time, so the changes do not add up and each check proves its one
  // input.
  auto changed = [&](auto edit, const Secrets& keys) {
    Settings copy = settings;
    edit(copy);
    return credentials_fingerprint(copy, keys.reader()) != base;
  };
  EXPECT_TRUE(changed([](Settings& s) { s.summary.style = "concise"; }, secrets));
  EXPECT_TRUE(changed([](Settings& s) { s.summary.context_tokens = 8192; }, secrets));
  EXPECT_TRUE(changed([](Settings& s) { s.output_language = "en"; }, secrets));
  EXPECT_TRUE(changed([](Settings&) {}, Secrets{{{"summary", "sk-other"}}}));
  EXPECT_TRUE(changed([](Settings&) {}, Secrets{{{"summary", "sk-main"}, {"summary_fallback", "x"}}}));
  Secrets failing;
  failing.failing_slot = "summary";
  Settings plain = configured();
  // A failed read is digested like an absent key, so the fingerprint alone cannot tell the two
  // apart.
  EXPECT_EQ(credentials_fingerprint(plain, failing.reader()), credentials_fingerprint(plain, Secrets{}.reader()));
}

}  // namespace
}  // namespace tovu::integrations::services
