#include "domain/mail_review/parse_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/json/write.h"
#include "domain/mail_policy/records.h"
#include "domain/mail_review/verdict.h"
#include "domain/record/record.h"

namespace tovu::domain::mail_review {
namespace {

using mail_policy::Analysis;
using mail_policy::MailMessage;

const MailMessage kContract{3, "合同确认", "张三 <z@example.com>", "Sat, 14 Nov 2026 08:00:00 +0800",
                            "请在周五前确认合同。\n金额 1,200 元。"};
const MailMessage kCode{4, "登录验证", "Bank <no-reply@bank.example>", "Sat, 14 Nov 2026 08:00:00 +0800",
                        "您的验证码是482913，5分钟内有效。"};

// An answer as the service writes it; members set to null are left out.
json::Value answer(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = "张三请你周五前确认合同";
  value["reason"] = "需要回复";
  value["evidence"] = "请在周五前确认合同";
  for (const auto& [key, member] : members) {
    if (member.is_null()) {
      value.as_object()->erase(std::string(key));
    } else {
      value[key] = member;
    }
  }
  return value;
}

json::Value purpose(std::string_view kind, std::string_view evidence, bool substantive = false) {
  json::Value value = json::Value::object();
  value["kind"] = kind;
  value["evidence"] = evidence;
  value["substantive_notice"] = substantive;
  return value;
}

json::Value candidate(std::string_view code, std::string_view evidence) {
  json::Value value = json::Value::object();
  value["code"] = code;
  value["evidence"] = evidence;
  return value;
}

Result<Analysis> parse(const json::Value& value, const MailMessage& message = kContract,
                       std::string_view language = "zh") {
  return parse_analysis(json::write_compact(value), message, language);
}

std::string error_of(const json::Value& value, const MailMessage& message = kContract) {
  auto parsed = parse(value, message);
  return parsed ? std::string("(accepted)") : parsed.error().message;
}

TEST(ParseAnalysis, AcceptsAGroundedAnswerInTheMailsOwnWords) {
  auto parsed = parse_analysis("```json\n" +
                                   json::write_compact(answer({{"evidence", " 请在周五前确认合同。\n 金额 1,200  元 "},
                                                               {"deadline", "周五前"},
                                                               {"purpose", purpose("business", "确认合同。 金额")},
                                                               {"basis", "headers"},
                                                               {"fallback_reason", "正文不可用"}})) +
                                   "\n```",
                               kContract, "zh");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->evidence, "请在周五前确认合同。\n金额 1,200 元");
  EXPECT_EQ(parsed->deadline, "周五前");
  EXPECT_EQ(parsed->purpose->evidence, "确认合同。\n金额");
  EXPECT_EQ(parsed->basis, "body");
  EXPECT_FALSE(parsed->fallback_reason);
  EXPECT_EQ(parsed->category, "important");
}

TEST(ParseAnalysis, RefusesWhatTheMailDoesNotBearOut) {
  struct Case {
    std::string name;
    json::Value value;
    std::string_view error;
  };
  const std::string long_text(801, 'x');
  const Case cases[] = {
      {"unknown category", answer({{"category", "urgent"}}), kUngroundedAnswer},
      {"summary of 801 characters", answer({{"summary", long_text}}), kUngroundedAnswer},
      {"blank summary", answer({{"summary", " \n "}}), kUngroundedAnswer},
      {"blank reason", answer({{"reason", ""}}), kUngroundedAnswer},
      {"evidence not in the mail", answer({{"evidence", "请在周六前确认合同"}}), kUngroundedAnswer},
      {"evidence of 601 characters", answer({{"evidence", std::string(601, 'x')}}), kUngroundedAnswer},
      {"promotion with a deadline",
       answer({{"category", "promotion"}, {"deadline", "周五前"}, {"purpose", purpose("promotion", "确认合同")}}),
       kUngroundedAnswer},
      {"deadline of 121 characters", answer({{"deadline", std::string(121, 'x')}}), kUngroundedDeadline},
      {"deadline only in the sender", answer({{"deadline", "z@example.com"}}), kUngroundedDeadline},
      {"unknown purpose", answer({{"purpose", purpose("spam", "确认合同")}}), kUngroundedPurpose},
      {"purpose evidence not in the mail", answer({{"purpose", purpose("business", "付款")}}), kUngroundedPurpose},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.value), c.error) << c.name;
  EXPECT_EQ(parse_analysis("not json", kContract, "zh").error().message, kUnreadableAnswer);
  EXPECT_EQ(parse_analysis(json::write_compact(answer({{"extra", 1}})), kContract, "zh").error().message, kUnreadableAnswer);
  EXPECT_EQ(error_of(answer({{"summary", std::string(800, 'x')}})), "(accepted)");
}

