/*
 * Checks how the codes in a mail are found, proved, masked and kept out of speech. A proposed code
 * goes with its quoted evidence to is_grounded, which holds it against the mail; mail_codes reads
 * the mail alone, and its result is what mask_codes and name_without_codes work from.
 * reject_spoken_codes takes the mail together with the text to be spoken. Codes are compared by
 * value, in ASCII and without separators, so a written form that one function reads has to be read
 * by the others too. The last tests walk the digits of many scripts and the language tables, so a
 * word added to a list there is checked without a case of its own.
 */
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/reading.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/folded.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/language_words.h"
#include "domain/mail_policy/notice.h"

namespace tovu::domain::mail_policy {
namespace {

// The sender is fixed and holds no digit, so the subject and the body alone decide what is found.
MailMessage mail(std::string subject, std::string body) {
  return MailMessage{.uid = 1, .subject = std::move(subject), .from = "x@example.com", .date = "", .body = std::move(body)};
}

// `code` and `evidence` are what is proposed, not what the mail is known to hold. The code may
// differ in form from the mail's, as 551-224 does for 551224, while the evidence has to be found
// in the mail, blanks aside.
struct GroundCase {
  std::string name;
  MailMessage message;
  std::string code;
  std::string evidence;
  bool grounded;
};

// A candidate passes only when everything holds at once: the evidence is in the mail, is not
// empty, has at most 400 characters and quotes the line that writes the code; the mail labels the
// code; it is no stop word and neither too short (123) nor too long (12345678901); and the mail
// gives no second code.
TEST(IsGrounded, AcceptsOnlyTheOneCodeTheMailLabels) {
  // Subject and body are separate lines, but the whole body is one line here. So 5分钟内有效 is good
  // evidence for 482913 although it does not contain it; with a line break between the two, the
  // same quote fails.
  const MailMessage plain = mail("登录验证", "您的验证码是482913，5分钟内有效。");
  // 验证码 is 3 characters and 482913 is 6, so 391 dots bring the evidence to exactly 400. The limit
  // counts characters and not bytes: the three ideographs take nine bytes, which makes 406 bytes
  // in all.
  std::string filler(391, '.');
  // The extra dot puts the quote of 401 characters into the mail as well, so that its length is
  // the only ground for refusing it.
  const MailMessage long_body = mail("登录验证", "验证码482913" + filler + ".");
  // Groups of digits join only right after a label. 551 224 is read as 551224, but 551 224 301 234
  // has twelve digits, more than the ten allowed, 2026-11-14 is a date and 030 123 4567 a phone
  // number. Letters do not join, so AB 12CD fails. Two different labelled codes refuse each other,
  // 111111 as well as 222222, while the same code given twice remains one. An order number is no
  // second code, so 654321 passes beside it.
  const GroundCase cases[] = {
      {"labelled", plain, "482913", "您的验证码是482913", true},
      {"evidence with other blanks", mail("s", "Your verification code is\n  482913."), "482913",
       "verification code is 482913", true},
      // The evidence quotes the line that writes the code: its own words
      // need not name it.
      {"code in the evidence's line", plain, "482913", "5分钟内有效", true},
      {"code not in the evidence's line", mail("登录验证", "您的验证码是482913。\n5分钟内有效。"), "482913", "5分钟内有效",
       false},
      {"evidence of the code alone", mail("s", "验证码 482913"), "482913", "482913", true},
      {"evidence not in the mail", plain, "482913", "您的验证码为482913", false},
      {"empty evidence", plain, "482913", "", false},
      {"evidence of 400 characters", long_body, "482913", "验证码482913" + filler, true},
      {"evidence of 401 characters", long_body, "482913", "验证码482913" + filler + ".", false},
      {"stop word", mail("s", "验证码 PLEASE"), "PLEASE", "验证码 PLEASE", false},
      {"stop word in any case", mail("s", "验证码：Code"), "Code", "验证码：Code", false},
      {"eleven characters", mail("s", "验证码 12345678901"), "12345678901", "验证码 12345678901", false},
      {"three characters", mail("s", "验证码 123"), "123", "验证码 123", false},
      {"candidate as the mail writes it", mail("s", "验证码 １２３４５６"), "１２３４５６", "验证码 １２３４５６", true},
      {"candidate in other digits than the mail's", mail("s", "验证码 １２３４５６"), "١٢٣٤٥٦", "验证码 １２３４５６",
       true},
      {"candidate of full-width letters", mail("s", "Verification code: ＡＢ１２ＣＤ"), "ＡＢ１２ＣＤ",
       "Verification code: ＡＢ１２ＣＤ", true},
      {"candidate of letters in groups", mail("s", "Verification code: AB 12CD"), "AB 12CD", "Verification code: AB 12CD",
       false},
      {"candidate of letters that are no digits", mail("s", "验证码 ΑΒΓΔ12"), "ΑΒΓΔ12", "验证码 ΑΒΓΔ12", false},
      {"order number", mail("s", "订单号12345678"), "12345678", "订单号12345678", false},
      {"code after an order number", mail("s", "订单号12345678，验证码654321"), "654321", "验证码654321", true},
      {"order number before a code", mail("s", "订单号12345678，验证码654321"), "12345678", "订单号12345678",
       false},
      {"order keyword with its own number after", mail("s", "验证码654321，订单号87654321"), "654321", "验证码654321",
       true},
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
      // Codes read through full-width forms and other digit scripts.
      {"full-width digits", mail("認証コード：５５１２２５", "認証コード：５５１２２５"), "551225", "認証コード：５５１２２５",
       true},
      {"full-width letters", mail("s", "Verification code: ＡＢ１２ＣＤ"), "AB12CD", "Verification code: ＡＢ１２ＣＤ",
       true},
      {"Arabic-Indic digits", mail("s", "رمز التحقق: ٥٥١٢٢٦"), "551226", "رمز التحقق: ٥٥١٢٢٦", true},
      {"Devanagari digits", mail("s", "सत्यापन कोड ५५१२२७ है"), "551227", "सत्यापन कोड ५५१२२७", true},
      {"folded digits, another code", mail("s", "認証コード：５５１２２５"), "551226", "認証コード：５５１２２５", false},
      // Digit groups right after the label are one code.
      {"groups parted by a space", mail("s", "Your verification code is 551 224"), "551224",
       "Your verification code is 551 224", true},
      {"groups parted by a hyphen", mail("s", "Your verification code is 551-224"), "551224",
       "Your verification code is 551-224", true},
      {"candidate written in groups", mail("s", "Your verification code is 551 224"), "551 224",
       "Your verification code is 551 224", true},
      {"candidate in groups, mail not", mail("s", "Your verification code is 551224"), "551-224",
       "Your verification code is 551224", true},
      {"groups after the word code", mail("s", "Your code is 1234 5678."), "12345678", "Your code is 1234 5678", true},
      {"a group alone", mail("s", "Your verification code is 551 224"), "224", "Your verification code is 551 224",
       false},
      {"groups beyond ten digits", mail("s", "Your verification code is 551 224 301 234"), "551224",
       "Your verification code is 551 224 301 234", false},
      {"a date after the label", mail("s", "Verification code: 2026-11-14"), "20261114",
       "Verification code: 2026-11-14", false},
      {"a phone number after the label", mail("s", "Security code: 030 123 4567"), "0301234567",
       "Security code: 030 123 4567", false},
      {"groups not after a label", mail("s", "Call 551 224 now. Your verification code is 998877"), "551224",
       "Call 551 224 now", false},
      {"the code beside groups not after a label", mail("s", "Call 551 224 now. Your verification code is 998877"),
       "998877", "Your verification code is 998877", true},
      {"groups of an order number", mail("s", "Verification code for order number 1234 5678"), "12345678",
       "order number 1234 5678", false},
      // Capitals.
      {"a mail in capitals", mail("s", "YOUR VERIFICATION CODE IS 551223"), "551223",
       "YOUR VERIFICATION CODE IS 551223", true},
      {"a subject in capitals", mail("YOUR VERIFICATION CODE IS 551223", "Enter it to sign in."), "551223",
       "YOUR VERIFICATION CODE IS 551223", true},
      {"two codes in capitals", mail("s", "YOUR VERIFICATION CODE IS 551223. YOUR LOGIN CODE IS 667788"), "551223",
       "YOUR VERIFICATION CODE IS 551223", false},
      {"two codes in capitals, the other", mail("s", "YOUR VERIFICATION CODE IS 551223. YOUR LOGIN CODE IS 667788"),
       "667788", "YOUR LOGIN CODE IS 667788", false},
      {"a capital code beside a code with digits", mail("s", "验证码：551223，QWERTY"), "551223", "验证码：551223",
       false},
      {"Turkish capitals", mail("s", "GİRİŞ KODU: 551230"), "551230", "GİRİŞ KODU: 551230", true},
      {"Turkish dotless i", mail("s", "Tek kullanımlık şifre: 551232"), "551232", "Tek kullanımlık şifre: 551232",
       true},
      {"Turkish dotless i in capitals", mail("s", "TEK KULLANIMLIK ŞİFRE: 551233"), "551233",
       "TEK KULLANIMLIK ŞİFRE: 551233", true},
      // A tracking number is no code.
      {"tracking number", mail("s", "Kargo takip kodunuz: TR551231"), "TR551231", "Kargo takip kodunuz: TR551231",
       false},
  };
  for (const GroundCase& c : cases) {
    // Built anew for each case, so no code or evidence carries over from the row before.
    CodeCandidate candidate;
    candidate.code = c.code;
    candidate.evidence = c.evidence;
    // Reports a failing row by its name and goes on with the next ones.
    EXPECT_EQ(is_grounded(c.message, candidate), c.grounded) << c.name;
  }
}

// Code mails as they arrive in other languages, and the numbers beside
// them that are no codes: orders, promotions, postcodes, amounts, dates.
struct WordingCase {
  // Serves only to label a failure. The functions are not told the language and have to recognise
  // the wording from the mail itself.
  std::string language;
  MailMessage message;
  std::string proposed;  // the AI service's candidate, quoted by `evidence`
  std::string evidence;
  // Whether the proposed number is accepted with its quote. In the rows that expect a refusal the
  // quote does stand in the mail, so the refusal comes from what the number is and not from
  // missing evidence.
  bool grounded;
  // Wider than `codes`: a mail can speak of a code without giving one. "Bestätigungscode zur
  // Bestellnummer 12345678" is true here with an empty list, since the number belongs to the
  // order.
  bool mentions_code;               // potential_code
  // Given in ASCII and with groups joined, whatever form the mail uses; empty where its only
  // numbers are of another kind.
  std::vector<std::string> codes;   // mail_codes
};

// Each mail is put to four functions, so that they cannot drift apart: a number that one of them
// takes for an order number must not be a code to another.
TEST(CodeWordings, AreFoundInTheLanguagesMailArrivesIn) {
  using Codes = std::vector<std::string>;
  // Shared by the rows whose mail writes this value, in whichever digits: ５５１２０４ and ٥٥١٢０٤ are
  // both expected as 551204.
  const Codes code{"551204"};
  // The value of 551 224, 551-224 and ５５１ ２２４ alike, as the separator is dropped.
  const Codes grouped{"551224"};
  // The word for a code is not enough to go by. Endings are joined to it, as in kodunuzdur, kódod
  // or vahvistuskoodisi, and in compounds the first part decides: Bestätigungscode labels a code,
  // Gutscheincode and Barcode do not. A neighbouring word can decide as well: "Kodunuz 551204"
  // gives a code, while "Kargo takip kodunuz: TR551231" gives a tracking number. A change to one
  // language's words should keep both its accepted and its refused rows.
  const WordingCase cases[] = {
      {"de", mail("Ihr Bestätigungscode: 551204", "Ihr Bestätigungscode: 551204"), "551204",
       "Ihr Bestätigungscode: 551204", true, true, code},
      {"de", mail("Anmeldung", "Ihr Verifizierungscode lautet 551204. Er ist 10 Minuten gültig."), "551204",
       "Verifizierungscode lautet 551204", true, true, code},
      {"de", mail("Konto", "Ihr Sicherheitscode: 551204"), "551204", "Sicherheitscode: 551204", true, true, code},
      {"de", mail("Konto", "Ihr Code lautet 551204"), "551204", "Ihr Code lautet 551204", true, true, code},
      {"de", mail("Konto", "551204 ist Ihr Anmeldecode."), "551204", "551204 ist Ihr Anmeldecode", true, true, code},
      {"de", mail("Konto", "IHR BESTÄTIGUNGSCODE: 551204"), "551204", "BESTÄTIGUNGSCODE: 551204", true, true, code},
      {"fr", mail("Connexion", "Votre code de vérification est 551204."), "551204",
       "code de vérification est 551204", true, true, code},
      {"fr", mail("Commande", "Code de confirmation : 551204"), "551204", "Code de confirmation : 551204", true, true,
       code},
      {"fr", mail("Connexion", "Votre code est 551204"), "551204", "Votre code est 551204", true, true, code},
      {"fr", mail("Compte", "CODE DE SÉCURITÉ : 551204"), "551204", "CODE DE SÉCURITÉ : 551204", true, true, code},
      {"es", mail("Acceso", "Tu código de verificación es 551204"), "551204",
       "código de verificación es 551204", true, true, code},
      {"es", mail("Acceso", "CÓDIGO DE SEGURIDAD: 551204"), "551204", "CÓDIGO DE SEGURIDAD: 551204", true, true,
       code},
      {"es", mail("Acceso", "551204 es tu código de verificación"), "551204", "551204 es tu código de verificación",
       true, true, code},
      {"it", mail("Accesso", "Il tuo codice di verifica è 551204"), "551204", "codice di verifica è 551204", true,
       true, code},
      {"it", mail("Accesso", "Codice di sicurezza: 551204"), "551204", "Codice di sicurezza: 551204", true, true,
       code},
      {"pt", mail("Acesso", "Seu código de verificação é 551204"), "551204", "código de verificação é 551204", true,
       true, code},
      {"nl", mail("Inloggen", "Je verificatiecode is 551204"), "551204", "verificatiecode is 551204", true, true,
       code},
      {"nl", mail("Inloggen", "Uw beveiligingscode: 551204"), "551204", "beveiligingscode: 551204", true, true, code},
      {"nl", mail("Inloggen", "551204 is je verificatiecode"), "551204", "551204 is je verificatiecode", true, true,
       code},
      {"ru", mail("Вход", "Ваш код подтверждения: 551204"), "551204", "код подтверждения: 551204", true, true, code},
      {"ru", mail("Вход", "Код проверки 551204"), "551204", "Код проверки 551204", true, true, code},
      {"ru", mail("Вход", "ПРОВЕРОЧНЫЙ КОД: 551204"), "551204", "ПРОВЕРОЧНЫЙ КОД: 551204", true, true, code},
      {"ru", mail("Вход", "551204 — ваш код подтверждения"), "551204", "551204 — ваш код подтверждения", true, true,
       code},
      {"ja", mail("ログイン", "認証コード：551204"), "551204", "認証コード：551204", true, true, code},
      {"ja", mail("ログイン", "確認コード: 551204"), "551204", "確認コード: 551204", true, true, code},
      {"ja", mail("ログイン", "ワンタイムパスワード：551204"), "551204", "ワンタイムパスワード：551204", true, true,
       code},
      {"ko", mail("로그인", "[인증번호: 551204]"), "551204", "인증번호: 551204", true, true, code},
      {"ko", mail("로그인", "확인 코드는 551204입니다"), "551204", "확인 코드는 551204", true, true, code},
      {"da", mail("Log ind", "Din bekræftelseskode er 551204"), "551204", "bekræftelseskode er 551204", true, true,
       code},
      {"sv", mail("Logga in", "Din verifieringskod är 551204"), "551204", "verifieringskod är 551204", true, true,
       code},
      {"pl", mail("Logowanie", "Twój kod weryfikacyjny: 551204"), "551204", "kod weryfikacyjny: 551204", true, true,
       code},
      {"tr", mail("Doğrulama kodunuz: 551204", "Doğrulama kodunuz: 551204"), "551204", "Doğrulama kodunuz: 551204",
       true, true, code},
      {"tr", mail("Giriş", "DOĞRULAMA KODUNUZ: 551204"), "551204", "DOĞRULAMA KODUNUZ: 551204", true, true, code},
      {"tr", mail("Giriş", "Onay kodu: 551204"), "551204", "Onay kodu: 551204", true, true, code},
      {"tr", mail("Giriş", "Kodunuz 551204"), "551204", "Kodunuz 551204", true, true, code},
      {"tr", mail("Giriş", "551204 doğrulama kodunuzdur"), "551204", "551204 doğrulama kodunuzdur", true, true, code},
      {"cs", mail("Přihlášení", "Váš ověřovací kód je 551204"), "551204", "ověřovací kód je 551204", true, true, code},
      {"cs", mail("Přihlášení", "551204 je váš ověřovací kód"), "551204", "551204 je váš ověřovací kód", true, true,
       code},
      {"sk", mail("Prihlásenie", "Váš overovací kód: 551204"), "551204", "overovací kód: 551204", true, true, code},
      {"hu", mail("Belépés", "Az ellenőrző kódod: 551204"), "551204", "ellenőrző kódod: 551204", true, true, code},
      {"hu", mail("Belépés", "551204 a biztonsági kódod"), "551204", "551204 a biztonsági kódod", true, true, code},
      {"fi", mail("Kirjautuminen", "Vahvistuskoodisi on 551204"), "551204", "Vahvistuskoodisi on 551204", true, true,
       code},
      {"fi", mail("Kirjautuminen", "551204 on vahvistuskoodisi"), "551204", "551204 on vahvistuskoodisi", true, true,
       code},
      {"ro", mail("Autentificare", "Codul de verificare este 551204"), "551204", "Codul de verificare este 551204",
       true, true, code},
      {"ro", mail("Autentificare", "CODUL TĂU ESTE 551204"), "551204", "CODUL TĂU ESTE 551204", true, true, code},
      {"el", mail("Σύνδεση", "Ο κωδικός επαλήθευσης είναι 551204"), "551204", "κωδικός επαλήθευσης είναι 551204",
       true, true, code},
      {"el", mail("Σύνδεση", "ΚΩΔΙΚΟΣ ΕΠΑΛΗΘΕΥΣΗΣ: 551204"), "551204", "ΚΩΔΙΚΟΣ ΕΠΑΛΗΘΕΥΣΗΣ: 551204", true, true,
       code},
      {"uk", mail("Вхід", "Ваш код підтвердження: 551204"), "551204", "код підтвердження: 551204", true, true, code},
      {"id", mail("Masuk", "Kode verifikasi Anda adalah 551204"), "551204", "Kode verifikasi Anda adalah 551204",
       true, true, code},
      {"id", mail("Masuk", "551204 adalah kode OTP Anda"), "551204", "551204 adalah kode OTP Anda", true, true, code},
      {"ms", mail("Log masuk", "Kod pengesahan anda: 551204"), "551204", "Kod pengesahan anda: 551204", true, true,
       code},
      {"vi", mail("Đăng nhập", "Mã xác minh của bạn là 551204"), "551204", "Mã xác minh của bạn là 551204", true,
       true, code},
      {"vi", mail("Đăng nhập", "551204 là mã xác thực của bạn"), "551204", "551204 là mã xác thực của bạn", true,
       true, code},
      {"ar", mail("تسجيل الدخول", "رمز التحقق الخاص بك هو 551204"), "551204", "رمز التحقق الخاص بك هو 551204", true,
       true, code},
      {"he", mail("כניסה", "קוד האימות שלך: 551204"), "551204", "קוד האימות שלך: 551204", true, true, code},
      {"hi", mail("लॉगिन", "आपका सत्यापन कोड 551204 है"), "551204", "सत्यापन कोड 551204", true, true, code},
      {"hi", mail("लॉगिन", "551204 आपका ओटीपी है"), "551204", "551204 आपका ओटीपी", true, true, code},
      {"th", mail("เข้าสู่ระบบ", "รหัสยืนยันของคุณคือ 551204"), "551204", "รหัสยืนยันของคุณคือ 551204", true, true,
       code},
      // Codes in full-width forms, other digit scripts, groups and capitals,
      // always read and given as ASCII.
      {"ja", mail("認証コード：５５１２０４", "認証コード：５５１２０４"), "551204", "認証コード：５５１２０４", true, true,
       code},
      {"ja", mail("ログイン", "確認コード：ＡＢ１２ＣＤ"), "AB12CD", "確認コード：ＡＢ１２ＣＤ", true, true, {"AB12CD"}},
      {"ar", mail("تسجيل الدخول", "رمز التحقق الخاص بك هو ٥٥١٢٠٤"), "551204", "رمز التحقق الخاص بك هو ٥٥١٢٠٤", true,
       true, code},
      {"th", mail("เข้าสู่ระบบ", "รหัสยืนยันของคุณคือ ๕๕๑๒๐๔"), "551204", "รหัสยืนยันของคุณคือ ๕๕๑๒๐๔", true, true,
       code},
      {"en", mail("Sign in", "Your verification code is 551 224"), "551224", "Your verification code is 551 224",
       true, true, grouped},
      {"en", mail("Sign in", "Your verification code is 551-224"), "551224", "Your verification code is 551-224",
       true, true, grouped},
      {"fr", mail("Connexion", "Votre code est 551 224."), "551224", "Votre code est 551 224", true, true, grouped},
      {"ja", mail("ログイン", "認証コード：５５１ ２２４"), "551224", "認証コード：５５１ ２２４", true, true, grouped},
      {"en", mail("YOUR VERIFICATION CODE IS 551204", "YOUR VERIFICATION CODE IS 551204"), "551204",
       "YOUR VERIFICATION CODE IS 551204", true, true, code},
      {"tr", mail("GİRİŞ KODU: 551204", "GİRİŞ KODU: 551204"), "551204", "GİRİŞ KODU: 551204", true, true, code},
      {"tr", mail("Giriş", "TEK KULLANIMLIK ŞİFRENİZ: 551204"), "551204", "TEK KULLANIMLIK ŞİFRENİZ: 551204", true,
       true, code},
      // Digit groups that are no code.
      {"en", mail("Sign in", "Your verification code was sent on 2026-11-14 10:30."), "20261114",
       "sent on 2026-11-14", false, true, {}},
      // Other numbers of a code mail stay what they are.
      {"de", mail("Konto", "Ihr Bestätigungscode: 551204. Betrag: 1250 EUR, gesendet am 12.03.2024."), "551204",
       "Bestätigungscode: 551204", true, true, code},
      {"de", mail("Bestellung", "Bestellnummer 12345678. Ihr Bestätigungscode: 551204"), "551204",
       "Bestätigungscode: 551204", true, true, code},
      // Order numbers after a code label are the order's.
      {"de", mail("Bestellung", "Bestätigungscode zur Bestellnummer 12345678 angefordert."), "12345678",
       "Bestellnummer 12345678", false, true, {}},
      {"fr", mail("Commande", "Code de confirmation envoyé pour le numéro de commande 12345678."), "12345678",
       "numéro de commande 12345678", false, true, {}},
      {"es", mail("Pedido", "Código de confirmación para el número de pedido 12345678."), "12345678",
       "número de pedido 12345678", false, true, {}},
      {"it", mail("Ordine", "Codice di conferma per il numero d'ordine 12345678."), "12345678",
       "numero d'ordine 12345678", false, true, {}},
      {"pt", mail("Pedido", "Código de confirmação do número do pedido 12345678."), "12345678",
       "número do pedido 12345678", false, true, {}},
      {"nl", mail("Bestelling", "Bevestigingscode voor bestelnummer 12345678."), "12345678", "bestelnummer 12345678",
       false, true, {}},
      {"ru", mail("Заказ", "Код подтверждения отправлен. Номер заказа: 12345678."), "12345678",
       "Номер заказа: 12345678", false, true, {}},
      {"ja", mail("ご注文", "確認コードのご案内 注文番号：12345678"), "12345678", "注文番号：12345678", false, true,
       {}},
      {"ko", mail("주문", "확인 코드 안내 주문번호 12345678"), "12345678", "주문번호 12345678", false, true, {}},
      {"tr", mail("Sipariş", "Onay kodu sipariş numarası 12345678 için gönderildi."), "12345678",
       "sipariş numarası 12345678", false, true, {}},
      {"tr", mail("Kargo", "Kargo takip kodunuz: 1234567890"), "1234567890", "takip kodunuz: 1234567890", false,
       false, {}},
      {"tr", mail("Kargo", "Kargo takip kodunuz: TR551231"), "TR551231", "Kargo takip kodunuz: TR551231", false, false,
       {}},
      {"tr", mail("KARGO", "KARGO TAKİP KODUNUZ: TR551231"), "TR551231", "KARGO TAKİP KODUNUZ: TR551231", false,
       false, {}},
      {"cs", mail("Objednávka", "Ověřovací kód k objednávce, číslo objednávky 12345678."), "12345678",
       "číslo objednávky 12345678", false, true, {}},
      {"hu", mail("Rendelés", "Megerősítő kód a rendelésszám 12345678 rendeléshez."), "12345678",
       "rendelésszám 12345678", false, true, {}},
      {"fi", mail("Tilaus", "Vahvistuskoodi lähetetty. Tilausnumero 12345678."), "12345678", "Tilausnumero 12345678",
       false, true, {}},
      {"ro", mail("Comandă", "Cod de confirmare pentru numărul comenzii 12345678."), "12345678",
       "numărul comenzii 12345678", false, true, {}},
      {"el", mail("Παραγγελία", "Κωδικός επιβεβαίωσης για τον αριθμό παραγγελίας 12345678."), "12345678",
       "αριθμό παραγγελίας 12345678", false, true, {}},
      {"uk", mail("Замовлення", "Код підтвердження надіслано. Номер замовлення: 12345678."), "12345678",
       "Номер замовлення: 12345678", false, true, {}},
      {"id", mail("Pesanan", "Kode verifikasi untuk nomor pesanan 12345678."), "12345678", "nomor pesanan 12345678",
       false, true, {}},
      {"vi", mail("Đơn hàng", "Mã xác nhận cho mã đơn hàng 12345678."), "12345678", "mã đơn hàng 12345678", false,
       true, {}},
      {"ar", mail("الطلب", "رمز التأكيد لطلبك، رقم الطلب 12345678."), "12345678", "رقم الطلب 12345678", false, true,
       {}},
      {"he", mail("הזמנה", "קוד אימות נשלח. מספר הזמנה 12345678."), "12345678", "מספר הזמנה 12345678", false, true,
       {}},
      {"hi", mail("ऑर्डर", "सत्यापन कोड भेजा गया। ऑर्डर नंबर 12345678"), "12345678", "ऑर्डर नंबर 12345678", false,
       true, {}},
      {"th", mail("คำสั่งซื้อ", "รหัสยืนยันสำหรับหมายเลขคำสั่งซื้อ 12345678"), "12345678", "หมายเลขคำสั่งซื้อ 12345678",
       false, true, {}},
      // Promotion codes, barcodes and postcodes are no code labels.
      {"fr", mail("Soldes", "Votre code promo : ETE2024"), "ETE2024", "code promo : ETE2024", false, false, {}},
      {"es", mail("Rebajas", "Código promocional: VERANO24"), "VERANO24", "Código promocional: VERANO24", false,
       false, {}},
      {"de", mail("Gutschein", "Ihr Gutscheincode lautet SOMMER24"), "SOMMER24", "Gutscheincode lautet SOMMER24",
       false, false, {}},
      {"de", mail("Paket", "Barcode 57120488, Postleitzahl 10115"), "57120488", "Barcode 57120488", false, false, {}},
      {"nl", mail("Adres", "Postcode: 1012AB"), "1012AB", "Postcode: 1012AB", false, false, {}},
      {"tr", mail("Kampanya", "İndirim kodunuz: YAZ2024"), "YAZ2024", "İndirim kodunuz: YAZ2024", false, false, {}},
      {"tr", mail("Adres", "Posta kodunuz 34000"), "34000", "Posta kodunuz 34000", false, false, {}},
      {"cs", mail("Výprodej", "Slevový kód: LETO2024"), "LETO2024", "Slevový kód: LETO2024", false, false, {}},
      {"hu", mail("Akció", "Kuponkód: NYAR2024"), "NYAR2024", "Kuponkód: NYAR2024", false, false, {}},
      {"fi", mail("Ale", "Alennuskoodi: KESA2024"), "KESA2024", "Alennuskoodi: KESA2024", false, false, {}},
      {"ro", mail("Reduceri", "Cod promoțional: VARA2024"), "VARA2024", "Cod promoțional: VARA2024", false, false,
       {}},
      {"el", mail("Προσφορά", "Κωδικός έκπτωσης: KALO2024"), "KALO2024", "Κωδικός έκπτωσης: KALO2024", false, false,
       {}},
      {"uk", mail("Знижки", "Ваш промокод: LITO2024"), "LITO2024", "Ваш промокод: LITO2024", false, false, {}},
      {"id", mail("Promo", "Kode promo: HEMAT2024"), "HEMAT2024", "Kode promo: HEMAT2024", false, false, {}},
      {"vi", mail("Khuyến mãi", "Mã giảm giá: GIAM2024"), "GIAM2024", "Mã giảm giá: GIAM2024", false, false, {}},
      {"ar", mail("عرض", "رمز الخصم: SALE2024"), "SALE2024", "رمز الخصم: SALE2024", false, false, {}},
      {"he", mail("מבצע", "קוד הנחה: SALE2024"), "SALE2024", "קוד הנחה: SALE2024", false, false, {}},
      {"hi", mail("ऑफ़र", "कूपन कोड: SALE2024"), "SALE2024", "कूपन कोड: SALE2024", false, false, {}},
      {"th", mail("โปรโมชั่น", "รหัสส่วนลด: SALE2024"), "SALE2024", "รหัสส่วนลด: SALE2024", false, false, {}},
  };
  for (const WordingCase& c : cases) {
    // Many rows share a language, so the body is added to tell them apart.
    const std::string name = c.language + ": " + c.message.body;
    CodeCandidate candidate;
    candidate.code = c.proposed;
    candidate.evidence = c.evidence;
    // For the refused rows the proposal is the order number, promotion code or date itself, the
    // mistake a service could make when it reads the mail.
    EXPECT_EQ(is_grounded(c.message, candidate), c.grounded) << name;
    // Asks only whether the mail speaks of a code. It is true for every row that lists a code, and
    // also for some that list none.
    EXPECT_EQ(potential_code(c.message), c.mentions_code) << name;
    EXPECT_EQ(mail_codes(c.message), c.codes) << name;
    // The sentence says nothing of a code, so a refusal can only come from the mail's side. That
    // ties it to mail_codes: "The mail says 551204." is refused, while "The mail says 12345678."
    // passes for an order number.
    const Result<void> spoken = reject_spoken_codes(c.message, "The mail says " + c.proposed + ".");
    // A result without a value is a refusal, hence the negation on the left.
    EXPECT_EQ(!spoken.has_value(), !c.codes.empty()) << name;
  }
}

// Finds the wording only and needs no number: neither of the first two mails holds a digit. The
// keyword may stand in the subject or in the body. The order mail has a number and no keyword, and
// is false.
TEST(PotentialCode, IsAnyCodeKeywordInTheMailText) {
  EXPECT_TRUE(potential_code(mail("Your Login Code", "")));
  EXPECT_TRUE(potential_code(mail("", "请输入动态密码")));
  EXPECT_FALSE(potential_code(mail("Invoice", "Order number 12345678")));
  EXPECT_FALSE(potential_code(mail("otp", "")));  // " otp " needs its spaces
}

// What the AI service calls a code is held back wherever the mail writes it,
// in a language of no table too, unless the mail names its kind there.
TEST(HoldsCode, TheServicesCodeWhereverTheMailWritesItUnlessItsKindIsNamed) {
  // `code` is the value the service reports, in plain digits, while the body may write it in
  // groups.
  struct Case {
    std::string name, body, code;
    bool held;
  };
  // No label is needed here, which is why 903 527 is held in a language without a table. What
  // frees a number is a word for its kind close to it, as in "48213377 numaralı siparişiniz"; one
  // further on in the sentence does not. Naming the kind once is enough for both places: 4050-262
  // is first written bare in the address and only later called a postal code. 0903 5271 contains
  // the digits of 903527 but is a longer number.
  const std::vector<Case> cases = {
      {"in groups, no label", "Saluton,\n\nVia konfirmkodo estas 903 527.\n", "903527", true},
      {"in groups, hyphenated", "Ko tō waehere ko 903-527.", "903527", true},
      {"a kind word far after it", "Ĉu ne vi? Uzu la kodon 359184 por bloki la konton kaj poste ŝanĝu la pasvorton.",
       "359184", true},
      {"a kind word right after it", "Sipariş 48213377 numaralı siparişiniz kargoya verildi.", "48213377", false},
      {"a customer number in groups", "Ditt kundnummer är 4418 2093.", "44182093", false},
      {"a postal code named where it is written again", "Rua do Vale Formoso, 128\n4050-262 Porto\n\nCódigo postal: 4050-262.",
       "4050262", false},
      {"part of a longer number", "Ring 0903 5271 om något är oklart.", "903527", false},
      {"not in the mail", "Via konfirmkodo estas 903 528.", "903527", false},
  };
  for (const Case& c : cases) {
    // The subject stays empty, so the answer rests on the body alone.
    EXPECT_EQ(holds_code(mail("", c.body), c.code), c.held) << c.name;
  }
}

// `message` is the mail the summary was made from and `spoken` the text about to be read aloud;
// `rejected` is true where that text must be held back.
struct SpokenCase {
  std::string name;
  MailMessage message;
  std::string spoken;
  bool rejected;
};

// There are two grounds for a refusal: the text repeats a code of the mail in some written form,
// or it calls something in the mail a code itself. The second needs the token to be in the mail,
// so for "Kod: 551219" the sentence with 551219 is refused and the one with 551218 passes.
TEST(RejectSpokenCodes, RefusesATextThatRepeatsACodeOfTheMessage) {
  // Most of the rows on written forms use this mail, so 482913 is the value to look for in ４８２９１３,
  // ٤٨٢٩١٣, 48-29-13 and "four eight two nine one three".
  const MailMessage labelled = mail("登录验证", "您的验证码是482913，5分钟内有效。");
  // A code of small letters only, taken as one because a full label stands before it. Beside the
  // bare word "code" letters alone are not enough, so SAVEBIG in "Use code SAVEBIG" may be spoken.
  const MailMessage word_code = mail("Sign-in", "Your verification code: abcdef. Please keep it private.");
  // Speech is judged more strictly than masking. 14829135 contains 482913 after its first digit
  // and is refused here, while mask_codes leaves that same number as it is. In the other
  // direction, the mail's own wording wins: a number it calls an order or tracking number may be
  // spoken even when the summary calls it a verification code.
  const SpokenCase cases[] = {
      {"repeats the code", labelled, "验证码是482913，五分钟内有效", true},
      {"code inside a longer number", labelled, "编号 14829135", true},
      {"leaves the code out", labelled, "你收到一个登录验证码，五分钟内有效", false},
      {"only an order number", mail("发货通知", "您的订单号 88812345 已发货"), "订单 88812345 已发货", false},
      {"invoice number", mail("Invoice", "Invoice number: INV12345. Amount due 30 USD."), "Invoice INV12345 is due",
       false},
      {"lower-case word code", word_code, "Use abcdef to sign in", true},
      {"other words of that mail", word_code, "Please keep your code private", false},
      // Beside a code with digits, the words next to a label are words.
      {"a possessive before the label", mail("s", "Votre code de vérification est 551234"),
       "Votre compte a reçu un message.", false},
      {"a pronoun after the label", mail("s", "Kode verifikasi Anda adalah 551234"), "Anda menerima pesan.", false},
      {"a verb after the label", mail("s", "Ihr Bestätigungscode lautet 551234"), "Der Text lautet anders.", false},
      {"the code beside those words", mail("s", "Kode verifikasi Anda adalah 551234"), "Kode Anda 551234.", true},
      // "Your" stands right before the label, but a stop word is no code.
      {"a stop word before the label", word_code, "Your sign-in needs the code from the mail", false},
      {"capitals code", mail("Sign-in", "Your security code is QWERTY"), "Code QWERTY", true},
      {"no keyword at all", mail("Hello", "Meeting at 482913 Main Street"), "Meeting at 482913 Main Street", false},
      {"next to the word code", mail("Sign in", "Your code is 571204. It is valid for 5 minutes."),
       "The sender says your code is 571204.", true},
      {"next to 码", mail("登录", "动态码：571204"), "动态码571204", true},
      {"letters only next to the word code", mail("Hi", "Use code SAVEBIG at checkout"), "Use SAVEBIG", false},
      // The spoken text calls a token of the mail a code, whatever the
      // mail's own wording.
      {"labelled by the summary", mail("Kod: 551219", "Kod: 551219"), "Your verification code is 551219.", true},
      {"labelled by a Chinese summary", mail("Kod: 551219", "Kod: 551219"), "验证码是 551219", true},
      {"next to the word code in the summary", mail("Kod: 551219", "Kod: 551219"), "Your code is 551219.", true},
      {"a Turkish code mail", mail("Doğrulama kodunuz: 551218", "Doğrulama kodunuz: 551218"),
       "Your verification code is 551218.", true},
      {"a Chinese summary of a Turkish code mail", mail("Doğrulama kodunuz: 551218", "Doğrulama kodunuz: 551218"),
       "验证码是 551218", true},
      {"a code the mail does not hold", mail("Kod: 551219", "Kod: 551219"), "Your verification code is 551218.",
       false},
      {"an order number named by the summary", mail("Sipariş", "Sipariş numarası: 55121899. Kargoya verildi."),
       "Your order number 55121899 has shipped.", false},
      // A number the mail calls a tracking or order number is no code, also
      // when the spoken text calls it one.
      {"a tracking number called a code", mail("Kargo", "Kargo takip kodunuz: TR551231"),
       "Your verification code is TR551231.", false},
      {"an order number called a code", mail("Order", "Order number: 55121899"),
       "Your verification code is 55121899.", false},
      {"a tracking number, the code beside it",
       mail("Kargo", "Kargo takip kodunuz: TR551231. Doğrulama kodunuz: 551240"), "Your code is 551240.", true},
      // Every written form of a code of the mail.
      {"full-width code of the mail", mail("認証コード：５５１２２５", "認証コード：５５１２２５"),
       "Your verification code is 551225.", true},
      {"the same code in full-width", labelled, "验证码是４８２９１３", true},
      {"the same code in Arabic-Indic digits", labelled, "الرمز ٤٨٢٩١٣", true},
      {"the same code in groups", labelled, "The code is 482 913.", true},
      {"the same code in hyphenated groups", labelled, "Use 48-29-13.", true},
      {"grouped code of the mail", mail("Sign in", "Your verification code is 551 224"),
       "Your verification code is 551224.", true},
      {"grouped code said in groups", mail("Sign in", "Your verification code is 551 224"), "Use 551 224 to sign in.",
       true},
      {"other groups", labelled, "Call 482 914.", false},
      // The code said digit by digit in words.
      {"the same code in English words", labelled, "Your code is four eight two nine one three.", true},
      {"the same code in Chinese numerals", labelled, "验证码是四八二九一三", true},
      {"other digits in words", labelled, "Call four eight two nine one four.", false},
      // Capitals.
      {"capital code of a capital mail", mail("s", "YOUR VERIFICATION CODE IS 551223"), "Use 551223.", true},
      {"capital words of a capital mail", mail("s", "YOUR VERIFICATION CODE IS 551223"), "YOUR SIGN-IN CODE ARRIVED.",
       false},
      {"a Turkish code in capitals", mail("GİRİŞ KODU: 551230", "GİRİŞ KODU: 551230"), "Giriş için 551230 kullanın.",
       true},
  };
  for (const SpokenCase& c : cases) {
    // Holds no value on success beyond the success itself; a refusal carries an error with a
    // message.
    const Result<void> verdict = reject_spoken_codes(c.message, c.spoken);
    EXPECT_EQ(!verdict.has_value(), c.rejected) << c.name;
    // The error may be read only after a refusal, so the rows that pass skip this check.
    if (!verdict) {
      // The wording is compared exactly and is the same whichever ground led to the refusal, so a
      // change to that text has to be made here too. It does not repeat the code.
      EXPECT_EQ(verdict.error().message, "摘要包含验证码，未播报；请重试整理") << c.name;
    }
  }
}

// Ties the functions together: the list mail_codes returns is handed to mask_codes unchanged, so
// it has to be in a form that masking can look for.
TEST(MailCodes, AreTheCodesSpeechRefusesAndMaskingCoversEachOccurrence) {
  // Holds one code in the subject and again at the end of the body, with another between them, to
  // show order and repetition at once.
  const MailMessage labelled = mail("Your code is 571204", "您的验证码是482913，5分钟内有效。Code 571204 again.");
  // The subject is read before the body, and a code is listed once, at its first place: 571204
  // occurs twice but appears only at the front.
  EXPECT_EQ(mail_codes(labelled), (std::vector<std::string>{"571204", "482913"}));
  EXPECT_EQ(mail_codes(mail("发货通知", "您的订单号 88812345 已发货")), std::vector<std::string>{});
  // Six digits with no word for a code anywhere in the mail are not taken for one.
  EXPECT_EQ(mail_codes(mail("Hello", "Meeting at 482913 Main Street")), std::vector<std::string>{});

  // Both codes are used below, so one call has to mask either of them wherever it stands.
  const std::vector<std::string> codes = mail_codes(labelled);
  // The mask is six marks and does not show how long the code was: A1B2, with four characters,
  // becomes six marks too.
  EXPECT_EQ(mask_codes("Your code is 571204", codes), "Your code is ••••••");
  // A longer number that holds a code's digits is another number.
  EXPECT_EQ(mask_codes("482913/571204, 编号 14829135", codes), "••••••/••••••, 编号 14829135");
  // 4829 is only the beginning of 482913. A part of a code is not masked.
  EXPECT_EQ(mask_codes("No code here: 4829", codes), "No code here: 4829");
  // Of two codes at one place the longer is masked whole.
  EXPECT_EQ(mask_codes("A123456B", {"1234", "123456"}), "A••••••B");
  // An empty list of codes leaves the text unchanged.
  EXPECT_EQ(mask_codes("nothing", {}), "nothing");

  // Codes are given in ASCII whatever form the mail writes them in.
  EXPECT_EQ(mail_codes(mail("認証コード：５５１２２５", "")), std::vector<std::string>{"551225"});
  // The hyphen is dropped, so this mail and one that writes 551224 give the same entry.
  EXPECT_EQ(mail_codes(mail("s", "Your verification code is 551-224")), std::vector<std::string>{"551224"});
  EXPECT_EQ(mail_codes(mail("YOUR VERIFICATION CODE IS 551223", "")), std::vector<std::string>{"551223"});
  // The capital İ of Turkish has to fold to the letter in the keyword, or this label would be
  // missed and the list left empty.
  EXPECT_EQ(mail_codes(mail("GİRİŞ KODU: 551230", "")), std::vector<std::string>{"551230"});
  // The number follows a form of the word for a code, but "takip" before it makes it a tracking
  // number.
  EXPECT_EQ(mail_codes(mail("s", "Kargo takip kodunuz: TR551231")), std::vector<std::string>{});
}

// A label on another line than the number (the subject over the body)
// calls it a code only where the number stands alone on its line or is
// the only number the mail writes; on the number's own line, or right
// above it, a label calls it a code whatever else the mail writes.
TEST(MailCodes, ALabelOnAnotherLineNamesOnlyANumberStandingAsTheCode) {
  // Subject and body are kept apart because most rows put the label in one and the number in the
  // other.
  struct Case {
    std::string name, subject, body;
    std::vector<std::string> codes;
  };
  // The rows that expect a code share this one. Numbers such as 31877 and 7731 are there to be
  // passed over, and must not turn up beside it.
  const std::vector<std::string> code{"482913"};
  // With the label only in the subject, 31877 beside "Windows 11" is neither alone on its line nor
  // the only number, and gives nothing. 482913 between >> and << still counts as alone, since
  // marks are ignored. The 10 in "within 10 minutes" is a duration and leaves 482913 the only
  // number. A line that says what the number is for also names it: "Use 482913 to sign in before
  // 09:12 on 03.03.2027" gives a code, while the laptop serviced on that date does not.
  const Case cases[] = {
      {"a detail line under a keyword subject", "Your Velmora verification code settings",
       "Hi Maya,\n\nVelmora · 31877 · Windows 11\n\nThanks", {}},
      {"a detail line under a keyword line", "Velmora",
       "Two-step sign-in now sends a verification code by email.\nDevice: Velmora · 31877 · Windows 11", {}},
      {"a number in a sentence beside a date", "Your verification code",
       "Your laptop 31877 was serviced on 03.03.2027.", {}},
      {"a code alone on its line", "Your verification code", "Hi Anna,\n\n482913\n\nIt expires in 10 minutes.",
       code},
      {"a code alone between marks", "Your verification code", "Hi Anna,\n\n>> 482913 <<\n\nIt expires soon, ref 7731.",
       code},
      {"the body's only number", "Your verification code", "Hi Anna,\nUse 482913 within 10 minutes to sign in.", code},
      {"a line that says how long it is valid", "Your verification code",
       "Hi Anna,\nIt expires in 10 minutes: 482913 (sent at 09:12)", code},
      {"a line that says what it is sent for", "Your verification code",
       "Hi Anna,\nUse 482913 to sign in before 09:12 on 03.03.2027.", code},
      {"the label right above", "Velmora", "Your verification code is:\n482913 (valid for 10 minutes, from 09:12 on 03.03.2027)", code},
      {"a label on its line, another number elsewhere", "Your verification code",
       "Your code: 482913\nVelmora · 31877 · Windows 11", code},
      {"a keyword after the number on its line", "Security",
       "Sent on 03.03.2027\n482913 is your verification code", code},
  };
  // Each row goes through the complete search of a mail, subject and body together, since a line
  // cannot be judged without the others.
  for (const Case& c : cases) EXPECT_EQ(mail_codes(mail(c.subject, c.body)), c.codes) << c.name;
}

// Text and code are both reduced to a value before they are compared, so either side may be the
// one in groups: the code 551 225 covers 551225 just as 551225 covers 551 225. Letters match in
// either case and width, as ab12cd does for AB12CD. The mask replaces the form as written,
// separators inside it included, and leaves the rest of the text alone.
TEST(MaskCodes, CoversEveryWrittenFormOfACode) {
  struct Case {
    std::string text;
    std::vector<std::string> codes;
    std::string masked;
  };
  // A longer run protects figures but not words. "zero nine four five five one two two five" ends
  // in the six words of 551225, and these are masked while the first three stay. "fivefive" is not
  // a whole word and "and" is no separator, so both of those sentences remain as they are.
  const Case cases[] = {
      {"認証コード：５５１２２５", {"551225"}, "認証コード：••••••"},
      {"Code ＡＢ１２ＣＤ, ab12cd", {"AB12CD"}, "Code ••••••, ••••••"},
      {"رمز التحقق: ٥٥١٢٢٥.", {"551225"}, "رمز التحقق: ••••••."},
      {"रहस्य ५५१२२५", {"551225"}, "रहस्य ••••••"},
      {"Your verification code is 551 225", {"551225"}, "Your verification code is ••••••"},
      {"Your verification code is 551-225!", {"551225"}, "Your verification code is ••••••!"},
      {"55 12 25 and 5-5-1-2-2-5", {"551225"}, "•••••• and ••••••"},
      {"５５１ ２２５", {"551225"}, "••••••"},
      {"A code given in groups: 551225", {"551 225"}, "A code given in groups: ••••••"},
      // A few separators in any mix are a form of the code too, and a
      // letter after it does not make it another number.
      {"551  225, 551--225, 551 – 225, 551 225x", {"551225"}, "••••••, ••••••, ••••••, ••••••x"},
      {"551 22 5", {"551225"}, "••••••"},
      {"Call 551 226", {"551225"}, "Call 551 226"},
      // Said digit by digit in words: whole words only, parted by white
      // space, hyphens or commas, the numerals also by nothing.
      {"Your code is five five one two two five.", {"551225"}, "Your code is ••••••."},
      {"Five-Five-One-two-two-FIVE, then", {"551225"}, "••••••, then"},
      {"five, five, one, two, two, five", {"551225"}, "••••••"},
      {"验证码五五一二二五，五 五 一 二 二 五", {"551225"}, "验证码••••••，••••••"},
      {"zero nine four five five one two two five", {"551225"}, "zero nine four ••••••"},
      {"fivefive one two two five; five and five one two two five", {"551225"},
       "fivefive one two two five; five and five one two two five"},
      {"five five one two two six", {"551225"}, "five five one two two six"},
      {"A1B2 is a one two", {"A1B2"}, "•••••• is a one two"},
  };
  // The whole text is compared, so marks too many and neighbouring characters lost show up as well
  // as a code left in place.
  for (const Case& c : cases) EXPECT_EQ(mask_codes(c.text, c.codes), c.masked) << c.text;
}

// The digit zero of every script, as Unicode's data lists the characters
// of general category Nd (Unicode 15.0, the data of the ICU the service is
// built with): the ten digits of a script follow its zero.
constexpr char32_t kDigitZeros[] = {
    U'\U00000030', U'\U00000660', U'\U000006F0', U'\U000007C0', U'\U00000966', U'\U000009E6', U'\U00000A66',
    U'\U00000AE6', U'\U00000B66', U'\U00000BE6', U'\U00000C66', U'\U00000CE6', U'\U00000D66', U'\U00000DE6',
    U'\U00000E50', U'\U00000ED0', U'\U00000F20', U'\U00001040', U'\U00001090', U'\U000017E0', U'\U00001810',
    U'\U00001946', U'\U000019D0', U'\U00001A80', U'\U00001A90', U'\U00001B50', U'\U00001BB0', U'\U00001C40',
    U'\U00001C50', U'\U0000A620', U'\U0000A8D0', U'\U0000A900', U'\U0000A9D0', U'\U0000A9F0', U'\U0000AA50',
    U'\U0000ABF0', U'\U0000FF10', U'\U000104A0', U'\U00010D30', U'\U00011066', U'\U000110F0', U'\U00011136',
    U'\U000111D0', U'\U000112F0', U'\U00011450', U'\U000114D0', U'\U00011650', U'\U000116C0', U'\U00011730',
    U'\U000118E0', U'\U00011950', U'\U00011C50', U'\U00011D50', U'\U00011DA0', U'\U00011F50', U'\U00016A60',
    U'\U00016AC0', U'\U00016B50', U'\U0001D7CE', U'\U0001D7D8', U'\U0001D7E2', U'\U0001D7EC', U'\U0001D7F6',
    U'\U0001E140', U'\U0001E2F0', U'\U0001E4F0', U'\U0001E950', U'\U0001FBF0',
};

// The name a notice introduces a mail by leaves out every word that says one
// of the mail's codes, however the name writes it; the rest of the name, and
// a year the mail does not name its code, stay.
TEST(NameWithoutCodes, LeavesOutEachWordThatSaysACode) {
  // The rows refer to these lists by reference and do not copy them, so each list is named once
  // and shared. The empty one shows that a year stays in the name when the mail gives no code.
  const std::vector<std::string> year = {"2097"};
  const std::vector<std::string> six = {"482913"};
  const std::vector<std::string> letters = {"X7Q2ZK"};
  const std::vector<std::string> none;
  // `sender` is the complete sender field, name and address; `name` is what may be left of the
  // display name, without the address.
  const struct {
    std::string_view sender;
    const std::vector<std::string>& codes;
    std::string_view name;
  } cases[] = {
      {"2097 Anna Berg <anna.berg@example.org>", year, "Anna Berg"},
      {"2097, Anna Berg <anna.berg@example.org>", year, "Anna Berg"},
      {"\"(2097) Anna Berg\" <anna.berg@example.org>", year, "Anna Berg"},
      {"Anna Berg [2097] <anna.berg@example.org>", year, "Anna Berg"},
      {"Anna Berg: 2097 <anna.berg@example.org>", year, "Anna Berg:"},
      {"Anna\u00A02097 <anna.berg@example.org>", year, "Anna"},
      {"Velmora 482 913 <no-reply@velmora.example>", six, "Velmora"},
      {"Velmora 482-913 <no-reply@velmora.example>", six, "Velmora"},
      {"\uFF14\uFF18\uFF12\uFF19\uFF11\uFF13 Velmora <a@b.example>", six, "Velmora"},
      {"Velmora#482913 <a@b.example>", six, ""},
      {"x7q2zk Velmora <a@b.example>", letters, "Velmora"},
      {"anna2097@example.org", year, ""},
      {"Festival 2027 <a@b.example>", year, "Festival 2027"},
      {"Festival 2097 <a@b.example>", none, "Festival 2097"},
      {"Studio 4829130 <a@b.example>", six, "Studio 4829130"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_without_codes(c.sender, c.codes), c.name) << c.sender;
}

// Writes ASCII digits in the script whose zero is given, by adding each digit's value to that
// zero: with U+0660 the digit 5 becomes U+0665. This relies on the ten digits standing in
// sequence, and `ascii` may hold nothing but 0 to 9.
std::string digits_of(char32_t zero, std::string_view ascii) {
  std::string out;
  for (const char digit : ascii) text::append_utf8(out, zero + static_cast<char32_t>(digit - '0'));
  return out;
}

// A code in the digits of any script is read by their value: labelled,
// grounded whichever digits the candidate is written in, masked wherever a
// text writes it, and refused in a spoken text in either form.
TEST(DecimalDigits, OfEveryScriptAreReadByTheirValue) {
  // The first zero is the ASCII one, so the plain form runs through the same checks as the others.
  for (const char32_t zero : kDigitZeros) {
    // Checks the table before using it: a scalar that is no decimal digit, or not a zero, would
    // make the rest of the loop test the wrong characters. It stops the whole test. An ICU with
    // data older than Unicode 15.0 fails here too, as it does not know the newest scripts in the
    // list.
    ASSERT_EQ(u_charType(static_cast<UChar32>(zero)), U_DECIMAL_DIGIT_NUMBER) << static_cast<std::uint32_t>(zero);
    ASSERT_EQ(u_charDigitValue(static_cast<UChar32>(zero)), 0) << static_cast<std::uint32_t>(zero);
    const std::string code = digits_of(zero, "551226");
    // The 5 in "5 minutes" remains an ASCII digit, so each mail but the first mixes two scripts,
    // and the duration must not be read as a code.
    const MailMessage message = mail("Sign in", "Your verification code is " + code + ". It is valid for 5 minutes.");
    // Names the script's zero in a failure, as U+0660 for instance, because many of these digits
    // have no glyph in a usual terminal font.
    const std::string scalar = "U+" + fmt::format("{:04X}", static_cast<std::uint32_t>(zero));
    EXPECT_EQ(code_value(code), "551226") << scalar;
    // The separator is an ASCII blank between digits of another script, and joining the groups has
    // to work there as well.
    EXPECT_EQ(code_value(digits_of(zero, "551") + " " + digits_of(zero, "226")), "551226") << scalar;
    // The list is in ASCII for each script, which lets the checks below pass "551226" where the
    // mail wrote something else.
    EXPECT_EQ(mail_codes(message), std::vector<std::string>{"551226"}) << scalar;
    // The service may copy the mail's digits or turn them into ASCII, and both have to be
    // accepted. The evidence stays in the mail's own digits either way, because it must be found
    // in the mail.
    for (const std::string& proposed : {code, std::string("551226")}) {
      CodeCandidate candidate;
      candidate.code = proposed;
      candidate.evidence = "Your verification code is " + code;
      EXPECT_TRUE(is_grounded(message, candidate)) << scalar << " proposed as " << proposed;
    }
    // The code is passed in ASCII and the text has it in the script's digits. Each digit can take
    // up to four bytes, so the masked span is longer in bytes than the code that was looked for.
    EXPECT_EQ(mask_codes("Use " + code + " now", {"551226"}), "Use •••••• now") << scalar;
    // The spoken text uses ASCII while the mail does not; the line after this one has both in the
    // same script.
    EXPECT_FALSE(reject_spoken_codes(message, "The code is 551226.").has_value()) << scalar;
    EXPECT_FALSE(reject_spoken_codes(message, "The code is " + code + ".").has_value()) << scalar;
    // The counterpart to the two refusals: a text that speaks of a mail without giving its code
    // may be spoken, so the refusals do not come from the mail alone.
    EXPECT_TRUE(reject_spoken_codes(message, "You have a sign-in mail.").has_value()) << scalar;
  }
}

// The search runs on a folded copy, but the result is cut from the text as it was written, which
// is why capitals come back as capitals.
TEST(CodeKeyword, GivesTheFirstListedKeywordAsWritten) {
  EXPECT_EQ(code_keyword("Your Verification Code is 1234"), "Verification Code");
  EXPECT_EQ(code_keyword("login code first, then 验证码"), "验证码");  // list order, not position
  // The blanks are part of the keyword and come back with it, so a caller that wants the bare word
  // has to trim it.
  EXPECT_EQ(code_keyword("Your OTP is here"), " OTP ");
  // No keyword gives an empty optional and not an empty string.
  EXPECT_EQ(code_keyword("nothing"), std::nullopt);
}

// Every list of a language's table, the duration units by their names.
std::vector<std::vector<std::string_view>> lists_of(const LanguageWords& language) {
  // Keeps the lists apart and does not merge them, because the test for repeated words looks at
  // one list at a time. A list added to LanguageWords has to be added here as well, or the tests
  // below pass over it unnoticed.
  std::vector<std::vector<std::string_view>> lists;
  for (const std::span<const std::string_view> list :
       {language.code_words, language.word_prefixes, language.kind_words, language.code_links, language.code_keywords,
        language.order_keywords, language.not_code_words, language.link_phrases, language.validity_markers,
        language.bare_time_units, language.conditional_words, language.expired_statements, language.notice_keywords,
        language.notice_headings, language.safety_headings, language.advice_phrases, language.greetings,
        language.sign_offs, language.footer_phrases, language.reference_labels, language.team_words,
        language.promotion_negations, language.promotion_phrases, language.code_request_phrases,
        language.forward_prefixes}) {
    lists.emplace_back(list.begin(), list.end());
  }
  // The units are records and not plain words, so their names are collected into a list of their
  // own. The reference stays valid because nothing is added to `lists` after this line.
  std::vector<std::string_view>& units = lists.emplace_back();
  for (const DurationUnit& unit : language.duration_units) units.push_back(unit.name);
  return lists;
}

// The tables are compared with text that has already been folded. An entry that folding would
// change, such as one with a capital or a full-width letter, could never match and would be dead
// without any sign of it. Folding each word and expecting the same word back catches that.
TEST(CodeKeyword, ListsOnlyWordsAsTheTextIsFoldedForTheSearch) {
  for (const LanguageWords* language : language_tables()) {
    for (const std::vector<std::string_view>& list : lists_of(*language)) {
      for (const std::string_view word : list) {
        // Checked on its own, since an empty word would be unchanged by folding, and a search for
        // it succeeds in any text.
        EXPECT_FALSE(word.empty()) << language->tag;
        EXPECT_EQ(text::fold_text(word).text, word) << language->tag;
      }
    }
  }
  // The keyword starts after "IHR ", so only the matching part is returned, with its umlaut in
  // capitals as the mail has it.
  EXPECT_EQ(code_keyword("IHR BESTÄTIGUNGSCODE: 551204"), "BESTÄTIGUNGSCODE");
  EXPECT_EQ(code_keyword("КОД ПОДТВЕРЖДЕНИЯ: 551204"), "КОД ПОДТВЕРЖДЕНИЯ");
  // As the text writes it, whichever I it uses and however wide.
  EXPECT_EQ(code_keyword("GİRİŞ KODU: 551230"), "GİRİŞ KODU");
  // The dotless ı of Turkish must lead to the same keyword as a plain i, yet the result still
  // shows the dotless letters.
  EXPECT_EQ(code_keyword("Tek kullanımlık şifre"), "Tek kullanımlık şifre");
  // Full-width letters take three bytes each and their folded forms one, so the place found in the
  // folded text has to be mapped back before the original is cut.
  EXPECT_EQ(code_keyword("ＶＥＲＩＦＩＣＡＴＩＯＮ ＣＯＤＥ"), "ＶＥＲＩＦＩＣＡＴＩＯＮ ＣＯＤＥ");
}

// A word repeated within one list is an error, but the same word may stand in two lists of a
// language or in the tables of two languages, since it can do a different job in each.
TEST(LanguageTables, ListEachWordOnceAndEachLanguageOnce) {
  std::set<std::string_view> tags;
  for (const LanguageWords* language : language_tables()) {
    // insert reports false in `second` when the tag is already there, so two tables with one tag
    // fail at the later one.
    EXPECT_TRUE(tags.insert(language->tag).second) << language->tag;
    for (const std::vector<std::string_view>& list : lists_of(*language)) {
      // Begins empty for each list, which limits the check to repeats inside that list.
      std::set<std::string_view> seen;
      for (const std::string_view word : list) EXPECT_TRUE(seen.insert(word).second) << language->tag << ": " << word;
    }
  }
}

// The phrase is found inside a longer sentence and in capitals, so the whole text has to be folded
// and not only its first letters.
TEST(HasSubstantiveNotice, LowerCasesTheWholeText) {
  EXPECT_TRUE(has_substantive_notice("Your ACCOUNT HAS BEEN SUSPENDED."));
  EXPECT_TRUE(has_substantive_notice("您的会员即将到期"));
  // An ordinary newsletter has to stay false, or every mail would count as a notice of substance.
  EXPECT_FALSE(has_substantive_notice("Weekly newsletter"));
}

}  // namespace
}  // namespace tovu::domain::mail_policy
