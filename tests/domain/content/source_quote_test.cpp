/*
 * Checks that a quote is traced back to the passage of the source it stands for, even when the
 * white space differs. The quote is sought as it stands and also in a normalised form, whose
 * offsets lead each byte back to the source. What comes back is therefore a slice of the source
 * and not a copy, and it is valid only as long as the source lives. The remaining tests cover the
 * offsets themselves, characters of several bytes and the cost on long texts.
 */
#include "domain/content/source_quote.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovu::domain::content {
namespace {

// An empty `passage` means that no match may be found; otherwise it holds the source's own
// wording, line breaks and indentation included.
struct QuoteCase {
  std::string_view name;
  std::string_view source;
  std::string_view quote;
  std::optional<std::string_view> passage;
};

TEST(MatchSourceQuote, FindsThePassageTheQuoteStandsFor) {
  const QuoteCase cases[] = {
      {"exact", "Pay 50 by Friday. Pay 50 by Friday.", "Pay 50", "Pay 50"},
      {"exact with its blanks", "a  Pay 50 ", " Pay 50 ", " Pay 50 "},
      {"trimmed quote", "Pay 50 by Friday.", "\n  Pay 50\t", "Pay 50"},
      {"line break and indentation inside", "Please pay\n    by Friday.", "Please pay by Friday.",
       "Please pay\n    by Friday."},
      {"quote with extra blanks", "Please pay by Friday.", "Please  pay\nby Friday", "Please pay by Friday"},
      {"ideographic space is white space", "请在\u3000周五前付款", "请在 周五前付款", "请在\u3000周五前付款"},
      {"blank after Chinese comma dropped", "金额：100元， 请于周五前支付。", "金额：100元，请于周五前支付",
       "金额：100元， 请于周五前支付"},
      {"blank before Chinese punctuation dropped", "截止日期 ：周五", "截止日期：周五", "截止日期 ：周五"},
      {"blank in the quote next to punctuation", "【银行】您的账户", "【银行】 您的账户", "【银行】您的账户"},
      {"blank not dropped between letters", "ab", "a b", std::nullopt},
      {"letter case matters", "Hello world", "hello world", std::nullopt},
      {"letter case matters after normalising", "Hello  world", "hello world", std::nullopt},
      {"white space only", "a b c", " \n\t ", std::nullopt},
      {"empty", "a b c", "", std::nullopt},
      {"not present", "a b c", "d", std::nullopt},
  };
  for (const QuoteCase& c : cases) {
    const auto found = match_source_quote(c.source, c.quote);
    // Stops the test on a mismatch, since the lines below read both optionals.
    ASSERT_EQ(found.has_value(), c.passage.has_value()) << c.name;
    if (!found) continue;
    EXPECT_EQ(*found, *c.passage) << c.name;
    // Always a slice of the source itself.
    EXPECT_GE(found->data(), c.source.data()) << c.name;
    // The end pointer may equal the end of the source, one past its last byte.
    EXPECT_LE(found->data() + found->size(), c.source.data() + c.source.size()) << c.name;
  }
}

TEST(MatchSourceQuote, TakesTheFirstOccurrenceAfterNormalising) {
  const std::string source = "x Pay\n50 y Pay  50 z";
  const auto found = match_source_quote(source, "Pay 50 ");
  ASSERT_TRUE(found);
  // Compares the address, because the text alone would not prove which place was found. "x " is
  // two bytes, so the first occurrence starts at 2.
  EXPECT_EQ(found->data(), source.data() + 2);
  EXPECT_EQ(*found, "Pay\n50");
}

TEST(MatchSourceQuote, RefusesAMatchThatWouldSplitACharacter) {
  // The third byte of "é" (0xC3 0xA9) is ill-formed alone; a quote made of
  // the continuation byte may only match where it stands on its own.
  const std::string source = "caf\xC3\xA9 x";
  // The two blanks rule out an exact match. Normalised, the quote is found at byte 4, the second
  // half of "é", which starts at byte 3, and has to be refused there.
  EXPECT_EQ(match_source_quote(source, "\xA9  x"), std::nullopt);
}

// There is one offset more than there are bytes in the normal text, and the last is the size of
// the source. In "  a \n b  " the letters stand at 2 and 6, the blank maps to the start of its run
// at 3, and the end is 9 and not 7, trailing blanks included.
TEST(NormalizedWithOffsets, CollapsesWhiteSpaceAndMapsEveryByteBack) {
  struct Case {
    std::string_view text;
    std::string_view normal;
    std::vector<std::size_t> offsets;
  };
  const Case cases[] = {
      {"", "", {0}},
      {"  a \n b  ", "a b", {2, 3, 6, 9}},
      {"a，  b", "a，b", {0, 1, 2, 3, 6, 7}},
      {"a  ，b", "a，b", {0, 3, 4, 5, 6, 7}},
      {"A\u3000B", "A B", {0, 1, 4, 5}},
  };
  for (const Case& c : cases) {
    const NormalizedText normal = normalized_with_offsets(c.text);
    EXPECT_EQ(normal.text, c.normal) << c.text;
    EXPECT_EQ(normal.offsets, c.offsets) << c.text;
  }
}

TEST(MatchSourceQuote, StaysFastOnLongTextsWithAWhiteSpaceVariant) {
  // Two mebibytes of near misses: a quadratic search would take minutes.
  std::string source;
  while (source.size() < 2 * 1024 * 1024) source += "aaaa aaaa\n";
  source += "aaaa aaab";
  // No run in the source is longer than four letters, so this quote fails only after near misses
  // all along the text.
  const auto found = match_source_quote(source, std::string(200, 'a') + " aaab");
  EXPECT_EQ(found, std::nullopt);
  // Four blanks against one force the normalised search, and only the last nine bytes match.
  const auto variant = match_source_quote(source, "aaaa    aaab");
  ASSERT_TRUE(variant);
  EXPECT_EQ(*variant, "aaaa aaab");
}

}  // namespace
}  // namespace tovu::domain::content