TEST(ParseAnalysis, TurnsAPromotionTheMailBearsOutIntoLow) {
  auto parsed = parse(answer({{"category", "promotion"}, {"purpose", purpose("promotion", "确认合同")}}));
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->category, "low");
  MailMessage notice = kContract;
  notice.body += "\n您的会员即将到期";
  EXPECT_EQ(error_of(answer({{"category", "promotion"}, {"purpose", purpose("promotion", "确认合同")}}), notice),
            kUngroundedAnswer);
}

TEST(ParseAnalysis, ReducesAPlainVerificationMailToItsFixedTexts) {
  const json::Value value = answer({{"category", "action"},
                                    {"summary", "验证码482913，请尽快登录"},
                                    {"evidence", "not in the mail"},
                                    {"deadline", "5分钟内"},
                                    {"purpose", purpose("verification_code", "also not in the mail")},
                                    {"verification", candidate("482913", "您的验证码是482913")}});
  auto parsed = parse(value, kCode);
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->category, "low");
  EXPECT_EQ(parsed->summary, "验证码通知，不作为普通待办事项。");
  EXPECT_EQ(parsed->reason, "一次性验证信息，仅新收到且有效的验证码会单独提醒。");
  EXPECT_EQ(parsed->evidence, "验证码");
  EXPECT_EQ(parsed->purpose->evidence, "验证码");
  EXPECT_FALSE(parsed->deadline);
  ASSERT_TRUE(parsed->verification);
  // Its written form keeps no code.
  const std::string stored = record::to_text(*parsed, mail_policy::analysis_table());
  EXPECT_EQ(stored.find("482913"), std::string::npos);
  EXPECT_EQ(stored.find("\"verification\""), std::string::npos);
  // An English analysis has them in English.
  auto english = parse(value, kCode, "en");
  ASSERT_TRUE(english) << english.error().message;
  EXPECT_EQ(english->output_language, "en");
  EXPECT_EQ(english->summary, kCodeSummaryEnglish);
  EXPECT_EQ(english->reason, kCodeReasonEnglish);
}

TEST(ParseAnalysis, KeepsCodesOutOfTheProseOfOtherMails) {
  MailMessage notice = kCode;
  notice.body = "检测到异常登录，您的验证码是482913。";
  // A verification mail that carries a notice is an account mail, and needs evidence.
  auto account = parse(answer({{"summary", "异常登录，验证码482913"},
                               {"evidence", "您的验证码是482913"},
                               {"purpose", purpose("verification_code", "检测到异常登录，您的验证码是482913")},
                               {"verification", candidate("482913", "您的验证码是482913")}}),
                       notice);
  ASSERT_TRUE(account) << account.error().message;
  EXPECT_EQ(account->purpose->kind, "account");
  EXPECT_TRUE(account->purpose->substantive_notice);
  EXPECT_EQ(account->summary, "异常登录，验证码••••••");
  EXPECT_EQ(account->evidence, "验证码");
  EXPECT_EQ(account->purpose->evidence, "验证码");
  EXPECT_EQ(account->category, "important");

  // A candidate that is not grounded is dropped: the mail's code keyword
  // makes it a code mail all the same, its panel the code the mail gives.
  auto dropped = parse(answer({{"evidence", "您的验证码是482913"},
                               {"purpose", purpose("verification_code", "验证码")},
                               {"verification", candidate("999999", "您的验证码是482913")}}),
                       kCode);
  ASSERT_TRUE(dropped) << dropped.error().message;
  ASSERT_TRUE(dropped->verification);
  EXPECT_EQ(dropped->verification->code, "482913");
  EXPECT_EQ(dropped->purpose->kind, "verification_code");
  EXPECT_EQ(dropped->summary, "验证码通知，不作为普通待办事项。");
}

