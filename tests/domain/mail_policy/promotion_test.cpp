/*
 * Checks three mail decisions, is_promotion, is_verification_mail and ordinary_mails, against
 * analyses and messages built by hand. The first two tests start from an analysis that is accepted
 * and spoil one thing at a time, so a failing case points at the condition that broke. The last
 * test runs a mixed list through ordinary_mails and expects the promotion and the code mail to
 * drop out.
 */
#include "domain/mail_policy/promotion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovu::domain::mail_policy {
namespace {

// Baseline for the promotion cases: with promotion_purpose() it meets every condition, so a case
// needs to change only what it tests. Passing std::nullopt as the purpose leaves the reason text
// to decide.
Analysis low(std::optional<Purpose> purpose, std::string reason = "商品推荐") {
  Analysis a;
  a.purpose = std::move(purpose);
  a.basis = "body";
  a.category = "low";
  a.summary = "本周新品折扣";
  a.reason = std::move(reason);
  a.evidence = "限时折扣";
  return a;
}

Purpose promotion_purpose() { return Purpose{.kind = "promotion", .evidence = "限时折扣", .substantive_notice = false}; }

const MailMessage kShop{.uid = 1, .subject = "本周新品", .from = "shop@example.com", .date = "", .body = "限时折扣，欢迎选购。"};

TEST(IsPromotion, NeedsALowMailWithoutNoticeThatIsAdvertising) {
  struct Case {
    std::string name;
    Analysis analysis;
    // May be null, in which case the analysis is judged alone. The mail is not owned and must
    // outlive the loop below.
    const MailMessage* message;
    bool promotion;
  };
  Analysis important = low(promotion_purpose());
  important.category = "important";
  Analysis with_deadline = low(promotion_purpose());
  with_deadline.deadline = "周五前";
  Analysis headers_only = low(promotion_purpose());
  headers_only.basis = "headers";
  Analysis payment_failed = low(promotion_purpose());
  // Written in capitals, so the notice has to be recognised in upper case too.
  payment_failed.summary = "Your PAYMENT FAILED";
  Purpose blank_evidence = promotion_purpose();
  // Not an empty string, only whitespace: a plain empty() check would let it through.
  blank_evidence.evidence = " \n";
  Purpose substantive = promotion_purpose();
  substantive.substantive_notice = true;
  // Paired below with the unchanged baseline analysis, so the refusal can come only from the
  // message, whose subject says a membership is about to expire.
  const MailMessage expiring{.uid = 2, .subject = "会员即将到期", .from = "", .date = "", .body = "限时折扣"};

  // The rows without a purpose rest on the reason. The denying reason contains the same words as
  // the accepted one, 营销邮件, after a negation, so finding the phrase is not enough.
  const Case cases[] = {
      {"promotion purpose", low(promotion_purpose()), &kShop, true},
      {"without its message", low(promotion_purpose()), nullptr, true},
      {"not low", important, &kShop, false},
      {"with a deadline", with_deadline, &kShop, false},
      {"headers only", headers_only, &kShop, false},
      {"substantive notice in the summary", payment_failed, &kShop, false},
      {"substantive notice in the message", low(promotion_purpose()), &expiring, false},
      {"blank purpose evidence", low(blank_evidence), &kShop, false},
      {"purpose flags a notice", low(substantive), &kShop, false},
      {"other purpose", low(Purpose{.kind = "business", .evidence = "x", .substantive_notice = false}), &kShop, false},
      {"reason names a marketing mail", low(std::nullopt, "这是一封营销邮件"), &kShop, true},
      {"English reason", low(std::nullopt, "A Promotional Email about sales"), &kShop, true},
      {"reason denies it", low(std::nullopt, "这不是营销邮件"), &kShop, false},
      {"reason says nothing", low(std::nullopt, "普通通知"), &kShop, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_promotion(c.analysis, c.message), c.promotion) << c.name;
}

TEST(IsVerificationMail, TrustsThePurposeOrACodeRequest) {
  const MailMessage code_mail{.uid = 3, .subject = "登录验证", .from = "", .date = "", .body = "您的验证码是482913"};
  // Has the same body as code_mail, so the subject is what turns the result.
  const MailMessage alert{.uid = 4, .subject = "异常登录提醒", .from = "", .date = "", .body = "您的验证码是482913"};
  Analysis by_purpose;
  by_purpose.category = "low";
  by_purpose.purpose = Purpose{.kind = "verification_code", .evidence = "验证码", .substantive_notice = false};
  // Carries no purpose; it qualifies through its action category, a summary that asks for the
  // code, and evidence that names the code keyword.
  Analysis by_request;
  by_request.category = "action";
  by_request.summary = "邮件要求使用验证码完成登录";
  by_request.reason = "一次性登录";
  by_request.evidence = "您的验证码是482913";
  // Keeps the digits but drops the keyword 验证码: a bare number does not show that a code is meant.
  Analysis request_without_keyword = by_request;
  request_without_keyword.evidence = "482913";
  Analysis request_not_action = by_request;
  request_not_action.category = "important";

  EXPECT_TRUE(is_verification_mail(by_purpose, &code_mail));
  EXPECT_TRUE(is_verification_mail(by_purpose, nullptr));
  EXPECT_FALSE(is_verification_mail(by_purpose, &alert));  // a security alert is a notice
  EXPECT_TRUE(is_verification_mail(by_request, &code_mail));
  // Unlike the purpose, a request needs the mail itself; the blank body below counts as no mail
  // text either.
  EXPECT_FALSE(is_verification_mail(by_request, nullptr));
  EXPECT_FALSE(is_verification_mail(request_without_keyword, &code_mail));
  EXPECT_FALSE(is_verification_mail(request_not_action, &code_mail));
  const MailMessage empty_body{.uid = 5, .subject = "登录验证", .from = "", .date = "", .body = "  "};
  EXPECT_FALSE(is_verification_mail(by_request, &empty_body));

  // The code label may be in the mail's own language; a promotion code is none.
  const MailMessage german{.uid = 6, .subject = "Anmeldung", .from = "", .date = "",
                           .body = "Ihr Bestätigungscode: 551204. Ihr Promo-Code: SOMMER20"};
  Analysis german_request = by_request;
  german_request.evidence = "Ihr Bestätigungscode: 551204";
  EXPECT_TRUE(is_verification_mail(german_request, &german));
  // Each label contains a word for a code, so that word alone must not pass, even with the action
  // category and the requesting summary kept.
  for (const std::string_view promotion : {"Ihr Promo-Code: SOMMER20", "code promo : ETE2024",
                                           "código promocional: VERANO24"}) {
    Analysis promoted = by_request;
    promoted.evidence = std::string(promotion);
    EXPECT_FALSE(is_verification_mail(promoted, &german)) << promotion;
  }
}

TEST(OrdinaryMails, KeepsTheRestInOrder) {
  Analysis ordinary;
  ordinary.basis = "body";
  ordinary.category = "important";
  ordinary.summary = "合同请周五前确认";
  ordinary.reason = "需要回复";
  ordinary.evidence = "请周五前确认";
  Analysis code;
  code.category = "low";
  code.purpose = Purpose{.kind = "verification_code", .evidence = "验证码", .substantive_notice = false};
  const MailMessage code_mail{.uid = 3, .subject = "登录验证", .from = "", .date = "", .body = "您的验证码是482913"};
  // The last entry pairs a code mail with an ordinary analysis and is kept, so the text of the
  // mail alone does not remove it.
  const std::vector<AnalysedMail> mails = {
      {kShop, ordinary}, {kShop, low(promotion_purpose())}, {code_mail, code}, {code_mail, ordinary}};
  // Holds pointers into mails, so the vector must stay alive and unchanged while kept is read.
  const auto kept = ordinary_mails(mails);
  // Stops the test on a wrong size, before the indexing below could run past the end.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0], &mails[0]);
  EXPECT_EQ(kept[1], &mails[3]);
}

}  // namespace
}  // namespace tovu::domain::mail_policy
