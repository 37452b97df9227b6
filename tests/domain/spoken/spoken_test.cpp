#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/text/utf8.h"
#include "domain/spoken/clauses.h"
#include "domain/spoken/job_state.h"
#include "domain/spoken/length.h"
#include "domain/spoken/notices.h"
#include "domain/spoken/summary.h"

namespace tovu::domain::spoken {
namespace {

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ValidateLength, AllowsNonBlankTextsOfAtMost1200Characters) {
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {repeat("a", 1200), true},
      {repeat("a", 1201), false},
      {repeat("a", 1199) + "  ", false},  // trailing blanks count
      {repeat("中", 1200), true},         // 3,600 bytes
      {repeat("中", 1201), false},
      {"  \n  ", false},
      {"", false},
      {" x ", true},
  };
  for (const Case& c : cases) {
    const Result<void> verdict = validate_length(c.text);
    EXPECT_EQ(verdict.has_value(), c.ok) << c.text.size();
    if (!verdict) {
      EXPECT_EQ(verdict.error().message, "摘要需要精简或分段，原始消息已保留");
    }
  }
}

TEST(CleanSummary, RemovesOneLeadingProvenancePhrase) {
  struct Case {
    std::string_view summary;
    std::string_view cleaned;
  };
  const Case cases[] = {
      {"根据提供的信息：张三希望周五前回复", "张三希望周五前回复"},
      {"  仅根据提供的事件记录，\n 张三希望周五前回复  ", "张三希望周五前回复"},
      {"根据提供的事件记录。张三来信", "张三来信"},
      {"以下是摘要:\n明天开会", "明天开会"},
      {"根据提供的信息 张三希望周五前回复", "根据提供的信息 张三希望周五前回复"},  // a space does not end it
      {"以下是摘要。", "以下是摘要。"},  // nothing would remain
      {"根据提供的信息", "根据提供的信息"},
      {"根据提供的信息：以下是摘要：明天开会", "以下是摘要：明天开会"},  // only one phrase
      {"\t明天开会\n", "明天开会"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_summary(c.summary), c.cleaned) << c.summary;
}

TEST(SenderName, TakesTheDisplayNameOfANameAndAddress) {
  struct Case {
    std::string_view sender;
    std::string_view name;
  };
  const Case cases[] = {
      {"\"Support Team\" <help@example.com>", "Support Team"},
      {"  Support Team <help@example.com>  ", "Support Team"},
      {"<help@example.com>", "<help@example.com>"},
      {"\"\" <help@example.com>", "\"\" <help@example.com>"},
      {"help@example.com ", "help@example.com"},
      {"Team <help@example.com", "Team <help@example.com"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sender_name(c.sender), c.name) << c.sender;
}

TEST(MailNotice, IntroducesTheMailBySender) {
  EXPECT_EQ(mail_notice_in("en", "Support Team <help@example.com>", "  Meeting moved to 3 pm "),
            "An email signed Support Team says: Meeting moved to 3 pm");
  EXPECT_EQ(mail_notice_in("en", "", "Hi"), "An email says: Hi");
  EXPECT_EQ(mail_notice_in("zh", "张三 <z@example.com>", "周五开会"), "收到署名 张三 的邮件，里面说：周五开会");
  EXPECT_EQ(mail_notice_in("zh", "", " 周五开会 "), "收到一封邮件，里面说：周五开会");
  EXPECT_EQ(mail_notice_in("EN", "", "x"), "收到一封邮件，里面说：x");  // only "en" is English
  // At most 80 characters of the name, without control characters.
  const std::string long_name = repeat("名", 100);
  EXPECT_EQ(mail_notice_in("zh", long_name, "x"), "收到署名 " + repeat("名", 80) + " 的邮件，里面说：x");
  EXPECT_EQ(mail_notice_in("en", "Sup\x01port\x7f", "x"), "An email signed Support says: x");
  EXPECT_EQ(mail_notice_in("en", "\x02", "x"), "An email says: x");
  // A code set in the name is never spoken; a year or a short number is the name's.
  EXPECT_EQ(mail_notice_in("en", "482913 Velmora <no-reply@velmora.example>", "x"), "An email signed Velmora says: x");
  EXPECT_EQ(mail_notice_in("zh", "Velmora 4829 <a@b.example>", "x"), "收到署名 Velmora 的邮件，里面说：x");
  EXPECT_EQ(mail_notice_in("en", "\u0664\u0668\u0662\u0669\u0661\u0663 Velmora <a@b.example>", "x"),
            "An email signed Velmora says: x");
  EXPECT_EQ(mail_notice_in("en", "Festival 2027 <a@b.example>", "x"), "An email signed Festival 2027 says: x");
  // The notice that stands for the mail's own words introduces it by the name alone too
  // (mail_policy::name_without_codes gives the name of a mail that holds codes), and in Chinese
  // by no empty name.
  EXPECT_EQ(mail_fallback_notice("zh", "Anna Berg", kAccountMailFallback),
            "收到Anna Berg发来的邮件。收到需要核对的账户或业务邮件，请查看原文。");
  EXPECT_EQ(mail_fallback_notice("en", "Anna Berg", kAccountMailFallback),
            "An account or business email from Anna Berg needs checking. Check the original email for details.");
  EXPECT_EQ(mail_fallback_notice("en", "2097 Anna Berg <anna.berg@example.org>", "x"),
            "An email signed 2097 Anna Berg says: Automatic analysis is unavailable. Check the original email for "
            "details.");
  EXPECT_EQ(mail_fallback_notice("zh", "", kAccountMailFallback),
            "收到一封邮件。收到需要核对的账户或业务邮件，请查看原文。");
  EXPECT_EQ(mail_fallback_notice("zh", "482913 <no-reply@velmora.example>", kAccountMailFallback),
            "收到一封邮件。收到需要核对的账户或业务邮件，请查看原文。");
  EXPECT_EQ(mail_notice_in("en", "Studio 54 <a@b.example>", "x"), "An email signed Studio 54 says: x");
  // Capitals and digits taking turns are a code; a brand's name and number are not.
  EXPECT_EQ(mail_notice_in("en", "X7Q2ZK Velmora <no-reply@velmora.example>", "x"), "An email signed Velmora says: x");
  EXPECT_EQ(mail_notice_in("zh", "Velmora A1B2 <a@b.example>", "x"), "收到署名 Velmora 的邮件，里面说：x");
  EXPECT_EQ(mail_notice_in("en", "COVID19 Info <a@b.example>", "x"), "An email signed COVID19 Info says: x");
  EXPECT_EQ(mail_notice_in("en", "M365 Team <a@b.example>", "x"), "An email signed M365 Team says: x");
  EXPECT_EQ(mail_notice_in("en", "Studio54 <a@b.example>", "x"), "An email signed Studio54 says: x");
}

TEST(Signature, IsABracketedNameAtTheStart) {
  struct Case {
    std::string text;
    std::optional<std::string> signature;
  };
  const Case cases[] = {
      {"【招商银行】您的账户", "【招商银行】"},
      {"  [Bank] balance", "[Bank]"},
      {"【行】一个字", std::nullopt},
      {"【招商\n银行】", std::nullopt},
      {"【招商银行", std::nullopt},
      {"您的账户【招商银行】", std::nullopt},
      {"[" + std::string(24, 'a') + "]", "[" + std::string(24, 'a') + "]"},
      {"[" + std::string(25, 'a') + "]", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(signature(c.text), c.signature) << c.text;
}

TEST(SmsNotice, IntroducesTheMessageBySignatureOrSender) {
  struct Case {
    std::string_view language;
    std::string_view message;
    std::string_view sender;
    std::string_view sentence;
  };
  const Case cases[] = {
      {"zh", "【招商银行】您的账户有变动", "95555", "你收到一条署名【招商银行】的短信，里面说：账户变动"},
      {"zh", "您好", "12345678", "你收到一条发送号码为12345678的短信，里面说：账户变动"},
      {"zh", "您好", "BANK-INFO", "你收到一条发送标识为“BANK-INFO”的短信，里面说：账户变动"},
      {"zh", "您好", "", "你收到一条短信，里面说：账户变动"},
      {"zh", "您好", "  ", "你收到一条短信，里面说：账户变动"},
      {"en", "[Bank] balance", "12345", "A text message signed [Bank] says: 账户变动"},
      {"en", "hi", "BANK-INFO", "A text message with sender ID BANK-INFO says: 账户变动"},
      {"en", "hi", "12345", "A text message with sender ID 12345 says: 账户变动"},
      {"en", "hi", "", "A text message says: 账户变动"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sms_notice_in(c.language, c.message, c.sender, " 账户变动\n"), c.sentence) << c.sender;
  }
  // The sender is cut to 60 characters after its control characters go.
  std::string sender = "\x01";
  sender += repeat("1", 70);
  EXPECT_EQ(sms_notice_in("zh", "hi", sender, "x"),
            "你收到一条发送号码为" + repeat("1", 60) + "的短信，里面说：x");
}

TEST(SmsNotice, CutsLongChineseSentences) {
  const std::string prefix = "你收到一条短信，里面说：";  // 12 characters
  const std::string exact = repeat("字", 10'000 - 12);
  EXPECT_EQ(text::scalar_count(sms_notice_in("zh", "", "", exact)), 10'000u);
  const std::string cut = sms_notice_in("zh", "", "", exact + "字");
  EXPECT_EQ(cut, prefix + repeat("字", 9'960 - 12) + "。内容较长，其余部分请查看原文。");
  const std::string english = sms_notice_in("en", "", "", repeat("w", 20'000));
  EXPECT_EQ(english.size(), std::string("A text message says: ").size() + 20'000);
}

// A clause that holds a masked code is left out of what is said; a
// sentence keeps its end, and nothing is left of a text that is all code.
TEST(WithoutClausesHolding, LeavesOutTheClausesThatHoldThePart) {
  constexpr std::string_view kMask = "••••••";
  struct Case {
    std::string_view text;
    std::string_view said;
  };
  const Case cases[] = {
      {"A new sign-in to your account from Linux; your code is ••••••.", "A new sign-in to your account from Linux."},
      {"Your code is ••••••; a new sign-in from Linux was seen.", "a new sign-in from Linux was seen."},
      {"Sign-in from Linux, code ••••••, at 10:30. Check it!", "Sign-in from Linux, at 10:30. Check it!"},
      {"您的账户在Linux上有新的登录，验证码为••••••。请确认是否本人操作。", "您的账户在Linux上有新的登录。请确认是否本人操作。"},
      {"New sign-in from Linux at 2.5 GHz. Code: ••••••", "New sign-in from Linux at 2.5 GHz."},
      {"新的登录来自Linux，验证码：••••••！", "新的登录来自Linux！"},
      // The full-width marks, and ASCII ones between Chinese words, part
      // clauses and sentences as the ASCII ones do before a blank.
      {"您的账号在北京有新的登录；验证码：••••••。请勿泄露。", "您的账号在北京有新的登录。请勿泄露。"},
      {"您的账号在北京登录、验证码••••••、请确认。", "您的账号在北京登录、请确认。"},
      {"您的账号在北京有新的登录．验证码••••••．", "您的账号在北京有新的登录．"},
      {"您的账号在北京有新的登录,验证码为••••••。", "您的账号在北京有新的登录。"},
      {"验证码••••••;您的账号在北京有新的登录.请核实!", "您的账号在北京有新的登录.请核实!"},
      {"您的账号于10:30在北京登录,验证码••••••", "您的账号于10:30在北京登录"},
      {"A new sign-in from Linux (code ••••••) was seen.", "A new sign-in from Linux was seen."},
      {"新的登录（验证码••••••）来自Linux。", "新的登录来自Linux。"},
      {"New sign-in from Linux\nYour code is ••••••", "New sign-in from Linux"},
      {"Code •••••• for Linux, new sign-in?! Not you? Reset.", "new sign-in?! Not you? Reset."},
      // Nothing is left.
      {"Your code is ••••••.", ""},
      {"  验证码是••••••。 ", ""},
      {"••••••", ""},
      // Nothing to leave out: the text as it is.
      {"  A sign-in from Linux; nothing else.  ", "A sign-in from Linux; nothing else."},
  };
  for (const Case& c : cases) EXPECT_EQ(without_clauses_holding(c.text, kMask), c.said) << c.text;
}

// A condition goes with what it conditions: the clause after it, or the one
// before it when it ends its sentence; a condition whose action stays is
// kept with it.
TEST(WithoutClausesHolding, LeavesOutAConditionWithWhatItConditions) {
  constexpr std::string_view kMask = "••••••";
  struct Case {
    std::string_view text;
    std::string_view said;
  };
  const Case cases[] = {
      {"A new sign-in to your account from Lisbon. If it was you, the code is ••••••.",
       "A new sign-in to your account from Lisbon."},
      {"Your account password was changed today. If this was not you, lock it with code ••••••.",
       "Your account password was changed today."},
      {"A sign-in or password change on your account was flagged; if it was you, your code is ••••••.",
       "A sign-in or password change on your account was flagged."},
      {"您的账号在里斯本有新的登录。如果是您本人，验证码是••••••。", "您的账号在里斯本有新的登录。"},
      {"您账户的密码今天被更改。如非本人操作，请用验证码••••••冻结账户。", "您账户的密码今天被更改。"},
      {"您的账号在罗马有新的登录；如果是您本人，验证码是••••••。", "您的账号在罗马有新的登录。"},
      // A condition that ends its sentence goes with the clause before it.
      {"Your password was reset. Enter code •••••• to undo it, if this was not you.", "Your password was reset."},
      // Two conditions in a row go with the same clause.
      {"New sign-in. If it was you, and if you are on a new phone, the code is ••••••.", "New sign-in."},
      // A condition whose action stays is kept with it.
      {"New sign-in. If it was not you, reset your password; the code is ••••••.",
       "New sign-in. If it was not you, reset your password."},
      {"如非本人操作，请立即修改密码；验证码是••••••。", "如非本人操作，请立即修改密码。"},
  };
  for (const Case& c : cases) EXPECT_EQ(without_clauses_holding(c.text, kMask), c.said) << c.text;
}

TEST(JobState, FinalStatesAndLanguageBinding) {
  for (const std::string_view status : {"skipped", "expired", "completed", "cancelled"}) {
    EXPECT_TRUE(is_final_state(status)) << status;
  }
  for (const std::string_view status : {"failed", "interrupted", "queued", "playing", "Completed", ""}) {
    EXPECT_FALSE(is_final_state(status)) << status;
  }
  EXPECT_FALSE(has_output_language("speak", ""));
  EXPECT_TRUE(has_output_language("speak", "en"));
  EXPECT_FALSE(has_output_language("reminder", ""));
  EXPECT_FALSE(has_output_language("caption_test", ""));
  EXPECT_TRUE(has_output_language("mail", ""));
}

}  // namespace
}  // namespace tovu::domain::spoken