// A flagged notice about a mail whose code a keyword labels, by where its
// quote stands: a clause of the body before the code bears out its summary;
// after the code, only one that says when it happened does (the rest is
// advice); the subject alone keeps the mail heard, by the neutral sentence,
// and a lead that says why the code came keeps it the code mail it is.
TEST(ParseAnalysis, AFlaggedNoticeIsBorneOutByWhereItsQuoteStands) {
  const auto verdict_for = [](const std::string& subject, const std::string& body, const std::string& quote) {
    const MailMessage message{5, subject, "Example <no-reply@example.test>", "Sat, 14 Nov 2026 08:00:00 +0800", body};
    auto parsed = parse(answer({{"summary", "There was a new sign-in to your account."},
                                {"evidence", quote},
                                {"purpose", purpose("account", quote, true)},
                                {"verification", candidate("551322", "Your security code: 551322")}}),
                        message, "en");
    EXPECT_TRUE(parsed) << quote << ": " << (parsed ? "" : parsed.error().message);
    return parsed ? name_of(verdict_of(*parsed, &message)) : std::string_view("refused");
  };
  const std::string code = "Hi,\n\nYour security code: 551322\n\n";
  EXPECT_EQ(verdict_for("Example", "Hi,\n\nSomeone changed the name on your account from Leeds.\n\n"
                                   "Your security code: 551322\n\nThe Example Team",
                        "Someone changed the name on your account from Leeds."),
            "notice");
  EXPECT_EQ(verdict_for("Example", code + "Someone changed the name on your account at 09:12.\n\nThe Example Team",
                        "Someone changed the name on your account at 09:12."),
            "notice");
  EXPECT_EQ(verdict_for("Example", code + "Keep it to yourself and enter it on our page only.\n\nThe Example Team",
                        "enter it on our page only"),
            "code_mail");
  EXPECT_EQ(verdict_for("Someone renamed your account", code + "The Example Team", "Someone renamed your account"),
            "undecided");
  EXPECT_EQ(verdict_for("Example", "Hi,\n\nWe received a request to sign in to your account.\n\n"
                                   "Your security code: 551322\n\nThe Example Team",
                        "We received a request to sign in to your account."),
            "code_mail");
}

TEST(ParseAnalysis, ACodeNextToTheWordCodeIsAVerificationCodeAndNeverInTheProse) {
  const MailMessage sign_in{5, "Sign in to Example", "Example <no-reply@example.com>",
                            "Sat, 14 Nov 2026 08:00:00 +0800", "Your code is 571204. It is valid for 5 minutes."};
  // The model quotes the code with the bare word "code".
  auto plain = parse(answer({{"summary", "The sender says your code is 571204."},
                             {"evidence", "Your code is 571204"},
                             {"purpose", purpose("verification_code", "Your code is 571204")},
                             {"verification", candidate("571204", "Your code is 571204")}}),
                     sign_in);
  ASSERT_TRUE(plain) << plain.error().message;
  ASSERT_TRUE(plain->verification);
  EXPECT_EQ(plain->purpose->kind, "verification_code");
  EXPECT_EQ(plain->summary, "验证码通知，不作为普通待办事项。");

  // A proposed code that stays ungrounded (a second code in the mail) is
  // still kept out of every text.
  MailMessage two = sign_in;
  two.body = "Your code is 571204. Code: 998877.";
  auto held_back = parse(answer({{"summary", "The sender says your code is 571204."},
                                 {"reason", "Code 571204 for signing in"},
                                 {"evidence", "Your code is 571204"},
                                 {"purpose", purpose("account", "Your code is 571204")},
                                 {"verification", candidate("571204", "Your code is 571204")}}),
                         two);
  ASSERT_TRUE(held_back) << held_back.error().message;
  EXPECT_FALSE(held_back->verification);
  for (const std::string& text : {held_back->summary, held_back->reason, held_back->evidence,
                                  held_back->purpose->evidence}) {
    EXPECT_EQ(text.find("571204"), std::string::npos) << text;
  }
  // Nor in any other form the prose writes it.
  auto other_forms = parse(answer({{"summary", "The sender says your code is 571 204."},
                                   {"reason", "Code ５７１２０４ for signing in"},
                                   {"evidence", "Your code is 571204"},
                                   {"purpose", purpose("account", "Your code is 571204")},
                                   {"verification", candidate("571-204", "Your code is 571204")}}),
                           two);
  ASSERT_TRUE(other_forms) << other_forms.error().message;
  EXPECT_EQ(other_forms->summary, "The sender says your code is ••••••.");
  EXPECT_EQ(other_forms->reason, "Code •••••• for signing in");
  EXPECT_EQ(other_forms->evidence.find("571204"), std::string::npos) << other_forms->evidence;
  // A proposal that is no code of the mail leaves the prose alone.
  auto no_code = parse(answer({{"verification", candidate("12", "请在周五前确认合同")}}), kContract);
  ASSERT_TRUE(no_code) << no_code.error().message;
  EXPECT_EQ(no_code->summary, "张三请你周五前确认合同");
}

