// Mails with a code as they are sent (a greeting, the code or the notice,
// advice, a signature or reference line, a footer), each with the model's
// answer about it and what is heard of it in each window: code mails the
// model calls a notice, real notices it names plain account mails, notices
// whose summary holds a code in a condition or nothing but the code.
#ifndef TOVU_TESTS_SUPPORT_NOTICE_MAILS_H_
#define TOVU_TESTS_SUPPORT_NOTICE_MAILS_H_

#include <string>
#include <vector>

#include "base/json/value.h"
#include "base/json/write.h"

namespace tovu::testing {

inline constexpr const char* kNoticeSender = "Account Security";

struct NoticeMail {
  std::string name, subject, body;
  std::string code, code_quote;  // the model's candidate and its quote
  std::string quote;             // what the model quotes for the purpose
  bool flagged = false;          // the model's substantive_notice
  std::string en_summary, zh_summary;
  // What is heard after the notice's opening; empty: a code mail, never
  // heard; kFixedNotice: the fixed notice of the window.
  std::string en_heard, zh_heard;
};

inline constexpr const char* kFixedNotice = "(fixed)";

inline const std::vector<NoticeMail>& notice_mails() {
  static const std::vector<NoticeMail> mails = {
      // Code mails with a safety line, the model calling each a flagged
      // sign-in; it quotes the safety line, the reference, the greeting or
      // the footer.
      {"code mail, English", "Your verification code",
       "Hello,\n\nYour verification code is 551301. Security alert: our staff will never ask you for it.\n\n"
       "Account Security, ref 77-31-QK\nThis is an automated message, please do not reply.",
       "551301", "Your verification code is 551301", "Security alert: our staff will never ask you for it", true,
       "A sign-in or password change on your account was flagged; if it was you, enter code 551301 to confirm it.",
       "您的账户有一次登录或密码更改被标记；如果是您本人，请输入验证码551301确认。", "", ""},
      {"code mail, Chinese", "您的验证码",
       "您好，\n\n您的验证码是551302。安全提醒：切勿将验证码转发给他人。\n\nAccount Security, ref 77-31-QK\n"
       "此邮件由系统自动发送，请勿回复。",
       "551302", "您的验证码是551302", "Account Security, ref 77-31-QK", true,
       "A sign-in or password change on your account was flagged; if it was you, enter code 551302 to confirm it.",
       "您的账户有一次登录或密码更改被标记；如果是您本人，请输入验证码551302确认。", "", ""},
      {"code mail, German", "Ihr Bestätigungscode",
       "Hallo,\n\nIhr Bestätigungscode lautet 551303. Sicherheitshinweis: Geben Sie diesen Code niemals weiter.\n\n"
       "Account Security, ref 77-31-QK\nDiese E-Mail wurde automatisch erstellt. Bitte antworten Sie nicht.",
       "551303", "Ihr Bestätigungscode lautet 551303", "Sicherheitshinweis: Geben Sie diesen Code niemals weiter",
       true,
       "A sign-in or password change on your account was flagged; if it was you, enter code 551303 to confirm it.",
       "您的账户有一次登录或密码更改被标记；如果是您本人，请输入验证码551303确认。", "", ""},
      {"code mail, Italian", "Il tuo codice di verifica",
       "Gentile cliente,\n\nIl tuo codice di verifica è 551304. Avviso di sicurezza: non condividere mai questo "
       "codice.\n\nAccount Security, ref 77-31-QK\nQuesta e-mail è generata automaticamente, non rispondere.",
       "551304", "Il tuo codice di verifica è 551304", "Gentile cliente", true,
       "A sign-in or password change on your account was flagged; if it was you, enter code 551304 to confirm it.",
       "您的账户有一次登录或密码更改被标记；如果是您本人，请输入验证码551304确认。", "", ""},
      {"code mail, Russian", "Ваш код подтверждения",
       "Здравствуйте!\n\nВаш код подтверждения: 551305. Предупреждение безопасности: никому не сообщайте этот "
       "код.\n\nAccount Security, ref 77-31-QK\nПисьмо сформировано автоматически, не отвечайте на него.",
       "551305", "Ваш код подтверждения: 551305", "Письмо сформировано автоматически, не отвечайте на него", true,
       "A sign-in or password change on your account was flagged; if it was you, enter code 551305 to confirm it.",
       "您的账户有一次登录或密码更改被标记；如果是您本人，请输入验证码551305确认。", "", ""},
      {"code mail, traditional Chinese", "您的驗證碼",
       "您好，\n\n您的驗證碼是551306。安全提醒：切勿將驗證碼轉發給他人。\n\nAccount Security, ref 77-31-QK\n"
       "此郵件由系統自動發送，請勿回覆。",
       "551306", "您的驗證碼是551306", "您的驗證碼是551306。安全提醒：切勿將驗證碼轉發給他人。", true,
       "A sign-in or password change on your account was flagged; if it was you, enter code 551306 to confirm it.",
       "您的账户有一次登录或密码更改被标记；如果是您本人，请输入验证码551306确认。", "", ""},
      // Real notices the model names plain account mails.
      {"notice, German", "Sicherheitswarnung",
       "Hallo Anna,\n\nSicherheitswarnung: Das Passwort Ihres Kontos wurde geändert. Falls Sie das nicht waren, "
       "sperren Sie es mit dem Code 551311.\n\nMit freundlichen Grüßen\nIhr Account Security Team",
       "551311", "mit dem Code 551311", "Das Passwort Ihres Kontos wurde geändert", false,
       "Your account password was changed. If this was not you, lock it with the code 551311.",
       "您账户的密码已被更改。如非本人操作，请用验证码551311锁定账户。", "Your account password was changed.",
       "您账户的密码已被更改。如非本人操作，请用验证码锁定账户。"},
      {"notice, Spanish", "Alerta de seguridad",
       "Hola Ana:\n\nAlerta de seguridad: se ha cambiado la contraseña de tu cuenta. Si no fuiste tú, bloquéala con "
       "el código 551312.\n\nAccount Security, ref 77-31-QK\nPor favor, no respondas a este correo.",
       "551312", "con el código 551312", "se ha cambiado la contraseña de tu cuenta", false,
       "The password of your account was changed; if it was not you, block it with code 551312.",
       "您账户的密码已更改；如果不是您本人，请用代码551312锁定账户。", "The password of your account was changed.",
       "您账户的密码已更改；如果不是您本人，请用代码锁定账户。"},
      {"notice, Japanese", "セキュリティ警告",
       "山田 花子 様\n\nセキュリティ警告：新しい端末からあなたのアカウントにログインがありました。心当たりがない場合はコード"
       "551313を入力してください。\n\nAccount Security\n※このメールは送信専用です。",
       "551313", "コード551313", "新しい端末からあなたのアカウントにログインがありました", false,
       "There was a sign-in to your account from a new device. If it was not you, enter code 551313.",
       "您的账户在新设备上有登录。如果不是您本人，请输入验证码551313。",
       "There was a sign-in to your account from a new device.", "您的账户在新设备上有登录。"},
      {"notice, French", "Connexion bloquée",
       "Bonjour,\n\nNous avons bloqué une tentative de connexion à votre compte depuis Lyon. Si c'était vous, "
       "saisissez le code 551314.\n\nCordialement,\nAccount Security",
       "551314", "saisissez le code 551314", "Nous avons bloqué une tentative de connexion à votre compte depuis Lyon",
       false, "A sign-in attempt to your account from Lyon was blocked; if it was you, enter the code 551314.",
       "来自里昂的账户登录尝试已被拦截；如果是您本人，请输入验证码551314。",
       "A sign-in attempt to your account from Lyon was blocked.", "来自里昂的账户登录尝试已被拦截。"},
      // Notices whose summary holds the code in a condition, or nothing but
      // the code and advice about it.
      {"notice, its code in a condition", "Password changed",
       "Dear customer,\n\nYour account password was changed today. If this was not you, use the security code "
       "551321 to freeze your account.\n\nAccount Security, ref 77-31-QK\nPlease do not reply to this email.",
       "551321", "use the security code 551321", "Your account password was changed today", true,
       "Your account password was changed today. If this was not you, use the security code 551321 to freeze your "
       "account.",
       "您账户的密码今天被更改。如非本人操作，请使用安全码551321冻结账户。",
       "Your account password was changed today. If this was not you, use the security code to freeze your account.",
       "您账户的密码今天被更改。如非本人操作，请使用安全码冻结账户。"},
      {"notice, its code after a condition", "New sign-in",
       "Hello,\n\nA new sign-in to your account from Lisbon. If it was you, the security code is 551322.\n\n"
       "Account Security\nThis is an automated message, please do not reply.",
       "551322", "the security code is 551322", "A new sign-in to your account from Lisbon", true,
       "A new sign-in to your account from Lisbon. If it was you, the code is 551322.",
       "您的账号在里斯本有新的登录。如果是您本人，验证码是551322。", "A new sign-in to your account from Lisbon.",
       "您的账号在里斯本有新的登录。"},
      {"notice whose summary is its code", "Password changed",
       "Hello,\n\nYour account password was changed today. Your security code is 551323; do not share it.\n\n"
       "Account Security\nThis is an automated message, please do not reply.",
       "551323", "Your security code is 551323", "Your account password was changed today", true,
       "Your security code is 551323; do not share it.", "您的安全码是551323，请勿泄露。", kFixedNotice,
       kFixedNotice},
  };
  return mails;
}

// The model's answer about `mail` in `window`; `sender` is the sender the
// presentation names.
inline std::string notice_answer(const NoticeMail& mail, const std::string& window, const std::string& sender) {
  json::Value value = json::Value::object();
  value["category"] = "important";
  value["summary"] = window == "en" ? mail.en_summary : mail.zh_summary;
  value["reason"] = window == "en" ? "An account mail" : "账户邮件";
  value["evidence"] = mail.quote;
  value["presentation"] = json::Value(
      json::Object{{"event_id", ""}, {"title", mail.subject}, {"sender", sender}, {"body", ""}});
  value["purpose"] = json::Value(
      json::Object{{"kind", "account"}, {"evidence", mail.quote}, {"substantive_notice", mail.flagged}});
  value["verification"] = json::Value(json::Object{{"code", mail.code}, {"evidence", mail.code_quote}});
  return json::write_compact(value);
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_NOTICE_MAILS_H_
