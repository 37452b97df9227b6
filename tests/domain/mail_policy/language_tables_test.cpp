// The notice keywords of the language tables: each table names what happened
// to an account (a new sign-in, a changed password) as real notices write
// it, and no keyword of any table is found in what a plain code mail says,
// which explains why its code was sent by what was asked for ("to sign in",
// "reset your password"), never by what happened. The request phrases that
// say so are in turn never found where a notice names its event, and the
// number words that name a number of another kind are no words of a label.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/folded.h"
#include "base/text/unicode.h"
#include "domain/mail_policy/code_words.h"
#include "domain/mail_policy/framing.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/language_words.h"
#include "domain/mail_policy/mail_message.h"
#include "domain/mail_policy/notice.h"
#include "support/mail_corpus.h"

namespace tovu::domain::mail_policy {
namespace {

using testing::mail_corpus::code_sentence;
using testing::mail_corpus::corpus;
using testing::mail_corpus::corpus_path;
using testing::mail_corpus::CorpusMail;
using testing::mail_corpus::first_content_line;
using testing::mail_corpus::is_code_kind;
using testing::mail_corpus::line_holding;
using testing::mail_corpus::lines_of;
using testing::mail_corpus::read_corpus;

// The first of `keywords` in `text`, folded as the tables write their words.
std::optional<std::string_view> keyword_in(std::string_view text, std::span<const std::string_view> keywords) {
  const std::string folded = text::fold_text(text).text;
  for (const std::string_view keyword : keywords) {
    if (folded.find(keyword) != std::string::npos) return keyword;
  }
  return std::nullopt;
}

// A sentence of a new sign-in notice and one of a password-changed notice
// in each language, as services write them.
struct Events {
  std::string_view sign_in, password;
};
const std::map<std::string_view, Events>& event_sentences() {
  static const std::map<std::string_view, Events> sentences = {
      {"af", {"Daar is 'n nuwe aanmelding op jou rekening.", "Jou wagwoord is verander."}},
      {"am", {"ከአዲስ መሣሪያ ገብቷል።", "የይለፍ ቃልዎ ተቀይሯል።"}},
      {"ar", {"تم تسجيل الدخول إلى حسابك من جهاز جديد.", "تم تغيير كلمة المرور لحسابك."}},
      {"as", {"আপোনাৰ একাউণ্টত লগ ইন কৰা হৈছে।", "আপোনাৰ পাছৱৰ্ড সলনি কৰা হৈছে।"}},
      {"az", {"Hesabınıza yeni cihazdan daxil olundu.", "Şifrəniz dəyişdirildi."}},
      {"be", {"У ваш акаўнт выкананы ўваход з новай прылады.", "Ваш пароль быў зменены."}},
      {"bg", {"Открихме ново влизане в профила ви.", "Паролата ви беше променена."}},
      {"bn", {"আপনার অ্যাকাউন্টে নতুন ডিভাইস থেকে সাইন ইন করা হয়েছে।", "আপনার পাসওয়ার্ড পরিবর্তন করা হয়েছে।"}},
      {"ca", {"Hem detectat un nou inici de sessió al teu compte.", "S'ha canviat la contrasenya del teu compte."}},
      {"ceb", {"Adunay nakasulod sa imong account gikan sa bag-ong device.", "Nausab ang imong password."}},
      {"ckb", {"کەسێک چووە ناو هەژمارەکەت.", "وشەی نهێنییەکەت گۆڕدرا."}},
      {"cs", {"Zjistili jsme nové přihlášení k vašemu účtu.", "Vaše heslo bylo změněno."}},
      {"cy", {"Rydym wedi sylwi eich bod wedi mewngofnodi o ddyfais newydd.", "Newidiwyd eich cyfrinair."}},
      {"da", {"Vi har registreret et nyt login på din konto.", "Din adgangskode er blevet ændret."}},
      {"de", {"Wir haben eine neue Anmeldung bei Ihrem Konto festgestellt.", "Ihr Passwort wurde geändert."}},
      {"el", {"Εντοπίσαμε μια νέα σύνδεση στον λογαριασμό σας.", "Ο κωδικός πρόσβασής σας άλλαξε."}},
      {"en", {"We noticed a new sign-in to your account.", "Your password has been changed."}},
      {"es", {"Se ha iniciado sesión en tu cuenta desde un dispositivo nuevo.", "Se ha cambiado tu contraseña."}},
      {"et", {"Teie kontole logiti sisse uuest seadmest.", "Teie parool on muudetud."}},
      {"eu", {"Zure kontuan saioa hasi da gailu berri batetik.", "Zure pasahitza aldatu da."}},
      {"fa", {"یک نفر از یک دستگاه جدید وارد حساب شما شد.", "رمز عبور شما تغییر کرد."}},
      {"fi", {"Tiliisi kirjauduttiin uudelta laitteelta.", "Salasanasi on vaihdettu."}},
      {"fil", {"May nag-sign in sa iyong account mula sa bagong device.", "Binago ang iyong password."}},
      {"fo", {"Onkur ritaði inn á tína kontu frá nýggjari eind.", "Loyniorðið hjá tær er broytt."}},
      {"fr", {"Nouvelle connexion à votre compte depuis un appareil inconnu.", "Votre mot de passe a été modifié."}},
      {"fy", {"Der is ynlogd op dyn account fan in nij apparaat.", "Dyn wachtwurd is feroare."}},
      {"ga", {"Síníodh isteach i do chuntas ó ghléas nua.", "Athraíodh do phasfhocal."}},
      {"gl", {"Detectamos un novo inicio de sesión na túa conta.", "Cambiouse o contrasinal da túa conta."}},
      {"gu", {"તમારા એકાઉન્ટમાં સાઇન ઇન કરવામાં આવ્યું છે.", "તમારો પાસવર્ડ બદલવામાં આવ્યો છે."}},
      {"ha", {"An shiga asusunku daga sabuwar na'ura.", "An canza kalmar sirrinku."}},
      {"he", {"זיהינו התחברות חדשה לחשבון שלך.", "הסיסמה שלך שונתה."}},
      {"hi", {"आपके खाते में एक नए डिवाइस से साइन इन किया गया है।", "आपका पासवर्ड बदल दिया गया है।"}},
      {"hr", {"Netko se prijavio na vaš račun s novog uređaja.", "Vaša lozinka je promijenjena."}},
      {"ht", {"Yon moun konekte sou kont ou nan yon nouvo aparèy.", "Modpas ou chanje."}},
      {"hu", {"Új bejelentkezést észleltünk a fiókjában.", "Jelszavát megváltoztatták."}},
      {"hy", {"Ձեր հաշիվ մուտք է գործվել նոր սարքից։", "Ձեր գաղտնաբառը փոխվել է։"}},
      {"id", {"Seseorang masuk ke akun Anda dari perangkat baru.", "Kata sandi Anda telah diubah."}},
      {"ig", {"Onye abanyela na akaụntụ gị site na ngwaọrụ ọhụrụ.", "Agbanweela okwuntughe gị."}},
      {"is", {"Einhver skráði sig inn á aðganginn þinn.", "Lykilorðinu þínu var breytt."}},
      {"it", {"Abbiamo rilevato un nuovo accesso al tuo account.", "La tua password è stata modificata."}},
      {"ja", {"お客様のアカウントにログインがありました。", "パスワードが変更されました。"}},
      {"jv", {"Ana sing mlebu menyang akun sampeyan saka piranti anyar.", "Tembung sandhi wis diganti."}},
      {"ka", {"თქვენს ანგარიშში შევიდნენ ახალი მოწყობილობიდან.", "თქვენი პაროლი შეიცვალა."}},
      {"kk", {"Аккаунтыңызға кіру орындалды.", "Құпиясөзіңіз өзгертілді."}},
      {"km", {"មាននរណាម្នាក់បានចូលគណនីរបស់អ្នក។", "ពាក្យសម្ងាត់របស់អ្នកត្រូវបានផ្លាស់ប្តូរ។"}},
      {"kn", {"ನಿಮ್ಮ ಖಾತೆಗೆ ಸೈನ್ ಇನ್ ಮಾಡಲಾಗಿದೆ.", "ನಿಮ್ಮ ಪಾಸ್‌ವರ್ಡ್ ಬದಲಾಯಿಸಲಾಗಿದೆ."}},
      {"ko", {"새로운 기기에서 계정에 로그인했습니다.", "비밀번호가 변경되었습니다."}},
      {"ku", {"Kesek ket hesabê te.", "Şîfreya te hate guhertin."}},
      {"ky", {"Аккаунтуңузга кирүү аткарылды.", "Сырсөзүңүз өзгөртүлдү."}},
      {"lb", {"Et gouf eng nei Umeldung op Ärem Kont festgestallt.", "Äert Passwuert gouf geännert."}},
      {"lo", {"ມີຄົນໄດ້ເຂົ້າສູ່ລະບົບບັນຊີຂອງທ່ານ.", "ລະຫັດຜ່ານຂອງທ່ານຖືກປ່ຽນແລ້ວ."}},
      {"lt", {"Prie jūsų paskyros prisijungta iš naujo įrenginio.", "Jūsų slaptažodis buvo pakeistas."}},
      {"lv", {"Jūsu kontā pieteicās no jaunas ierīces.", "Jūsu parole tika mainīta."}},
      {"mg", {"Nisy niditra tao amin'ny kaontinao.", "Novaina ny tenimiafinao."}},
      {"mk", {"Некој се најави на вашата сметка од нов уред.", "Вашата лозинка е променета."}},
      {"ml", {"നിങ്ങളുടെ അക്കൗണ്ടിലേക്ക് സൈൻ ഇൻ ചെയ്‌തു.", "നിങ്ങളുടെ പാസ്‌വേഡ് മാറ്റിയിരിക്കുന്നു."}},
      {"mn", {"Таны бүртгэлд шинэ төхөөрөмжөөс нэвтэрсэн байна.", "Таны нууц үг өөрчлөгдлөө."}},
      {"mr", {"तुमच्या खात्यात साइन इन करण्यात आले आहे.", "तुमचा पासवर्ड बदलण्यात आला आहे."}},
      {"ms", {"Seseorang telah log masuk ke akaun anda.", "Kata laluan anda telah ditukar."}},
      {"mt", {"Xi ħadd daħal fil-kont tiegħek minn apparat ġdid.", "Il-password tiegħek inbidlet."}},
      {"my", {"သင့်အကောင့်ထဲ ဝင်ရောက်ခဲ့သည်။", "သင့်စကားဝှက်ကို ပြောင်းလဲခဲ့သည်။"}},
      {"ne", {"तपाईंको खातामा साइन इन गरिएको छ।", "तपाईंको पासवर्ड परिवर्तन गरिएको छ।"}},
      {"nl", {"Er is zojuist ingelogd op je account vanaf een nieuw apparaat.", "Je wachtwoord is gewijzigd."}},
      {"no", {"Noen logget på kontoen din fra en ny enhet.", "Passordet ditt er endret."}},
      {"om", {"Akkaawuntii keessan seenameera.", "Jechi darbii keessan jijjiirameera."}},
      {"or", {"ଆପଣଙ୍କ ଆକାଉଣ୍ଟରେ ସାଇନ୍ ଇନ୍ କରାଯାଇଛି।", "ଆପଣଙ୍କ ପାସୱାର୍ଡ ପରିବର୍ତ୍ତନ କରାଯାଇଛି।"}},
      {"pa", {"ਤੁਹਾਡੇ ਖਾਤੇ ਵਿੱਚ ਸਾਈਨ ਇਨ ਕੀਤਾ ਗਿਆ ਹੈ।", "ਤੁਹਾਡਾ ਪਾਸਵਰਡ ਬਦਲ ਦਿੱਤਾ ਗਿਆ ਹੈ।"}},
      {"pl", {"Zauważyliśmy nowe logowanie do Twojego konta.", "Twoje hasło zostało zmienione."}},
      {"ps", {"ستاسو حساب ته ننوتل شوي.", "ستاسو پټنوم بدل شو."}},
      {"pt", {"Foi detetado um novo início de sessão na sua conta.", "A sua palavra-passe foi alterada."}},
      {"ro", {"Am detectat o nouă conectare la contul tău.", "Parola ta a fost schimbată."}},
      {"ru", {"В ваш аккаунт выполнен вход с нового устройства.", "Ваш пароль был изменён."}},
      {"rw", {"Hari uwinjiye muri konti yawe.", "Ijambobanga ryawe ryahinduwe."}},
      {"sd", {"توهان جي اڪائونٽ ۾ سائن ان ڪيو ويو.", "توهان جو پاس ورڊ تبديل ڪيو ويو."}},
      {"si", {"ඔබගේ ගිණුමට පුරනය විය.", "ඔබගේ මුරපදය වෙනස් කර ඇත."}},
      {"sk", {"Zistili sme nové prihlásenie do vášho účtu.", "Vaše heslo bolo zmenené."}},
      {"sl", {"Nekdo se je prijavil v vaš račun.", "Vaše geslo je bilo spremenjeno."}},
      {"sn", {"Mumwe munhu apinda muakaundi yako.", "Pasiwedhi yako yachinjwa."}},
      {"so", {"Akoonkaaga waa la soo galay.", "Erayga sirta ah waa la beddelay."}},
      {"sq", {"Dikush hyri në llogarinë tuaj.", "Fjalëkalimi juaj u ndryshua."}},
      {"sr", {"Неко се пријавио на ваш налог.", "Ваша лозинка је промењена."}},
      {"su", {"Aya nu asup ka akun anjeun.", "Kecap sandi anjeun geus dirobah."}},
      {"sv", {"Vi har upptäckt en ny inloggning på ditt konto.", "Ditt lösenord har ändrats."}},
      {"sw", {"Mtu ameingia kwenye akaunti yako.", "Nenosiri lako limebadilishwa."}},
      {"ta", {"உங்கள் கணக்கில் ஒருவர் உள்நுழைந்தார்.", "உங்கள் கடவுச்சொல் மாற்றப்பட்டது."}},
      {"te", {"మీ ఖాతాకు సైన్ ఇన్ చేయబడింది.", "మీ పాస్‌వర్డ్ మార్చబడింది."}},
      {"tg", {"Ба ҳисоби шумо аз дастгоҳи нав ворид шуданд.", "Пароли шумо иваз карда шуд."}},
      {"th", {"มีการเข้าสู่ระบบใหม่ในบัญชีของคุณ", "รหัสผ่านของคุณถูกเปลี่ยนแล้ว"}},
      {"ti", {"ናብ ሕሳብኩም ኣትዩ።", "ቃለ-ምስጢርኩም ተቐዪሩ።"}},
      {"tk", {"Hasabyňyza täze enjamdan girildi.", "Açar sözüňiz üýtgedildi."}},
      {"tr", {"Hesabınıza yeni bir cihazdan giriş yapıldı.", "Şifreniz değiştirildi."}},
      {"tt", {"Аккаунтыгызга керелде.", "Серсүзегез үзгәртелде."}},
      {"ug", {"ھېساباتىڭىزغا كىرىلدى.", "پارولىڭىز ئۆزگەرتىلدى."}},
      {"uk", {"У ваш обліковий запис виконано вхід з нового пристрою.", "Пароль змінено."}},
      {"ur", {"آپ کے اکاؤنٹ میں سائن ان کیا گیا ہے۔", "آپ کا پاس ورڈ تبدیل کر دیا گیا ہے۔"}},
      {"uz", {"Hisobingizga yangi qurilmadan kirildi.", "Parolingiz oʻzgartirildi."}},
      {"vi", {"Chúng tôi phát hiện đăng nhập mới vào tài khoản của bạn.", "Mật khẩu của bạn đã được thay đổi."}},
      {"xh", {"Kungenwe kwi-akhawunti yakho.", "Iphasiwedi yakho itshintshiwe."}},
      {"yo", {"Ẹnikan wọlé sí àkọọ́lẹ̀ rẹ.", "Ọ̀rọ̀ aṣínà rẹ ti yípadà."}},
      {"zh-Hans", {"您的账户已在新设备上登录。", "您的账户密码已修改。"}},
      {"zh-Hant", {"您的帳戶已在新裝置上登入。", "您的帳戶密碼已變更。"}},
      {"zu", {"Kungenwe ku-akhawunti yakho.", "Iphasiwedi yakho ishintshiwe."}},
  };
  return sentences;
}

TEST(LanguageTables, NameANewSignInAndAChangedPasswordInEveryLanguage) {
  std::size_t seen = 0;
  for (const LanguageWords* language : language_tables()) {
    const auto events = event_sentences().find(language->tag);
    if (events == event_sentences().end()) {
      ADD_FAILURE() << language->tag << ": no sentences";
      continue;
    }
    ++seen;
    EXPECT_TRUE(keyword_in(events->second.sign_in, language->notice_keywords)) << language->tag;
    EXPECT_TRUE(keyword_in(events->second.password, language->notice_keywords)) << language->tag;
  }
  EXPECT_EQ(seen, event_sentences().size());
}

// A label is a code keyword as mailers write it, with the diacritics its
// language has and without them, and in the languages added last.
TEST(LanguageTables, CallALabelACodeKeywordWithOrWithoutItsDiacritics) {
  for (const std::string_view label : {
           "Kôd za poništavanje lozinke: 320143", "Kod za resetiranje lozinke: 320143", "CODIGO DE VERIFICACION: 551204",
           "Code de verification : 551204", "Ma xac minh cua ban: 551204", "Overovaci kod: 551204",
           "Ellenorzo kod: 551204", "Codul de resetare a parolei: 551204", "Kód na obnovenie hesla: 551204",
           "Msimbo wa kuweka upya nenosiri: 551204", "Dogrulama kodu: 551204", "Ihr Bestaetigungscode: 551204",
           "Κωδικος επαληθευσης: 551204", "Kodiċi tad-dħul: 348757", "Kodici ta’ verifika: 348757",
           "Váttanarkotan: 348757", "Dyn ferifikaasjekoade: 348757", "Äre Bestätegungscode: 348757",
           "Verifikatiounscode: 348757"}) {
    EXPECT_TRUE(code_keyword(label)) << label;
  }
  // No word for a code is another language's ordinary word: the Faroese
  // "kota" is the Turkish quota and the Indonesian city, the Irish "chód"
  // without its accent the Czech "chod".
  EXPECT_TRUE(speaks_of_code("Kotan hjá tær er 348757"));
  EXPECT_FALSE(speaks_of_code("Kalan kota: 2048 MB"));
  EXPECT_FALSE(speaks_of_code("Chod 2048"));
}

MailMessage message_of(const CorpusMail& mail) {
  return {.subject = mail.subject, .from = mail.from, .body = mail.body};
}

bool is_notice_kind(const CorpusMail& mail) { return mail.kind == "notice_with_code" || mail.kind == "notice_no_code"; }

// What a plain code mail says (its greeting, sign-off, signature and footer
// set aside) holds no notice keyword of any language, and what a notice says
// holds one.
TEST(LanguageTables, FindANoticeKeywordInEveryCorpusNoticeAndInNoPlainCodeMail) {
  for (const CorpusMail& mail : corpus()) {
    if (!is_code_kind(mail) && !is_notice_kind(mail)) continue;
    const std::string content = mail_content(message_of(mail));
    const std::optional<std::string_view> keyword = keyword_in(content, words().notice_keywords);
    if (is_notice_kind(mail)) {
      EXPECT_TRUE(keyword) << mail.id;
    } else {
      EXPECT_FALSE(keyword) << mail.id << ": " << *keyword;
    }
  }
}

// The Turkish notices among them write their event with the dotless "ı"
// ("giriş yapıldı"), which the tables write as the text is folded.
TEST(HasSubstantiveNotice, FindsEveryCorpusNoticeAndNoPlainCodeMail) {
  for (const CorpusMail& mail : corpus()) {
    if (!is_code_kind(mail) && !is_notice_kind(mail)) continue;
    const std::string content = mail_content(message_of(mail));
    EXPECT_EQ(has_substantive_notice(content), is_notice_kind(mail)) << mail.id;
  }
}

// The first request phrase of any table in `text`, lower-cased as the
// rules read it.
std::optional<std::string_view> request_in(std::string_view text) {
  const std::string lowered = text::to_lower(text);
  for (const std::string_view phrase : words().request_phrases) {
    if (lowered.find(phrase) != std::string::npos) return phrase;
  }
  return std::nullopt;
}

// Why a code was sent ("you asked", "to sign in") is never what a notice
// says of what happened: not in the sentence that names the event of any
// notice of the corpus or of the held-out shapes, nor in the event sentences
// of any language.
TEST(LanguageTables, FindNoRequestPhraseWhereANoticeNamesItsEvent) {
  for (const std::string_view name : {"mail_corpus", "mail_shapes"}) {
    const std::vector<CorpusMail> mails = read_corpus(corpus_path(name));
    EXPECT_FALSE(mails.empty()) << name;
    for (const CorpusMail& mail : mails) {
      if (!is_notice_kind(mail)) continue;
      const std::optional<std::string_view> phrase = request_in(first_content_line(mail));
      EXPECT_FALSE(phrase) << mail.id << ": " << *phrase;
    }
  }
  for (const auto& [tag, events] : event_sentences()) {
    for (const std::string_view sentence : {events.sign_in, events.password}) {
      const std::optional<std::string_view> phrase = request_in(sentence);
      EXPECT_FALSE(phrase) << tag << ": " << *phrase;
    }
  }
}

// The sentence that leads to a reset mail's code: the one before the code's
// sentence on its line, or the line above.
std::string lead_sentence(const CorpusMail& mail) {
  const std::string line = line_holding(mail, mail.written);
  const std::size_t at = line.find(code_sentence(mail));
  if (at != std::string::npos && at > 0) return line.substr(0, at);
  const std::vector<std::string> lines = lines_of(mail);
  const auto found = std::find(lines.begin(), lines.end(), line);
  return found == lines.begin() || found == lines.end() ? std::string() : *(found - 1);
}

// In every language of the corpus, the reset mail says why it sends its code
// before the code ("Sie haben das Zurücksetzen … angefordert", "Вы запросили
// сброс пароля", "パスワード再設定のお申し込みを受け付けました").
TEST(LanguageTables, FindARequestPhraseInEveryCorpusResetMailsLead) {
  std::set<std::string> languages, reset;
  for (const CorpusMail& mail : read_corpus(corpus_path("mail_corpus"))) {
    languages.insert(mail.lang);
    if (mail.kind != "reset_code") continue;
    reset.insert(mail.lang);
    const std::string lead = lead_sentence(mail);
    EXPECT_TRUE(request_in(lead)) << mail.id << ": " << lead;
  }
  EXPECT_EQ(reset, languages);
}

// A number word names a number of another kind ("Tel.", "numero"), never a
// code: it is no word of a label for a code. Each table writes its number
// words as the text is folded (the Turkish "numaralı" as "numarali") and its
// request phrases in lower case, or they are never found.
TEST(LanguageTables, WriteNumberWordsThatNameNoCodeAsTheRulesReadThem) {
  std::set<std::string_view> code_words(words().code_words.begin(), words().code_words.end());
  for (const std::string_view keyword : words().code_keywords) {
    for (const std::string_view word : text::split_white_space(keyword)) code_words.insert(word);
  }
  for (const std::string_view word : words().number_words) EXPECT_FALSE(code_words.contains(word)) << word;
  for (const LanguageWords* language : language_tables()) {
    EXPECT_FALSE(language->number_words.empty()) << language->tag;
    EXPECT_FALSE(language->request_phrases.empty()) << language->tag;
    for (const std::string_view word : language->number_words) {
      EXPECT_EQ(text::fold_text(word).text, word) << language->tag;
    }
    for (const std::string_view phrase : language->request_phrases) {
      EXPECT_EQ(text::to_lower(phrase), phrase) << language->tag;
    }
  }
}

}  // namespace
}  // namespace tovu::domain::mail_policy
