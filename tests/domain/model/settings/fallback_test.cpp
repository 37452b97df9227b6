// The summary section's fallback helpers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "domain/model/settings/summary.h"

namespace tovu::domain::model::settings {
namespace {

// Fills a default SummarySettings field by field and checks what the section derives from it: the
// base URL for the fallback, the whole fallback target, and the origin bound to a credential slot.
// White space around a value is trimmed, and a URL, model or origin that is blank after trimming
// counts as not set.
TEST(SummaryFallback, EffectiveBaseUrl) {
  struct Case {
    std::string_view base_url;
    std::string_view fallback_base_url;
    std::string_view expected;
  };
  const Case cases[] = {
      {"https://a/v1", " https://b/v1 ", "https://b/v1"},
      {" https://a/v1\t", "   ", "https://a/v1"},
      {"https://a/v1", "\u3000\n", "https://a/v1"},  // ideographic space is white space
      {"  ", "", ""},
  };
  for (const Case& c : cases) {
    SummarySettings summary;
    summary.base_url = c.base_url;
    summary.fallback_base_url = c.fallback_base_url;
    EXPECT_EQ(summary.effective_fallback_base_url(), c.expected) << c.fallback_base_url;
  }
}

TEST(SummaryFallback, Target) {
  struct Case {
    bool enabled;
    std::string_view model;
    bool reuse_key;
    std::string_view fallback_base_url;
    std::optional<FallbackTarget> expected;
  };
  // A target needs both the enabled flag and a model that is not blank. The reuse flag picks the
  // credential slot: true gives "summary", false gives "summary_fallback".
  const Case cases[] = {
      {false, "gpt", true, "", std::nullopt},
      {true, "", true, "", std::nullopt},
      {true, " \t ", true, "", std::nullopt},
      {true, "  gpt-mini  ", true, "", FallbackTarget{"https://a/v1", "gpt-mini", "summary"}},
      {true, "m", false, " https://b/v1 ", FallbackTarget{"https://b/v1", "m", "summary_fallback"}},
  };
  for (const Case& c : cases) {
    SummarySettings summary;
    summary.base_url = " https://a/v1 ";
    summary.fallback_enabled = c.enabled;
    summary.fallback_model = c.model;
    summary.fallback_reuse_key = c.reuse_key;
    summary.fallback_base_url = c.fallback_base_url;
    EXPECT_EQ(summary.fallback_target(), c.expected) << c.model;
  }
}

TEST(SummaryFallback, BoundOriginForSlot) {
  SummarySettings summary;
  summary.credential_origin = " https://a ";
  summary.fallback_credential_origin = "https://b";
  EXPECT_EQ(summary.bound_origin_for_slot("summary"), "https://a");
  EXPECT_EQ(summary.bound_origin_for_slot("summary_fallback"), "https://b");
  // Slot names match exactly, so a different case or a trailing space finds no origin.
  for (std::string_view other : {"Summary", "SUMMARY_FALLBACK", "summary ", "", "tts_openai"}) {
    EXPECT_EQ(summary.bound_origin_for_slot(other), std::nullopt) << other;
  }

  // The answer is a view into the section's own origin.
  const std::optional<std::string_view> view = summary.bound_origin_for_slot("summary");
  ASSERT_TRUE(view);
  // The stored origin begins with one space, so the trimmed view starts at offset 1 of the same
  // buffer. Such a view must not be used after the origin is reassigned.
  EXPECT_EQ(view->data(), summary.credential_origin->data() + 1);

  // A blank origin and an absent one give the same answer.
  summary.credential_origin = "   ";
  summary.fallback_credential_origin.reset();
  EXPECT_EQ(summary.bound_origin_for_slot("summary"), std::nullopt);
  EXPECT_EQ(summary.bound_origin_for_slot("summary_fallback"), std::nullopt);
}

}  // namespace
}  // namespace tovu::domain::model::settings