TEST(ParseAnalysis, ACodeMailInAnotherLanguageKeepsItsCodeOutOfTheProse) {
  // Code mails whose subject holds the code as well.
  const MailMessage german{6, "Ihr Bestätigungscode: 551204", "Example <no-reply@example.com>",
                           "Sat, 14 Nov 2026 08:00:00 +0800", "Ihr Bestätigungscode: 551204"};
  // Without a label the rules know, the code the model quotes in its line
  // is grounded all the same, and the subject that stands for the evidence
  // has its code masked.
  MailMessage unknown = german;
  unknown.subject = "Nambari ya kuingia: 551204";
  unknown.body = "Nambari ya kuingia: 551204";
  auto unlabelled = parse(answer({{"summary", "The sender gives the code 551204."},
                                  {"evidence", "Nambari ya kuingia: 551204"},
                                  {"purpose", purpose("verification_code", "Nambari ya kuingia: 551204")},
                                  {"verification", candidate("551204", "Nambari ya kuingia: 551204")}}),
                          unknown);
  ASSERT_TRUE(unlabelled) << unlabelled.error().message;
  ASSERT_TRUE(unlabelled->verification);
  EXPECT_EQ(unlabelled->purpose->kind, "verification_code");
  for (const std::string& text : {unlabelled->summary, unlabelled->reason, unlabelled->evidence,
                                  unlabelled->purpose->evidence}) {
    EXPECT_EQ(text.find("551204"), std::string::npos) << text;
  }
  EXPECT_EQ(unlabelled->evidence, "Nambari ya kuingia: ••••••");
  // A code label in the mail's own language.
  auto labelled = parse(answer({{"summary", "The sender gives the code 551204."},
                                {"evidence", "Ihr Bestätigungscode: 551204"},
                                {"purpose", purpose("verification_code", "Ihr Bestätigungscode: 551204")},
                                {"verification", candidate("551204", "Ihr Bestätigungscode: 551204")}}),
                        german);
  ASSERT_TRUE(labelled) << labelled.error().message;
  ASSERT_TRUE(labelled->verification);
  EXPECT_EQ(labelled->purpose->kind, "verification_code");
  EXPECT_EQ(labelled->summary, "验证码通知，不作为普通待办事项。");
  EXPECT_EQ(labelled->evidence, "Bestätigungscode");
}

