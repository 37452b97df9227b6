// What makes a mail's text a notice: the safety line a code mail ends with
// says nothing of the account, whatever heading it carries, while a real
// notice counts beside its code and its advice; what says more than a
// code, in a mail of any language and in the summary of one; and what of a
// mail only frames it.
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

struct NoticeCase {
  std::string text;
  bool notice;
};

void expect_notices(const std::vector<NoticeCase>& cases) {
  for (const NoticeCase& c : cases) {
    EXPECT_EQ(has_substantive_notice(c.text), c.notice) << c.text;
  }
}

TEST(HasSubstantiveNotice, CountsANoticeButNoSafetyLineWhateverItsHeading) {
  expect_notices({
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
      // An event word inside a phrase that tells why the code is sent is no
      // event; an event in the clause that gives the code is one.
      {"Let's get your email verified so you can start using Example. Your code is 482913.", false},
      {"验证码482913，验证通过后即可完成注册。", false},
      {"Code 551234 added a new device to your account from Porto.", true},
      {"Mit dem Code 551234 wurde ein neues Gerät hinzugefügt, ein Pixel 8 in Graz.", true},
  });
}

// An event told in a language's own word order, no fixed phrase holding
// it: the subject, time words and names, the passive verb; or the verb
// before its subject. Not where the verb is denied, told under a
// condition, or asked for.
TEST(HasSubstantiveNotice, ReadsEventsInEachLanguagesOwnWordOrder) {
  expect_notices({
      {"Das Passwort Ihres Kontos wurde heute um 09:12 geändert.", true},
      {"Ihre E-Mail-Adresse wurde gestern um 18:40 Uhr von einem Rechner in Graz geändert.", true},
      {"密码已于今天 09:12 修改。", true},
      {"您的账户密码于今天 09:12 在杭州被重置。", true},
      {"您的帳戶密碼已於今天 09:12 變更。", true},
      {"Le mot de passe de votre compte a été modifié aujourd'hui à 09:12.", true},
      {"Votre adresse e-mail a été remplacée hier à 18:40 depuis Nantes.", true},
      {"La contraseña de tu cuenta se cambió hoy a las 09:12 desde Valencia.", true},
      {"Se ha cambiado hoy a las 09:12 la contraseña de tu cuenta.", true},
      {"Tu dirección de correo ha sido modificada hoy a las 09:12.", true},
      {"Your password has just been reset from a computer in Leeds.", true},
      {"The email address on your account was changed yesterday at 18:40.", true},
      {"La password del tuo account è stata modificata oggi alle 09:12.", true},
      {"A senha da sua conta foi alterada hoje às 09:12.", true},
      {"Het wachtwoord van je account is vandaag om 09:12 gewijzigd.", true},
      {"お客様のアカウントのパスワードが本日 09:12 に変更されました。", true},
      {"회원님의 비밀번호가 오늘 09:12에 부산에서 변경되었습니다.", true},
      {"Пароль вашей учётной записи сегодня в 09:12 был изменён.", true},
      {"Сегодня в 09:12 изменён номер телефона вашего аккаунта.", true},
      {"Пароль вашого облікового запису сьогодні о 09:12 змінено.", true},
      {"Hasło do Twojego konta zostało dziś o 09:12 zmienione.", true},
      {"Lösenordet för ditt konto ändrades i dag kl. 09:12.", true},
      {"Hesabınızın şifresi bugün 09:12'de İstanbul'dan değiştirildi.", true},
      {"Heslo k vašemu účtu bylo dnes v 09:12 změněno.", true},
      {"Dnes v 09:12 bylo odstraněno telefonní číslo vašeho účtu.", true},
      {"Heslo k vášmu účtu bolo dnes o 09:12 zmenené.", true},
      {"Adgangskoden til din konto blev ændret i dag kl. 09:12.", true},
      {"Der blev tilføjet en ny sikkerhedsnøgle til din konto i dag.", true},
      {"Passordet for kontoen din ble endret i dag kl. 09:12.", true},
      {"Det ble lagt til en ny sikkerhetsnøkkel på kontoen din.", true},
      {"Salasanasi tilille Nordvik vaihdettiin tänään klo 9.12.", true},
      {"Tänään klo 9.12 vaihdettiin tilisi salasana.", true},
      // Denied, conditional, or the purpose of a code.
      {"如非本人申请，请忽略此邮件，您的密码不会被更改。", false},
      {"Ihr Passwort wurde nicht geändert.", false},
      {"Your password was not changed.", false},
      {"If your recovery phone was removed without you, write to us.", false},
      {"Once your passcode was reset, sign in again on each device.", false},
      {"Sobald Ihr Passwort zurückgesetzt wurde, melden Sie sich neu an.", false},
      {"密码重置之后，请重新登录。", false},
      {"パスワードは変更されていません。", false},
      {"もしパスワードが変更されましたら、サポートにご連絡ください。", false},
      {"비밀번호가 변경되지 않았습니다.", false},
      {"만약 비밀번호가 변경되었다면 고객센터에 문의하세요.", false},
      {"Ваш пароль не был изменён.", false},
      {"Если ваш пароль был изменён без вас, напишите нам.", false},
      {"Ваш пароль будет изменён после подтверждения.", false},
      {"Ваш пароль не змінено.", false},
      {"Якщо пароль змінено без вашого відома, напишіть нам.", false},
      {"Twoje hasło nie zostało zmienione.", false},
      {"Jeśli Twoje hasło zostało zmienione bez Twojej wiedzy, napisz do nas.", false},
      {"Ditt lösenord har inte ändrats.", false},
      {"Om ditt lösenord ändrades utan din vetskap, kontakta oss.", false},
      {"Şifreniz değiştirilmedi.", false},
      {"Eğer şifreniz değiştirildi ise bize yazın.", false},
      {"Heslo k vašemu účtu nebylo změněno.", false},
      {"Pokud bylo vaše heslo změněno bez vašeho vědomí, napište nám.", false},
      {"Heslo k vášmu účtu nebolo zmenené.", false},
      {"Ak bolo vaše heslo zmenené bez vášho vedomia, napíšte nám.", false},
      {"Din adgangskode blev ikke ændret.", false},
      {"Hvis din adgangskode blev ændret uden din viden, så skriv til os.", false},
      {"Passordet ditt ble ikke endret.", false},
      {"Hvis passordet ditt ble endret uten at du visste det, kontakt oss.", false},
      {"Salasanaasi ei ole vaihdettu.", false},
      {"Jos salasanasi vaihdettiin ilman lupaasi, ota yhteyttä meihin.", false},
      {"Use code 482913 to reset your password.", false},
      {"您正在申请重置登录密码，验证码：730264。", false},
      {"Geben Sie den Code 482913 ein, um Ihr Passwort zurückzusetzen.", false},
  });
}

