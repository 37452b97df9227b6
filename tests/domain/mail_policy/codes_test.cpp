#include "domain/mail_policy/codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mail_policy/keywords.h"

namespace tovu::domain::mail_policy {
namespace {

MailMessage mail(std::string subject, std::string body) {
  return MailMessage{.uid = 1, .subject = std::move(subject), .from = "x@example.com", .date = "", .body = std::move(body)};
}

struct GroundCase {
  std::string name;
  MailMessage message;
  std::string code;
  std::string evidence;
  bool grounded;
};

TEST(IsGrounded, AcceptsOnlyTheOneCodeTheMailLabels) {
  const MailMessage plain = mail("登录验证", "您的验证码是482913，5分钟内有效。");
  std::string filler(391, '.');
  const MailMessage long_body = mail("登录验证", "验证码482913" + filler + ".");
  const GroundCase cases[] = {
      {"labelled", plain, "482913", "您的验证码是482913", true},
      {"evidence with other blanks", mail("s", "Your verification code is\n  482913."), "482913",
       "verification code is 482913", true},
      {"code not in the evidence", plain, "482913", "5分钟内有效", false},
      {"evidence does not label it", mail("s", "验证码 482913"), "482913", "482913", false},
      {"evidence not in the mail", plain, "482913", "您的验证码为482913", false},
      {"empty evidence", plain, "482913", "", false},
      {"evidence of 400 characters", long_body, "482913", "验证码482913" + filler, true},
      {"evidence of 401 characters", long_body, "482913", "验证码482913" + filler + ".", false},
      {"stop word", mail("s", "验证码 PLEASE"), "PLEASE", "验证码 PLEASE", false},
      {"stop word in any case", mail("s", "验证码：Code"), "Code", "验证码：Code", false},
      {"eleven characters", mail("s", "验证码 12345678901"), "12345678901", "验证码 12345678901", false},
      {"three characters", mail("s", "验证码 123"), "123", "验证码 123", false},
      {"not ASCII", mail("s", "验证码 １２３４５６"), "１２３４５６", "验证码 １２３４５６", false},
      {"order number", mail("s", "订单号12345678"), "12345678", "订单号12345678", false},
      {"code after an order number", mail("s", "订单号12345678，验证码654321"), "654321", "验证码654321", true},
      {"order number before a code", mail("s", "订单号12345678，验证码654321"), "12345678", "订单号12345678",
       false},
      {"order keyword right after", mail("s", "验证码654321，订单号87654321"), "654321", "验证码654321", false},
      {"number after the order keyword", mail("s", "验证码654321，订单号87654321"), "87654321",
       "订单号87654321", false},
      {"two codes", mail("s", "验证码111111，登录代码222222"), "111111", "验证码111111", false},
      {"two codes, the other", mail("s", "验证码111111，登录代码222222"), "222222", "登录代码222222", false},
      {"same code twice", mail("s", "验证码111111，登录代码111111"), "111111", "验证码111111", true},
      {"code in the subject", mail("您的验证码 AB12CD", "请尽快使用。"), "AB12CD", "验证码 AB12CD", true},
      {"the word code before it", mail("Sign in", "Your code is 571204. It is valid for 5 minutes."), "571204",
       "Your code is 571204", true},
      {"the word code in capitals", mail("s", "CODE: 571204"), "571204", "CODE: 571204", true},
      {"the word code after it", mail("s", "571204 is your code."), "571204", "571204 is your code", true},
      {"码 before it", mail("s", "动态码：571204"), "571204", "动态码：571204", true},
      {"code inside a longer word", mail("s", "Barcode 571204"), "571204", "Barcode 571204", false},
      {"号码 is a number", mail("s", "订单号码 57120488"), "57120488", "订单号码 57120488", false},
      {"the word code and an order keyword after", mail("s", "Code 571204 is your order number"), "571204",
       "Code 571204 is your order number", false},
      {"the word code further off", mail("s", "Your code for the door is 571204"), "571204",
       "Your code for the door is 571204", false},
      {"the word code and a labelled second code", mail("s", "Your code is 571204. 验证码：998877"), "571204",
       "Your code is 571204", false},
  };
  for (const GroundCase& c : cases) {
    CodeCandidate candidate;
    candidate.code = c.code;
    candidate.evidence = c.evidence;
    EXPECT_EQ(is_grounded(c.message, candidate), c.grounded) << c.name;
  }
}

TEST(PotentialCode, IsAnyCodeKeywordInTheMailText) {
  EXPECT_TRUE(potential_code(mail("Your Login Code", "")));
  EXPECT_TRUE(potential_code(mail("", "请输入动态密码")));
  EXPECT_FALSE(potential_code(mail("Invoice", "Order number 12345678")));
  EXPECT_FALSE(potential_code(mail("otp", "")));  // " otp " needs its spaces
}

struct SpokenCase {
  std::string name;
  MailMessage message;
  std::string spoken;
  bool rejected;
};

TEST(RejectSpokenCodes, RefusesATextThatRepeatsACodeOfTheMessage) {
  const MailMessage labelled = mail("登录验证", "您的验证码是482913，5分钟内有效。");
  const MailMessage word_code = mail("Sign-in", "Your verification code: abcdef. Please keep it private.");
  const SpokenCase cases[] = {
      {"repeats the code", labelled, "验证码是482913，五分钟内有效", true},
      {"code inside a longer number", labelled, "编号 14829135", true},
      {"leaves the code out", labelled, "你收到一个登录验证码，五分钟内有效", false},
      {"only an order number", mail("发货通知", "您的订单号 88812345 已发货"), "订单 88812345 已发货", false},
      {"invoice number", mail("Invoice", "Invoice number: INV12345. Amount due 30 USD."), "Invoice INV12345 is due",
       false},
      {"lower-case word code", word_code, "Use abcdef to sign in", true},
      {"other words of that mail", word_code, "Please keep your code private", false},
      {"capitals code", mail("Sign-in", "Your security code is QWERTY"), "Code QWERTY", true},
      {"no keyword at all", mail("Hello", "Meeting at 482913 Main Street"), "Meeting at 482913 Main Street", false},
      {"next to the word code", mail("Sign in", "Your code is 571204. It is valid for 5 minutes."),
       "The sender says your code is 571204.", true},
      {"next to 码", mail("登录", "动态码：571204"), "动态码571204", true},
      {"letters only next to the word code", mail("Hi", "Use code SAVEBIG at checkout"), "Use SAVEBIG", false},
  };
  for (const SpokenCase& c : cases) {
    const Result<void> verdict = reject_spoken_codes(c.message, c.spoken);
    EXPECT_EQ(!verdict.has_value(), c.rejected) << c.name;
    if (!verdict) {
      EXPECT_EQ(verdict.error().message, "摘要包含验证码，未播报；请重试整理") << c.name;
    }
  }
}

TEST(MailCodes, AreTheCodesSpeechRefusesAndMaskingCoversEachOccurrence) {
  const MailMessage labelled = mail("Your code is 571204", "您的验证码是482913，5分钟内有效。Code 571204 again.");
  EXPECT_EQ(mail_codes(labelled), (std::vector<std::string>{"571204", "482913"}));
  EXPECT_EQ(mail_codes(mail("发货通知", "您的订单号 88812345 已发货")), std::vector<std::string>{});
  EXPECT_EQ(mail_codes(mail("Hello", "Meeting at 482913 Main Street")), std::vector<std::string>{});

  const std::vector<std::string> codes = mail_codes(labelled);
  EXPECT_EQ(mask_codes("Your code is 571204", codes), "Your code is ••••••");
  EXPECT_EQ(mask_codes("482913/571204, 编号 14829135", codes), "••••••/••••••, 编号 1••••••5");
  EXPECT_EQ(mask_codes("No code here: 4829", codes), "No code here: 4829");
  // Of two codes at one place the longer is masked whole.
  EXPECT_EQ(mask_codes("A123456B", {"1234", "123456"}), "A••••••B");
  EXPECT_EQ(mask_codes("nothing", {}), "nothing");
}

TEST(CodeKeyword, GivesTheFirstListedKeywordAsWritten) {
  EXPECT_EQ(code_keyword("Your Verification Code is 1234"), "Verification Code");
  EXPECT_EQ(code_keyword("login code first, then 验证码"), "验证码");  // list order, not position
  EXPECT_EQ(code_keyword("Your OTP is here"), " OTP ");
  EXPECT_EQ(code_keyword("nothing"), std::nullopt);
}

TEST(HasSubstantiveNotice, LowerCasesTheWholeText) {
  EXPECT_TRUE(has_substantive_notice("Your ACCOUNT HAS BEEN SUSPENDED."));
  EXPECT_TRUE(has_substantive_notice("您的会员即将到期"));
  EXPECT_FALSE(has_substantive_notice("Weekly newsletter"));
}

}  // namespace
}  // namespace tovu::domain::mail_policy
