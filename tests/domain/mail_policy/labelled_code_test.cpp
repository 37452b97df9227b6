#include "domain/mail_policy/labelled_code.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "domain/mail_policy/code_text.h"

namespace tovu::domain::mail_policy {
namespace {

struct TokenCase {
  std::string text;
  std::string_view token;  // its first occurrence in the text is judged
  bool expected;
};

std::size_t offset_of(const TokenCase& c) {
  const std::size_t at = c.text.find(c.token);
  EXPECT_NE(at, std::string::npos) << c.text;
  return at;
}

TEST(CodeTokens, AreRunsOfFourToTenAsciiLettersAndDigits) {
  const std::string text = "验证码482913 abc ABCD 12345678901 Ab12cD x1y2z3w4v5 ﾘ1234";
  const auto tokens = code_tokens(text);
  ASSERT_EQ(tokens.size(), 5u);
  const CodeText prepared = prepare_code_text(text);
  EXPECT_EQ(prepared.token_text(tokens[0]), "482913");
  EXPECT_TRUE(tokens[0].code_like);
  EXPECT_EQ(prepared.token_text(tokens[1]), "ABCD");
  EXPECT_TRUE(tokens[1].code_like);  // capitals only
  EXPECT_EQ(prepared.token_text(tokens[2]), "Ab12cD");
  EXPECT_TRUE(tokens[2].code_like);  // holds a digit
  EXPECT_EQ(prepared.token_text(tokens[3]), "x1y2z3w4v5");
  EXPECT_EQ(prepared.token_text(tokens[4]), "1234");
  EXPECT_FALSE(is_code_like("abcd"));
  EXPECT_FALSE(is_code_like("Abcd"));
}

TEST(CodeTokens, ReadFullWidthFormsOtherDigitsAndGroupsAsAscii) {
  struct Token {
    std::string written;  // the span of the text
    std::string value;
  };
  struct Case {
    std::string text;
    std::vector<Token> tokens;
  };
  const Case cases[] = {
      {"認証コード：５５１２２５", {{"５５１２２５", "551225"}}},
      {"ＡＢ１２ＣＤ and ab12", {{"ＡＢ１２ＣＤ", "AB12CD"}, {"ab12", "ab12"}}},
      {"٥٥١٢٢٦ ५५१२२७ ๕๕๑๒๒๘ ５5١२", {{"٥٥١٢٢٦", "551226"}, {"५५१२२७", "551227"}, {"๕๕๑๒๒๘", "551228"},
                                     {"５5١२", "5512"}}},
      // Digit groups right after a label are one code.
      {"Your verification code is 551 224", {{"Your", "Your"}, {"code", "code"}, {"551 224", "551224"}}},
      {"Your verification code is 551-224.", {{"Your", "Your"}, {"code", "code"}, {"551-224", "551224"}}},
      {"验证码：1234 5678", {{"1234 5678", "12345678"}}},
      {"Your code is 12 34 56.", {{"Your", "Your"}, {"code", "code"}, {"12 34 56", "123456"}}},
      {"認証コード：５５１　２２４", {{"５５１　２２４", "551224"}}},
      // Nowhere else, and never beyond ten digits or over two separators.
      {"Call 551 224", {{"Call", "Call"}}},
      {"Your verification code is 551 224 301 234", {{"Your", "Your"}, {"code", "code"}}},
      {"Your verification code is 551  224", {{"Your", "Your"}, {"code", "code"}}},
      {"Your verification code is 551-224-AB", {{"Your", "Your"}, {"code", "code"}}},
      {"Your verification code is 551 224-301", {{"Your", "Your"}, {"code", "code"}}},
      // Dates, times, addresses and amounts are written numbers, no tokens;
      // nor is a piece of a longer word.
      {"Verification code: 2026-11-14", {{"code", "code"}}},
      {"on 04.03.2027 at 09:30 from 198.51.100.7, 2027/03/04", {{"from", "from"}}},
      {"2027年5月18日 2027년", {}},
      {"iki adımlı doğrulama", {}},
      {"Verification code: 1234 56", {{"code", "code"}, {"1234", "1234"}}},
  };
  for (const Case& c : cases) {
    const std::vector<CodeToken> tokens = code_tokens(c.text);
    ASSERT_EQ(tokens.size(), c.tokens.size()) << c.text;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      EXPECT_EQ(c.text.substr(tokens[i].source_offset, tokens[i].source_length), c.tokens[i].written) << c.text;
      EXPECT_EQ(tokens[i].value, c.tokens[i].value) << c.text;
    }
  }
}

TEST(IsLabelledCode, FollowsTheKeywordsAroundTheToken) {
  const TokenCase cases[] = {
      {"您的验证码是482913，5分钟内有效", "482913", true},
      {"Your verification code: AB12CD", "AB12CD", true},
      {"Your Verification Code is 482913", "482913", true},
      {"482913 is your verification code", "482913", true},
      {"482913是您的验证码", "482913", true},
      {"482913 (verification code)", "482913", true},
      {"482913 was sent. The verification code expires soon", "482913", false},
      // " otp " needs its spaces.
      {"Your OTP is 482913", "482913", true},
      {"OTP:482913", "482913", false},
      // Order, invoice and tracking numbers.
      {"订单号12345678", "12345678", false},
      {"Order number 12345678", "12345678", false},
      {"12345678 is your order number", "12345678", false},
      {"订单号12345678，验证码654321", "12345678", false},
      {"订单号12345678，验证码654321", "654321", true},
      {"验证码654321，订单号87654321", "654321", true},  // the order keyword labels a number of its own
      {"验证码654321，订单号87654321", "87654321", false},
      {"Your verification code:\n\n482913\n\nInvoice number:", "482913", true},  // a label on a later line is its own
      {"验证码 订单号 123456 789012", "789012", true},  // a code-like token after the order keyword
      // Lists of codes after one keyword.
      {"验证码 123456 或 654321", "654321", true},
      {"验证码 123456，654321", "654321", true},
      {"验证码 123456 / 654321", "654321", true},
      {"验证码 123456 and 654321", "654321", true},
      {"验证码 123456 then 654321", "654321", false},
      // Two keywords, two codes: each is labelled by its own keyword.
      {"验证码111111，登录代码222222", "111111", true},
      {"验证码111111，登录代码222222", "222222", true},
      // Labels in capitals and with either Turkish I.
      {"YOUR VERIFICATION CODE IS 551223", "551223", true},
      {"GİRİŞ KODU: 551230", "551230", true},
      {"GİRİŞ KODU: 551230", "KODU", false},
      {"TEK KULLANIMLIK ŞİFRE: 551233", "551233", true},
      {"Tek kullanımlık kod 551235", "551235", true},
      {"KARGO TAKİP KODUNUZ: TR551231", "TR551231", false},
      // Codes in full-width digits.
      {"認証コード：５５１２２５", "５５１２２５", true},
      {"注文番号：５５１２２５６６", "５５１２２５６６", false},
  };
  for (const TokenCase& c : cases) {
    const std::size_t at = offset_of(c);
    EXPECT_EQ(is_labelled_code(c.text, at, c.token.size()), c.expected) << c.text << " / " << c.token;
    const CodeText prepared = prepare_code_text(c.text);
    const std::size_t folded = prepared.folded.folded_offset(at);
    const std::size_t length = prepared.folded.folded_offset(at + c.token.size()) - folded;
    EXPECT_EQ(is_labelled_code(prepared, folded, length), c.expected) << c.text << " / " << c.token;
  }
}

TEST(IsLabelledCode, LooksNinetyCharactersEitherSide) {
  // The keyword counts only when it lies wholly inside the 90 characters
  // before the token, or inside the 90 after it.
  const auto before = [](int filler) { return "验证码" + std::string(filler, '.') + "482913"; };
  const auto after = [](int filler) { return "482913" + std::string(filler, ' ') + "是您的验证码"; };
  const auto judge = [](const std::string& text) {
    return is_labelled_code(text, text.find("482913"), 6);
  };
  EXPECT_TRUE(judge(before(87)));
  EXPECT_FALSE(judge(before(88)));
  EXPECT_TRUE(judge(after(84)));
  EXPECT_FALSE(judge(after(85)));
  // Characters, not bytes: 87 Chinese full stops still fit.
  std::string wide = "验证码";
  for (int i = 0; i < 87; ++i) wide += "。";
  wide += "482913";
  EXPECT_TRUE(judge(wide));
}

TEST(IsOrderNumber, IsANumberAnOrderKeywordNamesWithNothingCodeLikeBetween) {
  const TokenCase cases[] = {
      {"Kargo takip kodunuz: TR551231", "TR551231", true},
      {"KARGO TAKİP KODUNUZ: TR551231", "TR551231", true},
      {"Order number 12345678", "12345678", true},
      {"12345678 is your order number", "12345678", true},
      {"订单号12345678，验证码654321", "654321", false},
      {"订单号12345678，验证码654321", "12345678", true},
      {"验证码 订单号 123456 789012", "789012", false},
      {"Your code is 551231", "551231", false},
  };
  for (const TokenCase& c : cases) {
    const std::size_t at = offset_of(c);
    const CodeText prepared = prepare_code_text(c.text);
    const std::size_t folded = prepared.folded.folded_offset(at);
    const std::size_t length = prepared.folded.folded_offset(at + c.token.size()) - folded;
    EXPECT_EQ(is_order_number(prepared, folded, length), c.expected) << c.text << " / " << c.token;
  }
}

TEST(IsKeywordAdjacent, AllowsOnlySeparatorsOrALinkWordBetween) {
  const TokenCase cases[] = {
      {"验证码：abcdef", "abcdef", true},
      {"验证码为 abcdef", "abcdef", true},
      {"验证码是：abcdef", "abcdef", true},
      {"verification code is abcdef", "abcdef", true},
      {"login code = 'abcdef'", "abcdef", true},
      {"security code, \"abcdef\"", "abcdef", true},
      {"验证码 xx abcdef", "abcdef", false},
      {"abcdef 是您的验证码", "abcdef", true},
      {"abcdef: verification code", "abcdef", true},
      {"abcdef foo 验证码", "abcdef", false},
      {"nothing here abcdef", "abcdef", false},
      // No window: the keyword may stand far before the token.
      {"验证码：" + std::string(500, ' ') + "abcdef", "abcdef", true},
      // The last occurrence before the token decides.
      {"验证码：abcdef 验证码 xx ghijkl", "ghijkl", false},
  };
  for (const TokenCase& c : cases) {
    const std::size_t at = offset_of(c);
    EXPECT_EQ(is_keyword_adjacent(c.text, at, c.token.size()), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace tovu::domain::mail_policy