// A question, or a verb made conditional, tells nothing done; the plain
// statement in the same language does.
TEST(HasSubstantiveNotice, CountsNoQuestionAndNoConditionalVerb) {
  expect_notices({
      {"Was your password changed?", false},
      {"Has your password been reset? Sign in to check.", false},
      {"Your password was changed.", true},
      {"Your password may have been reset.", false},
      {"Your password might have been changed by an administrator.", false},
      {"Your password could have been changed from another device.", false},
      {"Your password has been reset.", true},
      {"New sign-in to your account. Was this you?", true},
      {"Your password was changed today at 09:12 (was this you?).", true},
      {"Your password was changed today at 09:12 – was this you?", true},
      {"Ihr Passwort wurde heute um 09:12 geändert, waren Sie das?", true},
      {"A security key that could be yours was added to your account today at 09:12.", true},
      {"Er adgangskoden blevet ændret?", false},
      {"Adgangskoden er blevet ændret.", true},
      {"Wurde Ihr Passwort geändert?", false},
      {"Ihr Passwort wurde geändert.", true},
      {"¿Se ha cambiado la contraseña de tu cuenta?", false},
      {"您的密码是否已被修改？", false},
      {"Vaše heslo bylo by změněno, kdybyste potvrdili odkaz.", false},
      {"Heslo k vašemu účtu by bylo změněno.", false},
      {"Vaše heslo bylo změněno.", true},
      {"Vaše heslo by bolo zmenené.", false},
      {"Vaše heslo bolo zmenené.", true},
      // A purpose clause ("aby") tells nothing done; the clause before it still
      // tells its event.
      {"Zadejte kód níže, aby bylo vaše heslo změněno.", false},
      {"Zadajte kód nižšie, aby bolo vaše heslo zmenené.", false},
      {"Vaše heslo bylo změněno, aby byl váš účet chráněn.", true},
      // "?!" and "!?" end surprise over a statement; words that ask keep a
      // question one.
      {"Your password has been reset?!", true},
      {"Your password has been reset!?", true},
      {"Ihr Passwort wurde geändert?!", true},
      {"您的密码已被修改？！", true},
      {"Was your password changed?!", false},
      {"Has your password been reset!? Sign in to check.", false},
      {"Wurde Ihr Passwort geändert?!", false},
      {"Er adgangskoden blevet ændret?!", false},
      {"您的密码是否已被修改？！", false},
      {"¡¿Se ha cambiado la contraseña de tu cuenta?!", false},
      {"パスワードが変更されましたか？！", false},
      {"비밀번호가 변경되었습니까?!", false},
      {"Votre mot de passe a-t-il été modifié ?!", false},
      {"Votre mot de passe a été modifié ?!", true},
      // Without "¿", a clause that a second-person verb or a question word
      // opens asks; one the event's subject opens, or an impersonal "se",
      // is surprise over a statement.
      {"Cambiaste tu contraseña?!", false},
      {"Has cambiado tu contraseña?!", false},
      {"Tú cambiaste la contraseña de tu cuenta?!", false},
      {"Hai cambiato la password?!", false},
      {"Modificasti la password del tuo account?!", false},
      {"Alteraste a tua palavra-passe?!", false},
      {"Você alterou sua senha?!", false},
      {"Tu contraseña ha sido cambiada?!", true},
      {"Se ha cambiado tu contraseña?!", true},
      {"La password del tuo account è stata modificata?!", true},
      {"A sua senha foi alterada?!", true},
      {"Este dispositivo iniciou sessão na sua conta e a sua senha foi alterada?!", true},
  });
}

