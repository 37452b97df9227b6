// Constraint sentences, constraint preservation, the footer block and the
// language test.
#include "domain/content/constraints.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/content/footer.h"

namespace tovu::domain::content {
namespace {

// Offsets are byte positions, start included and end not. "Hello there." takes bytes 0 to 11, so
// the first fact starts at 12 with the blank before "Pay" and ends at 30. "Notice" only begins
// with the letters of "not", and its sentence gives no fact.
TEST(CriticalFacts, FindConstraintSentencesWithTheirOffsets) {
  const std::string text = "Hello there. Pay 50 by Friday. Notice the weather. You must reply.";
  const auto facts = critical_facts("e1", text);
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_EQ(facts[0].quote, " Pay 50 by Friday.");
  EXPECT_EQ(facts[0].text, facts[0].quote);
  EXPECT_EQ(facts[0].kind, "critical_source");
  EXPECT_EQ(facts[0].event_id, "e1");
  EXPECT_EQ(text.substr(facts[0].start, facts[0].end - facts[0].start), facts[0].quote);
  EXPECT_EQ(facts[1].quote, " You must reply.");
  EXPECT_EQ(text.substr(facts[1].start, facts[1].end - facts[1].start), facts[1].quote);
  // Chinese terms, and repeated sentences keep their own offsets.
  const std::string chinese = "付款。不得转发。\n付款。不得转发。";
  // 付款。 is nine bytes and 不得转发。 fifteen, so the first fact starts at 9. After the line break and a
  // second 付款。 the next one starts at 34. Looking the quote up from the front would give 9 for
  // both.
  const auto again = critical_facts("e2", chinese);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].start, 9u);
  EXPECT_EQ(again[1].start, chinese.rfind("不得转发。"));
}

// The comparison runs one way: what the source states must survive, while the rewrite may add to
// it. So "Pay 50." may become "Pay 50 or 60.", but "Pay 50 and 60." may not shrink to "Pay 50.".
TEST(PreservesConstraints, ComparesNumbersNegationsAndConditions) {
  struct Case {
    std::string_view source;
    std::string_view rewrite;
    bool kept;
  };
  // Numbers compare without their thousands comma, so 1,200.00 equals 1200.00. Terms count by kind
  // and not by word: "never" stands in for "not", and "if" for "unless".
  const Case cases[] = {
      {"Pay 1,200.00 before May 3.", "Pay 1200.00 by May 3.", false},   // condition lost
      {"Pay 1,200.00 before May 3.", "Pay 1200.00 before May 3", true},
      {"Pay 50 and 60.", "Pay 50.", false},                             // a number lost
      {"Pay 50.", "Pay 50 or 60.", true},
      {"Do not pay.", "Pay now.", false},                               // negation lost
      {"Do not pay.", "Never pay.", true},                              // another term counts
      {"不要付款", "请付款", false},
      {"A plain note.", "Anything at all", true},
      {"Only members, unless invited.", "Members if invited.", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(preserves_constraints(c.source, c.rewrite), c.kept) << c.source << " / " << c.rewrite;
  }
}

// One fitting character is enough. The digit in 明天开会，3点 is no letter and the ideographs do not
// count as letters for "en", so that text fails, while the accented "Réunion" passes for "fr".
TEST(ProseLanguage, ChineseNeedsAnIdeographOtherLanguagesALetter) {
  EXPECT_TRUE(prose_language("明天开会", "zh"));
  EXPECT_FALSE(prose_language("Meeting tomorrow", "zh"));
  EXPECT_TRUE(prose_language("Meeting tomorrow", "en"));
  EXPECT_FALSE(prose_language("明天开会，3点", "en"));
  EXPECT_TRUE(prose_language("Réunion", "fr"));
}

TEST(Footer, CriticalLinesAndMarkers) {
  EXPECT_TRUE(is_critical_line("Payment due"));
  // "due" inside a longer word is no critical word.
  EXPECT_FALSE(is_critical_line("Overdue notices"));
  EXPECT_TRUE(is_critical_line("请在截止前确认"));
  EXPECT_EQ(footer_markers("© 2024 Shop · Privacy Policy · Unsubscribe"),
            (std::vector<FooterMarker>{FooterMarker::copyright, FooterMarker::privacy,
                                       FooterMarker::unsubscribe}));
  // The critical word outweighs the marker, so a line about a payment is not taken for a footer.
  EXPECT_TRUE(footer_markers("Unsubscribe before the payment is due").empty());  // critical
  // A street name needs a number with it to count as an address.
  EXPECT_TRUE(is_footer_line("1600 Main Street"));
  EXPECT_FALSE(is_footer_line("Main Street"));
  EXPECT_TRUE(is_footer_line("Suite 5, 100 Pine Road, San Francisco"));
  EXPECT_TRUE(is_footer_line("https://example.com/x"));
  // A link counts only when it is the whole line.
  EXPECT_FALSE(is_footer_line("https://example.com/x and more"));
  EXPECT_TRUE(is_footer_line("   "));
  EXPECT_FALSE(is_footer_line("See you at the meeting"));
}

TEST(Footer, GenericFooterLinesNeedTwoMarkerKinds) {
  using Lines = std::set<std::string, std::less<>>;
  EXPECT_EQ(generic_footer_lines("Hello\nBody text here\n© 2024 Shop\n\n  Unsubscribe here  \n"),
            (Lines{"© 2024 Shop", "Unsubscribe here"}));
  EXPECT_TRUE(generic_footer_lines("Hello\n© 2024 Shop\n").empty());
  // The walk stops at a critical line once a marker was collected below it.
  EXPECT_EQ(generic_footer_lines("Refund before 5 May\n© 2024 Shop\r\nPrivacy Policy"),
            (Lines{"© 2024 Shop", "Privacy Policy"}));
  // At the very bottom, below all markers, it is taken into the block but
  // not into the result; the walk goes on above it.
  EXPECT_EQ(generic_footer_lines("Hi\n© 2024 Shop\nPrivacy Policy\nRefund before 5 May"),
            (Lines{"© 2024 Shop", "Privacy Policy"}));
  EXPECT_TRUE(generic_footer_lines("").empty());
}

}  // namespace
}  // namespace tovu::domain::content
