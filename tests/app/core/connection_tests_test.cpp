/*
 * Checks how a kind string becomes a test and a target, how long the fixed prompt texts are, and
 * what a test's outcome leaves in the core. The last test works on the shared core: mail proofs go
 * into its database, and the billing block sits in its runtime state.
 */
#include "app/core/connection_tests.h"

#include <gtest/gtest.h>

#include "app/core/sources.h"
#include "base/json/write.h"
#include "core_fixture.h"
#include "storage/config_file.h"

namespace tovu::app::core::connection_tests {
namespace {

TEST(ConnectionTests, KindsRouteByTheirExactNames) {
  EXPECT_EQ(route("voice_preview_lang_en").kind, Kind::voice_preview);
  EXPECT_EQ(route("voice_preview_lang_en").target, "lang_en");
  // The target is whatever follows the prefix, so with nothing after it the target is empty.
  EXPECT_EQ(route("voice_preview_").target, "");
  EXPECT_EQ(route("minimax_original").kind, Kind::minimax_site);
  EXPECT_EQ(route("minimax_original").target, "original");
  EXPECT_EQ(route("minimax_cn").target, "cn");
  // Nothing is trimmed or lower-cased, so "mail " with its space is no match, and minimax_ with an
  // unlisted site is none either.
  for (std::string_view unknown : {"minimax_custom", "", "Summary", "mail "}) {
    EXPECT_EQ(route(unknown).kind, Kind::unknown) << unknown;
  }
}

TEST(ConnectionTests, TheFixedPromptRulesAndEventKeepTheirBytes) {
  EXPECT_EQ(language_rule("en").size(), 738u);
  EXPECT_EQ(language_rule("zh").size(), 747u);
  // Language codes are case-sensitive too: EN gets the zh rule.
  EXPECT_EQ(language_rule("EN"), language_rule("zh"));
  EXPECT_EQ(style_rule("detailed").size(), 233u);
  EXPECT_EQ(style_rule("concise").size(), 154u);
  EXPECT_TRUE(style_rule("standard").empty());
  EXPECT_EQ(json::write_compact(test_content()),
            R"({"events":[{"body":"This is a test record. No user data is included.","id":"tovu-connection-test",)"
            R"("source":"TOVU local test","title":"Connection test"}]})");
}

TEST(ConnectionTests, ProofsAndTheBillingBlock) {
  auto& h = testing::CoreHarness::get();
  auto& core = h.core();
  auto mail = h.run(core.db().source("mail-env"));
  ASSERT_TRUE(mail && *mail);
  // A copy under its own ID, so the environment mailbox's start-up proof stays for the start test.
  domain::model::jobs::Source copy = **mail;
  copy.id = "mail-proof-copy";
  ASSERT_TRUE(h.run(record_mail_proof(core, copy, "pw", true)));
  EXPECT_EQ(h.run(core.db().meta_value("mail_test:mail-proof-copy")).value_or(std::nullopt),
            sources::mail_test_signature(core.db().config_files()->revision_key(), copy.config, "pw"));
  // A failed test overwrites the signature with an empty string and keeps the row, so the earlier
  // pass no longer counts.
  ASSERT_TRUE(h.run(record_mail_proof(core, copy, "pw", false)));
  EXPECT_EQ(h.run(core.db().meta_value("mail_test:mail-proof-copy")).value_or(std::nullopt),
            std::optional<std::string>(""));

  // The pair is account and message. Clearing compares the account, so acct-b leaves the block and
  // acct-a removes it.
  core.runtime().lock_anyway()->tts_billing_blocked = std::pair<std::string, std::string>{"acct-a", "余额不足"};
  clear_billing_block(core, "acct-b");
  EXPECT_TRUE(core.runtime().lock_anyway()->tts_billing_blocked);
  clear_billing_block(core, "acct-a");
  EXPECT_FALSE(core.runtime().lock_anyway()->tts_billing_blocked);
}

}  // namespace
}  // namespace tovu::app::core::connection_tests
