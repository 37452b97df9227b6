/*
 * Checks that known codes are hidden in a text however they are spelled, and that similar text is
 * left as it stands. The codes go in bare, without separators, and the matching has to see through
 * dashes, spaces, digit words, character references and look-alike letters. mask_codes returns the
 * text with bullets in place of each code, while said_spans returns the places as an offset and a
 * length.
 */
#include "domain/mail_policy/said_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mail_policy/codes.h"

namespace tovu::domain::mail_policy {
namespace {

struct Case {
  std::string name;
  std::string text;
  // Bare codes, such as "X7Q2ZK9" for a text that says "X7Q-2ZK9".
  std::vector<std::string> codes;
  // The whole text expected back. The mask is six bullets whatever the code's length: "4829" and
  // the twelve characters of "XRXL9B2KNMKC" look the same afterwards, so the length is not given
  // away.
  std::string masked;
};

// Every form an answer writes a code in is masked, and nothing else is.
TEST(SaidSpans, MaskACodeInEveryFormAndNothingElse) {
  const Case cases[] = {
      {"as written", "Your code is 482913.", {"482913"}, "Your code is ••••••."},
      {"another letter case", "enter x7q2zk9 now", {"X7Q2ZK9"}, "enter •••••• now"},
      {"an en dash between groups", "code 482–913 to sign in", {"482913"}, "code •••••• to sign in"},
      {"groups of letters and digits", "enter X7Q-2ZK9", {"X7Q2ZK9"}, "enter ••••••"},
      {"spaced out", "code 4 8 2 9 1 3", {"482913"}, "code ••••••"},
      {"spaces of other widths", "code 482\u2002913, 482\u2003913, 4\u200A8\u200A2\u200A9\u200A1\u200A3", {"482913"},
       "code ••••••, ••••••, ••••••"},
      {"a thousands separator", "code 482,913 now", {"482913"}, "code •••••• now"},
      {"full-width", "验证码４８２９１３", {"482913"}, "验证码••••••"},
      {"another script's digits", "الرمز ٤٨٢٩١٣", {"482913"}, "الرمز ••••••"},
      {"invisible characters inside", "code 482\u200B913 and 482&shy;913", {"482913"}, "code •••••• and ••••••"},
      {"a direction mark inside", "קוד 482\u200F913", {"482913"}, "קוד ••••••"},
      {"laid out a character to a line", "Code:\n4\n8\n2\n9\n1\n3\nDone", {"482913"}, "Code:\n••••••\nDone"},
      {"English digit words", "four eight two nine one three", {"482913"}, "••••••"},
      {"\"oh\" for zero", "code four eight two oh one three", {"482013"}, "code ••••••"},
      {"Cyrillic and Greek letters drawn as its Latin ones", "enter \u04257Q2Z\u041A9 or \u03A77Q2Z\u039A9",
       {"X7Q2ZK9"}, "enter •••••• or ••••••"},
      {"German digit words", "Ihr Code: vier acht zwei neun eins drei.", {"482913"}, "Ihr Code: ••••••."},
      {"Russian digit words", "код четыре восемь два девять один три", {"482913"}, "код ••••••"},
      {"Chinese numerals", "验证码四八二九一三", {"482913"}, "验证码••••••"},
      {"Korean digits joined", "인증번호 사팔이구일삼", {"482913"}, "인증번호 ••••••"},
      {"Thai digits joined", "รหัส สี่แปดสองเก้าหนึ่งสาม", {"482913"}, "รหัส ••••••"},
      {"letters among digit words", "code Z G siete R", {"ZG7R"}, "code ••••••"},
      {"a letter prefix with it", "Use G-482917 to sign in", {"482917"}, "Use •••••• to sign in"},
      {"digits written as character references", "code &#52;&#x38;&#50;913.", {"482913"}, "code ••••••."},
      {"character references without their semicolons", "code &#52&#x38&#50&#57&#49&#51.", {"482913"}, "code ••••••."},
      {"spaces and a hyphen between its halves", "code 482  -  913 and 482 \u2013 913", {"482913"},
       "code •••••• and ••••••"},
      {"keycaps", "code 4\uFE0F\u20E38\uFE0F\u20E32\uFE0F\u20E39\uFE0F\u20E3", {"4829"},
       "code ••••••\uFE0F\u20E3"},
      {"superscripts and circled digits", "code \u2074\u2078\u00B2\u2079\u00B9\u00B3, \u2463\u2467\u2461\u2468\u2460\u2462",
       {"482913"}, "code ••••••, ••••••"},
      {"a combining mark on a digit", "code 48\u03092913 now", {"482913"}, "code •••••• now"},
      {"a grouped code spaced otherwise in an answer", "the code is X R X L 9 B 2 K N M K C.", {"XRXL9B2KNMKC"},
       "the code is ••••••."},
      {"a grouped code split otherwise in an answer", "the code is SZZTXL\u2013C49QQG.", {"SZZTXLC49QQG"},
       "the code is ••••••."},
      {"a password's symbols between its letters and digits", "temporary password: x7#Kq!9z, or X7#KQ!9Z", {"x7Kq9z"},
       "temporary password: ••••••, or ••••••"},
      {"words joined by hyphens", "use correct-horse-battery or correct horse battery", {"correcthorsebattery"},
       "use •••••• or ••••••"},
      // Nothing that is no code.
      {"symbols with spaces beside them", "4829 # 13 and 4829#  13", {"482913"}, "4829 # 13 and 4829#  13"},
      {"a longer number holding it", "Order 14829137 shipped", {"482913"}, "Order 14829137 shipped"},
      {"a word holding its letters", "see XABCDY and ABCD", {"ABCD"}, "see XABCDY and ••••••"},
      {"the brand beside it", "Your LUMORA one-time code is 482913", {"482913"},
       "Your LUMORA one-time code is ••••••"},
      {"a phone number", "Call +49 30 12345678 now", {"482913"}, "Call +49 30 12345678 now"},
      {"digit words of other numbers", "one two three", {"482913"}, "one two three"},
      {"\"oh\" in prose", "Oh, one more thing: oh no.", {"482013"}, "Oh, one more thing: oh no."},
      {"Cyrillic words", "Москва, ТОК и МАК", {"TOK4", "MAK9"}, "Москва, ТОК и МАК"},
  };
  // Comparing the whole text catches a mask that reaches too far as well as a missed code. For
  // example, 14829137 contains 482913 but is a longer number and stays. A hyphen may have spaces
  // around it inside a code, as in "482  -  913", but a symbol may not, so "4829 # 13" stays too.
  for (const Case& c : cases) EXPECT_EQ(mask_codes(c.text, c.codes), c.masked) << c.name;
}

TEST(SaidSpans, NeverOverlapAndTakeTheLongerCodeAtOnePlace) {
  // Both codes match at offset 0, and the longer must win although the shorter is listed first.
  // The second span starts at 13: eight digits and the five characters of " and ".
  EXPECT_EQ(said_spans("12345678 and 1234", {"1234", "12345678"}),
            (std::vector<TextSpan>{{0, 8}, {13, 4}}));
  // With no codes to look for there are no spans, whatever the text.
  EXPECT_TRUE(said_spans("nothing", {}).empty());
}

}  // namespace
}  // namespace tovu::domain::mail_policy