// A fixed phrase of an event tells none in a clause that a condition or a
// time still to come opens; advice about the reader's part, or a
// condition in a clause of its own, leaves the event told.
TEST(HasSubstantiveNotice, CountsNoFixedPhraseUnderACondition) {
  expect_notices({
      {"If your password has been reset, sign in again.", false},
      {"Once your password has been reset, sign in again on each device.", false},
      {"When your password has been changed, we send you a confirmation.", false},
      {"Falls Ihr Passwort geändert wurde, melden Sie sich erneut an.", false},
      {"Si tu contraseña ha sido cambiada, vuelve a iniciar sesión.", false},
      {"Your password has been reset. If this was not you, contact us.", true},
      {"If this wasn't you your password has been reset and you should call us.", true},
      // A condition about the reader seeing or recognising the mail, not
      // about the event, leaves the event told.
      {"If you see this your password has been reset.", true},
      {"If you see this, your password has been reset.", true},
      {"If this was you, your password has been reset.", true},
      {"If you recognise this, your password has been reset and nothing else is needed.", true},
      {"If you received this email, your password was changed today at 09:12.", true},
      {"If you see this your password was changed today at 09:12.", true},
      {"If you see this after your password has been reset, sign in again.", false},
      // A second condition joined to the reader's conditions the event.
      {"If this was you and your password has been reset, ignore this.", false},
      {"If this was you and your password was changed today at 09:12, ignore this.", false},
      {"Wenn Sie das waren und Ihr Passwort geändert wurde, ignorieren Sie diese E-Mail.", false},
      {"Ihr Passwort wurde geändert. Wenn Sie das waren, ignorieren Sie diese E-Mail.", true},
      {"Si c'était vous et votre mot de passe a été modifié, ignorez ce message.", false},
      {"Votre mot de passe a été modifié. Si c'était vous, ignorez ce message.", true},
      {"Si fuiste tú y tu contraseña ha sido cambiada, ignora este mensaje.", false},
      {"Tu contraseña ha sido cambiada. Si fuiste tú, ignora este mensaje.", true},
      {"如果是您本人操作并且您的密码已重置，请忽略此邮件。", false},
      {"您的密码已重置。如果是您本人操作，请忽略此邮件。", true},
      {"If you see this, your password may be reset by your administrator.", false},
      {"After five failed attempts, your account has been locked.", true},
      {"Se ha cambiado la contraseña de tu cuenta.", true},
  });
}

// When something happened, as a notice says it and advice about a code
// does not: a time of day, a date in digits, an IP address.
TEST(TellsWhen, FindsATimeADateOrAnAddressAndNoDuration) {
  struct Case {
    std::string text;
    bool when;
  };
  const std::vector<Case> cases = {
      {"changed today at 09:12 from Leeds", true},
      {"modifié à 9h12", true},
      {"本日 9時12分、大阪から", true},
      {"오늘 09시 부산에서", true},
      {"am 03.03.2027 in Graz", true},
      {"on 2027-03-04", true},
      {"from 203.0.113.5", true},
      {"2027年3月4日", true},
      {"It expires in 10 minutes", false},
      {"有効期限は24時間です", false},
      {"5시간 동안 유효합니다", false},
      {"Version 1.2 of the app", false},
      {"code 551234", false},
  };
  for (const Case& c : cases) EXPECT_EQ(tells_when(c.text), c.when) << c.text;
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
  // A greeting with no mark near its start frames itself and the name after
  // it, not what the line goes on to say.
  EXPECT_EQ(content("Hi Maya we noticed a new sign-in to your account from Lyon.\n\nThanks,\nThe Nordvik Team"),
            "noticed a new sign-in to your account from Lyon. ");
  EXPECT_EQ(content("Sehr geehrte Frau Wagner,\n\nIhr Passwort wurde geändert.\n\nNordvik"), "Ihr Passwort wurde geändert. ");
}

}  // namespace
}  // namespace tovu::domain::mail_policy
