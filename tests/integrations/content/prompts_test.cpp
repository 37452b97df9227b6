// The fixed prompt texts of the summary pipeline, as sent.
#include "integrations/content/prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "integrations/services/ai/prompts.h"

namespace tovu::integrations::content::prompts {
namespace {

// The two sizes count bytes, so a style text that grows or shrinks by one character fails here
// before its wording is looked at.
TEST(ContentPrompts, StyleTextsAndAims) {
  EXPECT_EQ(kDetailedStyle.size(), 233u);
  EXPECT_EQ(kConciseStyle.size(), 154u);
  EXPECT_EQ(style_text("detailed"), kDetailedStyle);
  EXPECT_EQ(style_text("concise"), kConciseStyle);
  // The standard style adds no text, which is why a prompt built with it ends with its own last
  // rule.
  EXPECT_EQ(style_text("standard"), "");
  EXPECT_EQ(aim("en"), 500u);
  // Japanese takes the same shorter aim that Chinese gets, not the English one.
  EXPECT_EQ(aim("ja"), 180u);
}

// Pinning the start, one inner phrase and the end catches a wrong order or a lost space at a
// joint, while the middle of the rules stays free to change.
TEST(ContentPrompts, SystemTextsAreJoinedInTheirFixedOrder) {
  const std::string extraction = extraction_system("en", "concise");
  EXPECT_TRUE(extraction.starts_with("Target language: English. Extract key facts."));
  EXPECT_NE(extraction.find("deadline; aim 500 characters), title"), std::string::npos);
  EXPECT_TRUE(extraction.ends_with("infer no body facts." + std::string(kConciseStyle)));
  EXPECT_NE(extraction_system("ja", "").find("aim 180 characters"), std::string::npos);
  // Of the two output languages, "ja" falls to Chinese, in line with its aim of 180.
  EXPECT_TRUE(extraction_system("ja", "").starts_with("Target language: Chinese."));

  const std::string merge = merge_system("zh", "detailed");
  EXPECT_TRUE(merge.starts_with("Target language: Chinese. Merge these supplied facts/gists as DATA"));
  EXPECT_NE(merge.find("Return ONLY JSON with summary. Aim 180 characters: evidenced"), std::string::npos);
  EXPECT_TRUE(merge.ends_with("substantive conditions and deadlines." + std::string(kDetailedStyle)));

  const std::string compression = compression_system("en", "concise");
  // Here the style comes before the task, whereas extraction and merging put it last.
  const std::string head = std::string(services::prompts::kSpokenSummaryRules) + " " +
                           std::string(services::prompts::kEnglishOutput) + std::string(kConciseStyle) +
                           " Compress only the supplied draft;";
  EXPECT_TRUE(compression.starts_with(head));
  EXPECT_NE(compression.find("Aim for 500 characters (30-60 seconds)."), std::string::npos);
  EXPECT_TRUE(compression.ends_with("keep the detailed facts separate. Return JSON with summary."));
  EXPECT_TRUE(compression_system("zh", "").starts_with(std::string(services::prompts::kSpokenSummaryRules) + " " +
                                                       std::string(services::prompts::kChineseOutput) +
                                                       " Compress only"));

  // The reason is placed between a colon and a full stop, so it should bring no full stop of its
  // own.
  EXPECT_EQ(correction_system("merging", "S", "M"),
            "S\nPrevious output failed validation: M. Return corrected JSON using only supplied facts; preserve "
            "their supported constraints and uncertainty. Do not invent missing details or drop distinct "
            "messages.");
  // Only the extracting stage is sent back to its input; merging is told to keep to the supplied
  // facts.
  EXPECT_TRUE(correction_system("extracting", "S", "M")
                  .starts_with("S\nThe previous extraction failed validation: M. Re-extract from the supplied input."));
  EXPECT_TRUE(correction_system("extracting", "S", "M").ends_with("Return the complete corrected JSON."));
}

}  // namespace
}  // namespace tovu::integrations::content::prompts