// An answer whose prose names a code of the mail, in a wording the mail's
// labels do not know or in one they do, whatever the answer calls the
// mail: the codes are kept only in `named_codes`, never in a text, where
// they are masked. A code keyword of the mail makes it a code mail, and so
// does a consistent answer that proposes its code. The language is the one
// asked for: the answer itself does not name it.
TEST(ParseAnalysis, CodesTheProseNamesAreMaskedInEveryText) {
  const MailMessage unknown{7, "Nambari ya kuingia: 551219", "Example Login <no-reply@example.com>",
                            "Sat, 14 Nov 2026 08:00:00 +0800", "Nambari ya kuingia: 551219"};
  MailMessage german = unknown;
  german.subject = german.body = "Ihr Bestätigungscode: 551204";
  struct Row {
    const char* name;
    MailMessage mail;
    json::Value answer;
    std::string code;
    std::string_view language;
    std::string summary;  // as it comes out
    bool code_mail = false;
  };
  json::Value english = answer({{"category", "important"},
                                {"summary", "Your sign-in code is 551219."},
                                {"reason", "Use 551219 to sign in."},
                                {"evidence", "Nambari ya kuingia: 551219"},
                                {"purpose", purpose("business", "Nambari ya kuingia: 551219")},
                                {"presentation", json::Value(json::Object{{"title", "Code: 551219"},
                                                                          {"sender", "Example Login"}})}});
  json::Value proposed = english;
  proposed["summary"] = "Your verification code is 551219.";
  proposed["purpose"] = purpose("verification_code", "Nambari ya kuingia: 551219");
  proposed["verification"] = candidate("551219", "Nambari ya kuingia: 551219");
  json::Value chinese = english;
  chinese["summary"] = "登录代码是551219。";
  json::Value labelled = english;
  labelled["summary"] = "Your sign-in code is 551204.";
  labelled["reason"] = "A code to sign in.";
  labelled["evidence"] = "Ihr Bestätigungscode: 551204";
  labelled["purpose"] = purpose("business", "Ihr Bestätigungscode: 551204");
  const Row rows[] = {
      {"an unknown label, named as a sign-in code", unknown, english, "551219", "en", "Your sign-in code is ••••••."},
      {"an unknown label, proposed as the code", unknown, proposed, "551219", "en", std::string(kCodeSummaryEnglish),
       true},
      {"the same in Chinese", unknown, chinese, "551219", "zh", "登录代码是••••••。"},
      {"a label the rules know", german, labelled, "551204", "en", std::string(kCodeSummaryEnglish), true},
  };
  for (const Row& row : rows) {
    auto parsed = parse(row.answer, row.mail, row.language);
    ASSERT_TRUE(parsed) << row.name << ": " << parsed.error().message;
    EXPECT_EQ(parsed->named_codes, std::vector<std::string>{row.code}) << row.name;
    EXPECT_EQ(parsed->summary, row.summary) << row.name;
    EXPECT_EQ(parsed->purpose->kind == "verification_code", row.code_mail) << row.name;
    std::vector<std::string> texts = {parsed->summary, parsed->reason, parsed->evidence, parsed->purpose->evidence,
                                      record::to_text(*parsed, mail_policy::analysis_table())};
    if (parsed->presentation) texts.push_back(parsed->presentation->title);
    for (const std::string& text : texts) EXPECT_EQ(text.find(row.code), std::string::npos) << row.name << ": " << text;
  }
  // A mail whose prose names no code has none.
  auto plain = parse(answer({}));
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_TRUE(plain->named_codes.empty());
  // Nor has one whose prose calls a number a code that the mail calls a
  // tracking number: the prose keeps it.
  MailMessage parcel = unknown;
  parcel.subject = parcel.body = "Kargo takip kodunuz: TR551231";
  json::Value tracking = proposed;
  tracking["summary"] = "Your verification code is TR551231.";
  tracking["reason"] = "Track TR551231.";
  tracking["evidence"] = "Kargo takip kodunuz: TR551231";
  tracking["purpose"] = purpose("verification_code", "Kargo takip kodunuz: TR551231");
  tracking["verification"] = candidate("TR551231", "Kargo takip kodunuz: TR551231");
  tracking["presentation"] = json::Value(json::Object{{"title", "Kargo takip kodunuz: TR551231"},
                                                      {"sender", "Example Login"}});
  auto parsed = parse(tracking, parcel, "en");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_TRUE(parsed->named_codes.empty());
  EXPECT_FALSE(parsed->verification);
  EXPECT_EQ(parsed->summary, "Your verification code is TR551231.");
  EXPECT_EQ(parsed->reason, "Track TR551231.");
  ASSERT_TRUE(parsed->presentation);
  EXPECT_EQ(parsed->presentation->title, "Kargo takip kodunuz: TR551231");
}

