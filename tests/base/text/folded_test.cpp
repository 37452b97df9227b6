/*
 * Checks how single characters fold to ASCII, how whole texts fold for comparison, and how
 * capitals are told from lower-case letters. Folding gives one character for each character, so
 * the byte length may change but the character count may not. The fold result carries its text
 * together with shifts that translate byte offsets both ways, and the table test walks the two
 * texts in step to compare them.
 */
#include "base/text/folded.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/text/unicode.h"
#include "base/text/utf8.h"

namespace tovu::text {
namespace {

TEST(AsciiAlnumOf, ReadsFullWidthFormsAndTheDigitsOfEveryScript) {
  struct Case {
    char32_t scalar;
    // '\0' stands for a character that is neither a letter nor a digit in this sense.
    char ascii;
  };
  const Case cases[] = {
      {U'7', '7'}, {U'q', 'q'}, {U'Q', 'Q'}, {U'-', '\0'}, {U' ', '\0'},
      {U'５', '5'}, {U'Ａ', 'A'}, {U'ｚ', 'z'}, {U'＿', '\0'}, {U'－', '\0'},  // full-width
      {U'٥', '5'}, {U'۵', '5'}, {U'५', '5'}, {U'৫', '5'}, {U'๕', '5'}, {U'၅', '5'}, {U'𝟓', '5'},  // Nd
      {U'⁵', '\0'}, {U'⑤', '\0'}, {U'五', '\0'}, {U'Ⅴ', '\0'},  // numbers that are no decimal digits
      {U'Ä', '\0'}, {U'ı', '\0'}, {U'ﾘ', '\0'},
  };
  for (const Case& c : cases) {
    std::string text;
    append_utf8(text, c.scalar);
    EXPECT_EQ(ascii_alnum_of(c.scalar), c.ascii) << text;
  }
}

TEST(FoldText, GivesOneCharacterForEachAndTheWayBack) {
  struct Case {
    std::string_view text;
    std::string_view folded;
  };
  // Width folding covers letters and digits but not punctuation: the full-width colon stays. Both
  // İ and ı become a plain i, so Turkish capitals and small letters fold alike.
  const Case cases[] = {
      {"Your Code 551204", "your code 551204"},
      {"認証コード：５５１２２５", "認証コード：551225"},
      {"ＶＥＲＩＦＩＣＡＴＩＯＮ ｃｏｄｅ", "verification code"},
      {"رمز التحقق: ٥٥١٢٢٦", "رمز التحقق: 551226"},
      {"GİRİŞ KODU", "giriş kodu"},
      {"TEK KULLANIMLIK, tek kullanımlık", "tek kullanimlik, tek kullanimlik"},
      {"BESTÄTIGUNGSCODE ΚΩΔΙΚΌΣ", "bestätigungscode κωδικόσ"},
      {"ẞ \xE2\x84\xAA", "ß k"},  // lower-case forms of other lengths
      {"A\xFF\xC3" "B", "a\xFF\xC3" "b"},  // ill-formed bytes kept as they are
  };
  for (const Case& c : cases) {
    const FoldedText folded = fold_text(c.text);
    EXPECT_EQ(folded.text, c.folded) << c.text;
    EXPECT_EQ(scalar_count(folded.text), scalar_count(c.text)) << c.text;
    // Every character boundary maps to its counterpart and back.
    std::size_t source = 0;
    std::size_t at = 0;
    // The offsets are compared before the exit test, so the end of the text is checked as well.
    // For "ẞ K" with the Kelvin sign, the pairs of source and folded offsets are 0/0, 3/2, 4/3 and
    // 7/4.
    while (true) {
      EXPECT_EQ(folded.folded_offset(source), at) << c.text << " at " << source;
      EXPECT_EQ(folded.source_offset(at), source) << c.text << " at " << at;
      if (source >= c.text.size()) break;
      source += decode_at(c.text, source).length;
      at += decode_at(folded.text, at).length;
    }
    EXPECT_EQ(at, folded.text.size()) << c.text;
  }
  // Letters change here but no character changes its length, so there is nothing to shift.
  EXPECT_TRUE(fold_text("ASCII 551204 and 验证码").shifts.empty());
}

TEST(LetterCase, TellsCapitalsFromLowerCaseLettersInEveryScript) {
  EXPECT_TRUE(is_upper_case(U'A'));
  EXPECT_TRUE(is_upper_case(U'İ'));
  EXPECT_TRUE(is_upper_case(U'Σ'));
  EXPECT_TRUE(is_upper_case(U'ǅ'));  // title case
  EXPECT_FALSE(is_upper_case(U'a'));
  // Characters without case belong to neither class: 验 is no capital, and コ and 5 below are no
  // small letters.
  EXPECT_FALSE(is_upper_case(U'验'));
  EXPECT_TRUE(is_lower_case(U'a'));
  EXPECT_TRUE(is_lower_case(U'ı'));
  EXPECT_TRUE(is_lower_case(U'ς'));
  EXPECT_FALSE(is_lower_case(U'A'));
  EXPECT_FALSE(is_lower_case(U'コ'));
  EXPECT_FALSE(is_lower_case(U'5'));
}

}  // namespace
}  // namespace tovu::text
