// The date, number, negation and condition tests of reading validation.
#include "integrations/reading/tokens.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tovu::integrations::reading {
namespace {

using Set = std::set<std::string, std::less<>>;

TEST(DateTokens, ReadWrittenAndNumericDates) {
  struct Case {
    std::string_view text;
    Set dates;
  };
  const Case cases[] = {
      {"Pay by May 3, 2025.", {"2025-05-03"}},
      {"Due 3 Sept 2025 or 4 September 2025", {"2025-09-04"}},  // "Sept" is no month name
      {"on (jan 7 2026) please", {"2026-01-07"}},
      {"2025-05-03 and 2025/6/7 and 2025年12月31日", {"2025-05-03", "2025-06-07", "2025-12-31"}},
      {"x12025-05-03", {"2025-05-03"}},  // a search starts inside a longer digit run
      {"2025-02-30 2025-13-01 2025-05-03-01", {}},
      {"2024-02-29", {"2024-02-29"}},
      {"Feb 29 2023", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(date_tokens(c.text).dates, c.dates) << c.text;
  EXPECT_EQ(date_tokens("May 3, 2025").extended, "May 3, 2025  05 ");
}

TEST(NumberTokens, IgnoreCommasAndLeadingZeros) {
  EXPECT_EQ(number_tokens("Pay 1,200 on 05/03, ref 000"), (Set{"1200", "5", "3", "0"}));
  EXPECT_TRUE(number_tokens("no digits").empty());
  // A written-out date meets its numeric form through the extended text.
  EXPECT_EQ(number_tokens(date_tokens("May 3, 2025").extended),
            number_tokens(date_tokens("2025-05-03").extended));
}

TEST(NegationAndCondition, LookForTheirTerms) {
  EXPECT_TRUE(has_negation("Do NOT pay"));
  EXPECT_TRUE(has_negation("not at the start"));
  EXPECT_TRUE(has_negation("Don’t reply"));
  EXPECT_TRUE(has_negation("请勿转发，不得外传"));
  EXPECT_FALSE(has_negation("Pay now"));
  EXPECT_FALSE(has_negation("nothing here"));
  EXPECT_TRUE(has_condition("Only if approved"));
  EXPECT_TRUE(has_condition("除非另行通知"));
  EXPECT_TRUE(has_condition("Reply before Friday"));
  EXPECT_FALSE(has_condition("Reply Friday"));
}

}  // namespace
}  // namespace tovu::integrations::reading