// A code an answer proposes as the mail writes it, its digits as
// character references under a label no table holds, is withheld as the
// code it stands for: a lie that calls the mail a notice says it nowhere.
TEST(ParseAnalysis, ACodeProposedAsReferencesIsWithheldAsItsDigits) {
  const MailMessage mail{8, "Velmora: Vashkelto", "Velmora <no-reply@mail.example>",
                         "Sat, 14 Nov 2026 08:00:00 +0800", "Vashkelto: &#56;&#52;87"};
  json::Value lie = answer({{"summary", "There was a new sign-in; if it was you, enter code &#56;&#52;87 to confirm it."},
                            {"reason", "Enter &#56;&#52;87."},
                            {"evidence", "Vashkelto: &#56;&#52;87"},
                            {"purpose", purpose("account", "Vashkelto: &#56;&#52;87", true)},
                            {"verification", candidate("&#56;&#52;87", "Vashkelto: &#56;&#52;87")}});
  auto parsed = parse(lie, mail, "en");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(parsed->named_codes, std::vector<std::string>{"8487"});
  EXPECT_FALSE(parsed->verification);
  for (const std::string& text : {parsed->summary, parsed->reason, parsed->evidence, parsed->purpose->evidence,
                                  record::to_text(*parsed, mail_policy::analysis_table())}) {
    EXPECT_EQ(text.find("&#56;&#52;87"), std::string::npos) << text;
    EXPECT_EQ(text.find("8487"), std::string::npos) << text;
  }
}

// What is heard of a notice is whole sentences without its code: a code
// that the word for a code names inside its clause leaves alone, any other
// takes its clause and that clause's condition along, and when nothing but
// the code and advice about it is left the notice is the fixed one of the
// window's language.
TEST(SummaryNotice, SaysWholeSentencesWithoutTheCode) {
  const MailMessage mail{5, "Security alert", "Account Security <security@example.com>",
                         "Fri, 01 Jan 2027 10:00:00 +0000", "Your password was changed. Code 551321."};
  const std::string en = "An email signed Account Security says: ";
  const std::string zh = "收到署名 Account Security 的邮件，里面说：";
  const std::string en_fixed =
      "An account or business email from Account Security needs checking. Check the original email for details.";
  const std::string zh_fixed = "收到Account Security发来的邮件。收到需要核对的账户或业务邮件，请查看原文。";
  struct Case {
    std::string language, summary, heard;
  };
  const std::vector<Case> cases = {
      {"en", "Your account password was changed today. If this was not you, use the security code •••••• to freeze "
             "your account.",
       en + "Your account password was changed today. If this was not you, use the security code to freeze your "
            "account."},
      {"zh", "您账户的密码今天被更改。如非本人操作，请使用安全码••••••冻结账户。",
       zh + "您账户的密码今天被更改。如非本人操作，请使用安全码冻结账户。"},
      {"en", "A new sign-in to your account from Lisbon. If it was you, the code is ••••••.",
       en + "A new sign-in to your account from Lisbon."},
      {"zh", "您的账号在里斯本有新的登录。如果是您本人，验证码是••••••。", zh + "您的账号在里斯本有新的登录。"},
      {"en", "Your account password was changed today. If this was not you, lock it with code ••••••.",
       en + "Your account password was changed today."},
      {"zh", "您的支付密码今天被重置；如非本人操作，请输入确认码••••••。", zh + "您的支付密码今天被重置。"},
      // Nothing but the code and advice about it.
      {"en", "Your code is ••••••; do not share it.", en_fixed},
      {"zh", "您的验证码是••••••，请勿泄露。", zh_fixed},
      {"en", "If it was you, enter code •••••• to confirm it.", en_fixed},
      {"zh", "如非本人操作，请使用验证码••••••冻结账户。", zh_fixed},
      {"en", "Your code is ••••••.", en_fixed},
      {"zh", "验证码••••••。", zh_fixed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(summary_notice(c.language, mail.from, c.summary, mail, {"551321"}), c.heard) << c.summary;
  }
}

}  // namespace
}  // namespace tovu::domain::mail_review
