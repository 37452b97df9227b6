/*
 * Checks how speech_prompt joins its parts: the base, one rule for each kind of event present, the
 * reply rule and, when asked for, the accounting rule. The tests compare sizes, positions and key
 * phrases instead of the whole text.
 */
#include "domain/spoken/speech_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tovu::domain::spoken {
namespace {

// Sizes in UTF-8 bytes, not characters, so a Chinese character counts as three. Every part after
// the base includes its leading blank. Rewording a part means updating its size here.
constexpr std::size_t kBaseBytes = 1179;
constexpr std::size_t kReplyBytes = 328;
constexpr std::size_t kAccountingBytes = 127;

TEST(SpeechPrompt, IsTheBaseTheKindRulesTheReplyRuleAndTheAccountingRule) {
  // An empty set adds no kind rule, not even the one for unknown kinds: 1179 + 328 = 1507 bytes.
  const std::string bare = speech_prompt(EventKinds{}, false);
  ASSERT_EQ(bare.size(), kBaseBytes + kReplyBytes);
  EXPECT_TRUE(bare.starts_with("Write concise natural speech, not an audit report."));
  EXPECT_TRUE(bare.substr(0, kBaseBytes).ends_with("Preserve substantive actions, contacts and deadlines."));
  EXPECT_TRUE(bare.substr(kBaseBytes).starts_with(" Return only JSON with summary"));
  EXPECT_TRUE(bare.ends_with("never concatenate raw messages or existing summaries."));
  EXPECT_NE(bare.find("'仅根据提供的事件记录', '根据提供的信息', '依据邮件片段' or '以下是摘要'"), std::string::npos);

  const std::string accounted = speech_prompt(EventKinds{}, true);
  ASSERT_EQ(accounted.size(), kBaseBytes + kReplyBytes + kAccountingBytes);
  EXPECT_EQ(accounted.substr(0, bare.size()), bare);
  EXPECT_EQ(accounted.substr(bare.size()),
            " Account for every supplied event; include every event ID exactly once in source_ids, even when "
            "duplicate wording is condensed.");
}

TEST(SpeechPrompt, ListsKindRulesInAFixedOrder) {
  // The kinds are given out of order on purpose; "local" matches no known kind and brings in the
  // rule for unknown ones.
  const std::string prompt = speech_prompt(event_kinds({"sms", "mail", "local"}), false);
  const std::size_t mail = prompt.find(" For kind=mail, speak concisely");
  const std::size_t sms = prompt.find(" For kind=sms, identify the channel");
  const std::size_t unknown = prompt.find(" For unknown kinds, use the supplied message literally");
  const std::size_t reply = prompt.find(" Return only JSON");
  // npos is the largest size_t, so without these checks a missing rule would pass as the
  // right-hand side of EXPECT_LT.
  ASSERT_NE(mail, std::string::npos);
  ASSERT_NE(sms, std::string::npos);
  ASSERT_NE(unknown, std::string::npos);
  EXPECT_EQ(mail, kBaseBytes);
  EXPECT_LT(mail, sms);
  EXPECT_LT(sms, unknown);
  EXPECT_LT(unknown, reply);
  EXPECT_EQ(prompt.find("kind=notification"), std::string::npos);
  EXPECT_EQ(prompt.find("kind=webhook"), std::string::npos);
  EXPECT_TRUE(prompt.ends_with("existing summaries."));

  // Every rule once, each after one space.
  const std::string all = speech_prompt(event_kinds({"webhook", "notification", "unknown", "sms", "mail", ""}), false);
  EXPECT_LT(all.find(" For kind=notification"), all.find(" For kind=webhook"));
  EXPECT_LT(all.find(" For kind=webhook"), all.find(" For unknown kinds"));
  // Both "unknown" and "" map to the unknown kind; equal first and last positions show that its
  // rule is not repeated.
  EXPECT_EQ(all.find(" For unknown kinds"), all.rfind(" For unknown kinds"));
  EXPECT_EQ(event_kind(""), EventKind::unknown);
  EXPECT_EQ(event_kind("Mail"), EventKind::unknown);
}

}  // namespace
}  // namespace tovu::domain::spoken
