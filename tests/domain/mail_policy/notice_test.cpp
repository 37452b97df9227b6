// What makes a mail's text a notice: the safety line a code mail ends with
// says nothing of the account, whatever heading it carries, while a real
// notice counts beside its code and its advice; what says more than a
// code, in a mail of any language and in the summary of one; and what a
// quote of a mail reports beside its code, the mail's greeting, signature,
// reference line and footer never counting.
#include "domain/mail_policy/notice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/text/unicode.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/framing.h"

namespace tovu::domain::mail_policy {
namespace {

TEST(HasSubstantiveNotice, CountsANoticeButNoSafetyLineWhateverItsHeading) {
  struct Case {
    std::string text;
    bool notice;
  };
  const std::vector<Case> cases = {
      // The usual safety lines of code mails.
      {"【示例】登录验证\n【示例】验证码 482913，10 分钟内有效。安全提醒：切勿将验证码转发给他人。", false},
      {"动态码\n动态码482913。安全通知：请勿泄露给任何人。", false},
      {"Your sign-in code\nYour sign-in code is 482913. Security alert: our staff will never ask you for it.", false},
      {"账户登录\n安全警报：您的验证码是482913，5分钟内有效。", false},
      {"安全提醒：验证码482913，工作人员不会向您索取。", false},
      {"您的验证码为482913。安全提醒：请妥善保管，切勿告诉他人。", false},
      {"安全通知：如非本人操作，请忽略本邮件。验证码：482913", false},
      {"Security alert: do not share this code with anyone. Your verification code is 482913.", false},
      {"Security alert: if you didn't request this code, ignore this email. Code: 482913", false},
      {"Security alert: nobody from Example will ask you for it.\nYour code is 482913", false},
      {"SECURITY ALERT: NEVER FORWARD THIS EMAIL. Your login code is 482913.", false},
      // A heading on a line of its own heads the line after it.
      {"安全提醒\n您的验证码为482913，请勿泄露。", false},
      {"Security alert\n\nYour code is 482913. Never share it.", false},
      // A notice word that speaks of the code: it expires.
      {"验证码482913即将到期，请尽快使用。", false},
      {"Weekly newsletter", false},
      // Notices, beside their codes and their advice.
      {"安全提醒：您的账号在北京登录，验证码551266", true},
      {"安全提醒：您的账号在北京登录，verification code 551266", true},
      {"安全提醒\n您的账号在北京登录，验证码551266", true},
      // Read alone, as a subject without its body is, a heading counts.
      {"Security alert", true},
      {"【示例】安全提醒\n", true},
      {"Security alert\nSecurity alert: new sign-in from Linux. If this was you, your code is 551264", true},
      {"账户提醒\n安全警报：您的验证码是482913，账户在新设备登录。", true},
      {"Security alert: unusual sign-in to your account. Your verification code is 551242.", true},
      {"安全提醒：切勿将验证码转发给他人，您的账号刚刚在上海登录。", true},
      {"检测到异常登录，请勿泄露验证码551266。", true},
      {"异常登录提醒\n您的验证码是482913", true},
      {"安全通知：您的账户已被停用。", true},
      {"Security alert: your password changed. Never share your code 482913.", true},
      {"Email verified. Your code was 482913.", true},
      {"Your ACCOUNT HAS BEEN SUSPENDED.", true},
      {"您的会员即将到期", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(has_substantive_notice(c.text), c.notice) << c.text;
  }
}

TEST(SaysMoreThanCode, FindsWhatAMailOrItsSummarySaysBesideItsCode) {
  struct Case {
    std::string text;
    bool more;
  };
  const std::vector<Case> cases = {
      // Mails that are nothing but a code and advice about it.
      {"您的验证码是482913，5分钟内有效。", false},
      {"【示例】验证码 482913，10 分钟内有效。安全提醒：切勿将验证码转发给他人。", false},
      {"Your sign-in code is 482913. Security alert: our staff will never ask you for it.", false},
      {"Your verification code is 551240. Use it to sign in.", false},
      {"Your code is 482913. It expires in 10 minutes. Do not share it with anyone.", false},
      {"Tu código es 482913.", false},
      {"Il tuo codice è 482913. Il codice è valido per 10 minuti.", false},
      {"Vaš kod za potvrdu je 482913.", false},
      {"Ihr Bestätigungscode: 551204", false},
      {"", false},
      // Summaries of such mails, their codes masked.
      {"Your sign-in code is ••••••; our staff will never ask you for it.", false},
      {"登录验证码••••••；工作人员不会向您索取。", false},
      {"A verification code for signing in; valid for 10 minutes.", false},
      // Notices in other languages and wordings, and their summaries.
      {"Alerta de seguridad: nuevo inicio de sesión en Madrid. Si fuiste tú, tu código es 482913", true},
      {"Avviso di sicurezza: nuovo accesso da Roma. Se eri tu, il codice è 482913", true},
      {"您的支付密码今天被重置。如非本人操作，请输入确认码482913", true},
      {"A new sign-in to your account from Madrid; your code is ••••••.", true},
      {"A new sign-in to your account from Rome; if it was you, the code is ••••••.", true},
      {"您的支付密码今天被重置；如非本人操作，请输入确认码••••••。", true},
      {"账户登录提醒", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(says_more_than_code(c.text), c.more) << c.text;
  }
}

// Code mails as they are sent: a greeting, the code with its safety line,
// a reference line, a footer.
const std::vector<std::pair<std::string, std::string>> kCodeMails = {
    {"Your verification code",
     "Hello,\n\nYour verification code is 551301. Security alert: our staff will never ask you for it.\n\n"
     "Account Security, ref 77-31-QK\nThis is an automated message, please do not reply."},
    {"您的验证码",
     "您好，\n\n您的验证码是551302。安全提醒：切勿将验证码转发给他人。\n\nAccount Security, ref 77-31-QK\n"
     "此邮件由系统自动发送，请勿回复。"},
    {"Ihr Bestätigungscode",
     "Hallo,\n\nIhr Bestätigungscode lautet 551303. Sicherheitshinweis: Geben Sie diesen Code niemals weiter.\n\n"
     "Account Security, ref 77-31-QK\nDiese E-Mail wurde automatisch erstellt. Bitte antworten Sie nicht."},
    {"Il tuo codice di verifica",
     "Gentile cliente,\n\nIl tuo codice di verifica è 551304. Avviso di sicurezza: non condividere mai questo "
     "codice.\n\nAccount Security, ref 77-31-QK\nQuesta e-mail è generata automaticamente, non rispondere."},
    {"Ваш код подтверждения",
     "Здравствуйте!\n\nВаш код подтверждения: 551305. Предупреждение безопасности: никому не сообщайте этот код.\n\n"
     "Account Security, ref 77-31-QK\nПисьмо сформировано автоматически, не отвечайте на него."},
    {"您的驗證碼",
     "您好，\n\n您的驗證碼是551306。安全提醒：切勿將驗證碼轉發給他人。\n\nAccount Security, ref 77-31-QK\n"
     "此郵件由系統自動發送，請勿回覆。"},
};

MailMessage sent(const std::string& subject, const std::string& body) {
  return {1, subject, "Account Security <security@example.com>", "Fri, 01 Jan 2027 10:00:00 +0000", body};
}

// What the model quotes of a mail reports something beside its code only
// where the mail says more than the code and advice about it: the safety
// line, the code's own line, a greeting, a signature, a reference line, a
// footer and the sender never do, in any of the code mails; a real
// notice's sentence does in any language, its code or none beside it.
TEST(ReportsBesideCode, TakesAQuoteOnlyWhereTheMailSaysMoreThanItsCode) {
  for (const auto& [subject, body] : kCodeMails) {
    const MailMessage mail = sent(subject, body);
    const std::vector<std::string> codes = {body.substr(body.find("5513"), 6)};
    // Every line of the mail, each clause of it, and the whole body.
    std::vector<std::string> quotes = {body, subject, "Account Security", "security@example.com", "ref 77-31-QK"};
    for (std::size_t start = 0; start < body.size();) {
      const std::size_t end = std::min(body.find('\n', start), body.size());
      if (end > start) quotes.push_back(body.substr(start, end - start));
      start = end + 1;
    }
    for (const std::string& quote : quotes) {
      EXPECT_FALSE(reports_beside_code(mail, quote, codes)) << subject << ": " << quote;
    }
  }
  struct Case {
    std::string subject, body, quote;
    bool reports;
  };
  const std::vector<Case> notices = {
      {"Sicherheitswarnung",
       "Hallo Anna,\n\nSicherheitswarnung: Das Passwort Ihres Kontos wurde geändert. Falls Sie das nicht waren, "
       "sperren Sie es mit dem Code 551311.\n\nMit freundlichen Grüßen\nIhr Account Security Team",
       "Das Passwort Ihres Kontos wurde geändert", true},
      {"Alerta de seguridad",
       "Hola Ana:\n\nAlerta de seguridad: se ha cambiado la contraseña de tu cuenta. Si no fuiste tú, bloquéala con "
       "el código 551312.\n\nAccount Security, ref 77-31-QK",
       "se ha cambiado la contraseña de tu cuenta", true},
      {"セキュリティ警告",
       "山田 花子 様\n\nセキュリティ警告：新しい端末からあなたのアカウントにログインがありました。心当たりがない場合はコード"
       "551313を入力してください。\n\n※このメールは送信専用です。",
       "新しい端末からあなたのアカウントにログインがありました", true},
      {"Alerte de sécurité",
       "Bonjour,\n\nNous avons bloqué une tentative de connexion à votre compte depuis Lyon. Si c'était vous, "
       "saisissez le code 551314.\n\nCordialement,\nAccount Security",
       "Nous avons bloqué une tentative de connexion à votre compte depuis Lyon", true},
      // A quote of the whole paragraph, the code in it: a code mail whose
      // paragraph tells what the code is for ("You asked to reset your
      // password. Your code: …") is quoted so as well.
      {"Alerta de seguridad",
       "Hola Ana:\n\nAlerta de seguridad: se ha cambiado la contraseña de tu cuenta. Si no fuiste tú, bloquéala con "
       "el código 551312.",
       "Alerta de seguridad: se ha cambiado la contraseña de tu cuenta. Si no fuiste tú, bloquéala con el código "
       "551312.",
       false},
      {"Reset your password",
       "Dear Mr Holloway,\n\nYou asked to reset the password for your online banking. Your code: 318652.\n\n"
       "Enter it on the reset page within 30 minutes.",
       "You asked to reset the password for your online banking. Your code: 318652.", false},
      // Its greeting, its sign-off and its signature, its footer.
      {"Sicherheitswarnung",
       "Hallo Anna,\n\nDas Passwort Ihres Kontos wurde geändert.\n\nMit freundlichen Grüßen\nAnna Schmidt\nExample "
       "GmbH",
       "Anna Schmidt\nExample GmbH", false},
      {"Alerta de seguridad", "Hola Ana:\n\nSe ha cambiado la contraseña de tu cuenta.", "Hola Ana", false},
      {"Alerte de sécurité", "Bonjour,\nNous avons bloqué une connexion.\n© 2027 Example SAS. Tous droits réservés.",
       "© 2027 Example SAS. Tous droits réservés.", false},
      // A quote the body does not hold.
      {"Security alert", "New sign-in from Lisbon. Your code is 551315.", "A sign-in was flagged", false},
  };
  for (const Case& c : notices) {
    const MailMessage mail = sent(c.subject, c.body);
    EXPECT_EQ(reports_beside_code(mail, c.quote, mail_codes(mail)), c.reports) << c.quote;
  }
}

// The framing of a mail is blanked where it stands, so that a quote found
// in the body is found at the same place in what is left.
TEST(WithoutFraming, BlanksAGreetingASignatureAReferenceAndAFooterInPlace) {
  const std::string body =
      "Hello Anna, a new sign-in from Lisbon.\nThanks for using Example!\nBest regards\nThe Example Team\n";
  const std::string framed = without_framing(body, "Account Security");
  ASSERT_EQ(framed.size(), body.size());
  EXPECT_EQ(framed, std::string(11, ' ') + " a new sign-in from Lisbon.\n" + std::string(25, ' ') + "\n" +
                        std::string(12, ' ') + "\n" + std::string(16, ' ') + "\n");
  EXPECT_EQ(without_framing("Account Security, ref 77-31-QK\nYour password was changed.", "Account Security"),
            std::string(30, ' ') + "\nYour password was changed.");
  EXPECT_EQ(without_framing("Your password was changed.\nAccount Security", "Account Security"),
            "Your password was changed.\n" + std::string(16, ' '));
}

// The framing of a mail by its place and shape, in languages no list of
// greetings, sign-offs or footers names: the greeting on a line of its own,
// the short lines that close it above its footer, a reference, a copyright.
TEST(WithoutFraming, KnowsTheFramingByItsPlaceAndShapeInAnyLanguage) {
  const auto content = [](const std::string& body, const std::string& sender = "Nordvik") {
    const std::string framed = without_framing(body, sender);
    EXPECT_EQ(framed.size(), body.size());
    std::string words;
    for (const std::string_view word : text::split_white_space(framed)) words += std::string(word) + " ";
    return words;
  };
  // Swahili, Welsh, Icelandic.
  EXPECT_EQ(content("Habari Amina,\n\nTumegundua kuingia kupya kwenye akaunti yako kutoka Mombasa.\n\n"
                    "Asante,\nTimu ya Nordvik\nKumb: NW-SIGNIN\n\nUmepokea barua pepe hii kwa sababu ya usalama.\n"
                    "© 2027 Nordvik"),
            "Tumegundua kuingia kupya kwenye akaunti yako kutoka Mombasa. ");
  EXPECT_EQ(content("Annwyl Siân,\n\nNewidiwyd cyfrinair eich cyfrif heddiw.\n\nDiolch,\nTîm Nordvik\n\n© 2027 Nordvik"),
            "Newidiwyd cyfrinair eich cyfrif heddiw. ");
  EXPECT_EQ(content("Kæri Jón,\n\nNý innskráning á reikninginn þinn frá Akureyri.\n\nNordvik-teymið"),
            "Ný innskráning á reikninginn þinn frá Akureyri. ");
  // A line that begins with the sender's name and says something is no
  // name line; a code alone on the last line is no signature.
  EXPECT_EQ(content("Hi,\n\nNordvik 로그인을 위한 인증번호는 462918입니다.\n\nNordvik"),
            "Nordvik 로그인을 위한 인증번호는 462918입니다. ");
  EXPECT_EQ(content("Hi,\n\nUse this code to sign in:\n\n462918"), "Use this code to sign in: 462918 ");
}

// Whether a mail with a code says something beside it, read from where the
// code stands, given its codes, whatever the words: a paragraph before the
// code's reports; what leads to a code alone on its line, the sentence that
// asks for the code and what follows the code do not.
TEST(ReportsBesideCodes, ReadsWhereTheMailPutsItsCode) {
  struct Case {
    std::string name, subject, body;
    bool reports;
  };
  const std::vector<std::string> codes = {"551234"};
  const Case cases[] = {
      {"a notice, its code in a later paragraph (Swahili)", "Kuingia kupya",
       "Habari Amina,\n\nTumegundua kuingia kupya kwenye akaunti yako kutoka Mombasa.\n\nKama si wewe, tumia "
       "551234 kufunga akaunti yako.\n\nTimu ya Nordvik\n\n© 2027 Nordvik",
       true},
      {"a notice with a details block (Icelandic)", "Ný innskráning",
       "Kæri Jón,\n\nNý innskráning á reikninginn þinn.\n\nStaður: Akureyri\nTæki: fartölva\n\nEf þetta varst "
       "ekki þú, notaðu 551234 til að læsa reikningnum.\n\nNordvik-teymið",
       true},
      {"a code mail with advice after its code (Albanian)", "Kodi",
       "Përshëndetje Arta,\n\nKodi juaj është 551234.\n\nKodi vlen për 10 minuta. Mos ia jepni askujt.\n\n"
       "Faleminderit,\nEkipi Nordvik\n\n© 2027 Nordvik",
       false},
      {"a code alone under the lines that lead to it", "Confirm",
       "Hi,\n\nTo keep your account safe we need to know it is you.\n\nYour verification code is\n\n551234\n\n"
       "It expires in 10 minutes.",
       false},
      {"what the code is for, in its paragraph", "Reset",
       "Dear Mr Holloway,\n\nYou asked to reset your password. Your code: 551234.\n\nIgnore this if it was not you.",
       false},
      {"a notice named in the code's own sentence", "登录",
       "您好：\n\n检测到异常登录，您的验证码是551234。\n\n请勿泄露。", true},
      {"a notice whose report names a phone number's digits", "新增手機號碼",
       "您好：\n\n您的帳戶新增了一組手機號碼（末兩碼 58）。\n\n若非本人操作，請使用驗證碼 551234 撤銷此變更。", true},
      {"a heading over the code", "Security alert", "Security alert\n\nYour code is 551234. Never share it.", false},
      {"a paragraph that leads to the code", "Your security code",
       "Account\nSecurity code\n\nPlease use the following security code for the account an***@example.test.\n\n"
       "Security code: 551234\n\nIf you don't recognise the account, you can remove your address from it.",
       false},
      {"a code in the subject only", "551234 is your code", "Hi,\n\nUse it to sign in.", false},
  };
  for (const Case& c : cases) {
    const MailMessage message{1, c.subject, "Nordvik <no-reply@nordvik.test>", "", c.body};
    EXPECT_EQ(reports_beside_codes(message, codes), c.reports) << c.name;
  }
}

}  // namespace
}  // namespace tovu::domain::mail_policy
