// The code labels of each language mail arrives in: a sign-in mail that
// labels its code the way that language's mailers do brings the code
// panel with the code in ASCII, for as long as the mail says it is valid;
// a mail that names an order number after a code label leaves that number
// to be spoken; and a promotion code or barcode is no code.
#include "domain/mail_policy/keywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/fresh_code.h"
#include "domain/mail_policy/labelled_code.h"
#include "domain/mail_policy/reading.h"

namespace tovu::domain::mail_policy {
namespace {

// Sat, 14 Nov 2026 08:00:00 +0800, and a minute later.
constexpr std::int64_t kMailDate = 1'794'614'400'000;
// One minute in is early enough for the shortest validity in the tables, three minutes, so a
// missing panel points at the labels or the validity wording and not at a code that has run out.
constexpr std::int64_t kNow = kMailDate + 60'000;

// The subject is fixed to a word that neither names a code nor holds a digit. Whatever is found in
// these mails therefore comes from the body, which is the part each row varies.
MailMessage mail(std::string body) {
  return MailMessage{.uid = 7, .subject = "Account", .from = "Bank <no-reply@bank.example>",
                     .date = "Sat, 14 Nov 2026 08:00:00 +0800", .body = std::move(body)};
}

// A candidate that quotes `evidence` for `code`, as the model proposes it.
CodeCandidate candidate(const std::string& code, const std::string& evidence) {
  // The claims about expiry keep their defaults, so an expiry that comes back is derived from the
  // mail's date and its own wording, not from something the candidate asserted.
  CodeCandidate proposed;
  proposed.code = code;
  proposed.evidence = evidence;
  return proposed;
}

// One language, or one more wording of it, as two or three separate mails. The same language tag
// may appear in several rows, for instance "fa", "ku" and "lo", so a tag alone does not identify a
// row.
struct LanguageCase {
  std::string language;
  std::string code_mail;  // labels 482913, in the digits its mailers use
  // Kept in the mail's own digits, such as "٤٨٢٩١٣" in the Arabic row, because the test proposes
  // the code both in this form and in ASCII.
  std::string code;       // 482913 as the mail writes it
  std::string order_mail;  // a code label, then order number 12345678
  std::string order;       // 12345678 as the mail writes it
  // Minutes from the mail date to the expected expiry, capped at five. A mail that states five
  // minutes, or states nothing, keeps the default. A row that goes on to give a promotion mail
  // must write the 5 out, since the values of a row are matched to the fields by position; the
  // Somali and Zulu rows do so.
  int valid_minutes = 5;   // how long the code mail says its code stays valid, where less than five minutes
  // Left empty, it switches off the last group of checks for the row. Where a barcode is present
  // it stands in the same mail as the promotion code, so one mail tests both.
  std::string not_code_mail = {};  // a promotion code (SAVE4829) or barcode, as the language writes it
  std::string not_code = {};       // the promotion code as the mail writes it
};

// Each row is checked in up to three stages. The code mail must yield a panel with the right
// expiry and exactly one code. The order mail must be recognised as talking about a code while its
// number is still treated as an order number. The promotion mail, where given, must not even be
// recognised as talking about a code. The stages use separate mails, so a label in one cannot
// influence another.
TEST(CodeLabels, OfEachLanguageBringThePanelAndLeaveOrderNumbersSpoken) {
  // The digits may be written in any script, but the values are fixed: the checks below compare
  // against the literals 482913 and 12345678, so a new row must use these two numbers. Scripts may
  // differ inside a row, as in the Thai one, which writes the code in Thai digits and the order
  // number in ASCII. The order mail needs a code label ahead of the number, or it would not show
  // that the order words win over the label.
  const LanguageCase cases[] = {
      {"zh", "您的验证码是482913，5分钟内有效。", "482913", "验证码已发送。订单号：12345678", "12345678"},
      {"en", "Your verification code is 482913.", "482913", "Verification code sent. Order number: 12345678",
       "12345678"},
      {"de", "Ihr Bestätigungscode lautet 482913.", "482913", "Bestätigungscode gesendet. Bestellnummer: 12345678",
       "12345678"},
      {"fr", "Votre code de vérification est 482913.", "482913",
       "Code de vérification envoyé. Numéro de commande : 12345678", "12345678"},
      {"es", "Tu código de verificación es 482913.", "482913",
       "Código de verificación enviado. Número de pedido: 12345678", "12345678"},
      {"it", "Il tuo codice di verifica è 482913.", "482913", "Codice di verifica inviato. Numero d'ordine: 12345678",
       "12345678"},
      {"pt", "Seu código de verificação é 482913.", "482913",
       "Código de verificação enviado. Número do pedido: 12345678", "12345678"},
      {"nl", "Je verificatiecode is 482913.", "482913", "Verificatiecode verzonden. Bestelnummer: 12345678",
       "12345678"},
      {"da", "Din bekræftelseskode er 482913.", "482913", "Bekræftelseskode sendt. Ordrenummer: 12345678",
       "12345678"},
      {"no", "Din bekreftelseskode er 482913.", "482913", "Bekreftelseskode sendt. Sporingsnummer: 12345678",
       "12345678"},
      {"sv", "Din verifieringskod är 482913.", "482913", "Verifieringskod skickad. Beställningsnummer: 12345678",
       "12345678"},
      {"pl", "Twój kod weryfikacyjny to 482913.", "482913", "Kod weryfikacyjny wysłany. Numer zamówienia: 12345678",
       "12345678"},
      {"ru", "Ваш код подтверждения: 482913", "482913", "Код подтверждения отправлен. Номер заказа: 12345678",
       "12345678"},
      {"ja", "認証コード：482913", "482913", "認証コードを送信しました。注文番号：12345678", "12345678"},
      {"ko", "인증번호는 482913입니다.", "482913", "인증번호가 발송되었습니다. 주문번호: 12345678", "12345678"},
      {"tr", "Doğrulama kodunuz: 482913", "482913", "Doğrulama kodu gönderildi. Sipariş numarası: 12345678",
       "12345678"},
      {"cs", "Váš ověřovací kód je 482913.", "482913", "Ověřovací kód odeslán. Číslo objednávky: 12345678",
       "12345678"},
      {"sk", "Váš overovací kód je 482913.", "482913", "Overovací kód bol odoslaný. Číslo objednávky: 12345678",
       "12345678"},
      {"hu", "Az ellenőrző kódod: 482913", "482913", "Ellenőrző kód elküldve. Rendelésszám: 12345678", "12345678"},
      {"fi", "Vahvistuskoodisi on 482913.", "482913", "Vahvistuskoodi lähetetty. Tilausnumero: 12345678",
       "12345678"},
      {"ro", "Codul de verificare este 482913.", "482913",
       "Codul de verificare a fost trimis. Numărul comenzii: 12345678", "12345678"},
      {"el", "Ο κωδικός επαλήθευσης είναι 482913.", "482913",
       "Ο κωδικός επαλήθευσης στάλθηκε. Αριθμός παραγγελίας: 12345678", "12345678"},
      {"uk", "Ваш код підтвердження: 482913", "482913", "Код підтвердження надіслано. Номер замовлення: 12345678",
       "12345678"},
      {"id", "Kode verifikasi Anda adalah 482913.", "482913",
       "Kode verifikasi telah dikirim. Nomor pesanan: 12345678", "12345678"},
      {"ms", "Kod pengesahan anda: 482913", "482913", "Kod pengesahan telah dihantar. Nombor pesanan: 12345678",
       "12345678"},
      {"vi", "Mã xác minh của bạn là 482913.", "482913", "Đã gửi mã xác minh. Mã đơn hàng: 12345678", "12345678"},
      {"ar", "رمز التحقق الخاص بك هو ٤٨٢٩١٣", "٤٨٢٩١٣", "تم إرسال رمز التحقق. رقم الطلب: ١٢٣٤٥٦٧٨", "١٢٣٤٥٦٧٨"},
      {"he", "קוד האימות שלך: 482913", "482913", "קוד אימות נשלח. מספר הזמנה: 12345678", "12345678"},
      {"hi", "आपका सत्यापन कोड 482913 है।", "482913", "सत्यापन कोड भेजा गया। ऑर्डर नंबर: 12345678", "12345678"},
      {"th", "รหัสยืนยันของคุณคือ ๔๘๒๙๑๓", "๔๘๒๙๑๓", "ส่งรหัสยืนยันแล้ว หมายเลขคำสั่งซื้อ: 12345678", "12345678"},
      {"fa", "کد تأیید شما: ۴۸۲۹۱۳. این کد تا ۳ دقیقه معتبر است.", "۴۸۲۹۱۳", "کد تأیید ارسال شد. شماره سفارش: ۱۲۳۴۵۶۷۸",
       "۱۲۳۴۵۶۷۸", 3},
      {"fa", "رمز یک\u200cبار مصرف شما: 482913", "482913", "کد تایید ارسال شد. کد پیگیری: 12345678", "12345678"},
      {"ur", "آپ کا تصدیقی کوڈ 482913 ہے۔ یہ 3 منٹ کے لیے درست ہے۔", "482913",
       "تصدیقی کوڈ بھیج دیا گیا۔ آرڈر نمبر: 12345678", "12345678", 3},
      {"bn", "আপনার যাচাইকরণ কোড হল ৪৮২৯১৩। কোডটি ৩ মিনিটের জন্য বৈধ।", "৪৮২৯১৩",
       "যাচাইকরণ কোড পাঠানো হয়েছে। অর্ডার নম্বর: ১২৩৪৫৬৭৮", "১২৩৪৫৬৭৮", 3},
      // ਸ਼ written as one character, as older keyboards do.
      {"pa", "ਤੁਹਾਡਾ ਪੁ\u0a36ਟੀਕਰਨ ਕੋਡ 482913 ਹੈ। ਇਹ 3 ਮਿੰਟ ਲਈ ਵੈਧ ਹੈ।", "482913",
       "ਪੁਸ਼ਟੀਕਰਨ ਕੋਡ ਭੇਜਿਆ ਗਿਆ। ਆਰਡਰ ਨੰਬਰ: 12345678", "12345678", 3},
      {"mr", "तुमचा पडताळणी कोड ४८२९१३ आहे. तो ३ मिनिटांसाठी वैध आहे.", "४८२९१३",
       "पडताळणी कोड पाठवला. ऑर्डर क्रमांक: १२३४५६७८", "१२३४५६७८", 3},
      {"ne", "तपाईंको प्रमाणीकरण कोड ४८२९१३ हो। यो ३ मिनेटसम्म मान्य छ।", "४८२९१३",
       "प्रमाणीकरण कोड पठाइयो। अर्डर नम्बर: १२३४५६७८", "१२३४५६७८", 3},
      {"te", "మీ ధృవీకరణ కోడ్ 482913. ఇది 3 నిమిషాల పాటు చెల్లుబాటు అవుతుంది.", "482913",
       "ధృవీకరణ కోడ్ పంపబడింది. ఆర్డర్ నంబర్: 12345678", "12345678", 3},
      {"ta", "உங்கள் சரிபார்ப்புக் குறியீடு 482913. இது 3 நிமிடங்களுக்கு செல்லுபடியாகும்.", "482913",
       "சரிபார்ப்புக் குறியீடு அனுப்பப்பட்டது. ஆர்டர் எண்: 12345678", "12345678", 3},
      {"gu", "તમારો ચકાસણી કોડ 482913 છે. તે 3 મિનિટ માટે માન્ય છે.", "482913",
       "ચકાસણી કોડ મોકલ્યો. ઓર્ડર નંબર: 12345678", "12345678", 3},
      {"kn", "ನಿಮ್ಮ ಪರಿಶೀಲನೆ ಕೋಡ್ 482913. ಇದು 3 ನಿಮಿಷಗಳವರೆಗೆ ಮಾನ್ಯವಾಗಿರುತ್ತದೆ.", "482913",
       "ಪರಿಶೀಲನೆ ಕೋಡ್ ಕಳುಹಿಸಲಾಗಿದೆ. ಆರ್ಡರ್ ಸಂಖ್ಯೆ: 12345678", "12345678", 3},
      {"ml", "നിങ്ങളുടെ സ്ഥിരീകരണ കോഡ് 482913 ആണ്. ഇത് 3 മിനിറ്റ് സാധുവാണ്.", "482913",
       "സ്ഥിരീകരണ കോഡ് അയച്ചു. ഓർഡർ നമ്പർ: 12345678", "12345678", 3},
      {"si", "ඔබගේ සත්\u200dයාපන කේතය 482913 වේ.", "482913", "සත්\u200dයාපන කේතය යවන ලදී. ඇණවුම් අංකය: 12345678",
       "12345678"},
      {"sw", "Msimbo wako wa uthibitishaji ni 482913.", "482913",
       "Msimbo wa uthibitishaji umetumwa. Nambari ya agizo: 12345678", "12345678"},
      {"ha", "Lambar tabbatarwa ta ku ita ce 482913.", "482913", "An aika lambar tabbatarwa. Lambar oda: 12345678",
       "12345678"},
      {"yo", "Koodu ijẹrisi rẹ ni 482913.", "482913", "A ti fi koodu ijẹrisi ranṣẹ. Nọmba aṣẹ: 12345678",
       "12345678"},
      {"am", "የማረጋገጫ ኮድዎ 482913 ነው። ለ3 ደቂቃ ያገለግላል።", "482913", "የማረጋገጫ ኮድ ተልኳል። የትዕዛዝ ቁጥር: 12345678", "12345678",
       3},
      {"fil", "Ang iyong code sa pag-verify ay 482913. May bisa ito sa loob ng 3 minuto.", "482913",
       "Naipadala na ang code sa pag-verify. Numero ng order: 12345678", "12345678", 3},
      {"my", "သင်၏ အတည်ပြုကုဒ်မှာ ၄၈၂၉၁၃ ဖြစ်သည်။ ၃ မိနစ်အတွင်း သက်တမ်းရှိသည်။", "၄၈၂၉၁၃",
       "အတည်ပြုကုဒ် ပို့ပြီးပါပြီ။ မှာယူမှုနံပါတ်: ၁၂၃၄၅၆၇၈", "၁၂၃၄၅၆၇၈", 3},
      {"km", "លេខកូដផ្ទៀងផ្ទាត់របស់អ្នកគឺ ៤៨២៩១៣ ។ មានសុពលភាព ៣ នាទី។", "៤៨២៩១៣",
       "បានផ្ញើលេខកូដផ្ទៀងផ្ទាត់។ លេខបញ្ជាទិញ៖ ១២៣៤៥៦៧៨", "១២៣៤៥៦៧៨", 3},
      {"lo", "ລະຫັດຢືນຢັນຂອງທ່ານຄື ໔໘໒໙໑໓. ໃຊ້ໄດ້ພາຍໃນ ໓ ນາທີ.", "໔໘໒໙໑໓",
       "ສົ່ງລະຫັດຢືນຢັນແລ້ວ. ເລກທີຄຳສັ່ງຊື້: ໑໒໓໔໕໖໗໘", "໑໒໓໔໕໖໗໘", 3},
      {"sr-Cyrl", "Ваш код за потврду је 482913. Важи 3 минута.", "482913",
       "Код за потврду је послат. Број поруџбине: 12345678", "12345678", 3},
      {"sr-Latn", "Vaš kod za potvrdu je 482913. Važi 3 minuta.", "482913",
       "Kod za potvrdu je poslat. Broj porudžbine: 12345678", "12345678", 3},
      {"hr", "Vaš kontrolni kod je 482913. Vrijedi 3 minute.", "482913",
       "Kontrolni kod je poslan. Broj narudžbe: 12345678", "12345678", 3},
      {"bg", "Кодът за потвърждение е 482913. Валиден е 3 минути.", "482913",
       "Вашият код за потвърждение е изпратен. Номер на поръчка: 12345678", "12345678", 3},
      {"sl", "Vaša potrditvena koda je 482913. Velja 3 minute.", "482913",
       "Potrditvena koda je bila poslana. Številka naročila: 12345678", "12345678", 3},
      {"lt", "Jūsų patvirtinimo kodas: 482913. Jis galioja 3 minutes.", "482913",
       "Patvirtinimo kodas išsiųstas. Užsakymo numeris: 12345678", "12345678", 3},
      {"lv", "Jūsu verifikācijas kods ir 482913. Tas ir derīgs 3 minūtes.", "482913",
       "Verifikācijas kods nosūtīts. Pasūtījuma numurs: 12345678", "12345678", 3},
      {"et", "Teie kinnituskood on 482913. See kehtib 3 minutit.", "482913",
       "Kinnituskood saadeti. Tellimuse number: 12345678", "12345678", 3},
      {"ka", "თქვენი დადასტურების კოდია 482913. ის მოქმედებს 3 წუთის განმავლობაში.", "482913",
       "დადასტურების კოდი გამოგზავნილია. შეკვეთის ნომერი: 12345678", "12345678", 3},
      {"hy", "Ձեր հաստատման կոդն է 482913։ Այն վավեր է 3 րոպե։", "482913",
       "Հաստատման կոդն ուղարկված է։ Պատվերի համարը՝ 12345678", "12345678", 3},
      {"az", "Təsdiq kodunuz: 482913. Kod 3 dəqiqə ərzində etibarlıdır.", "482913",
       "Təsdiq kodu göndərildi. Sifariş nömrəsi: 12345678", "12345678", 3},
      {"kk", "Сіздің растау кодыңыз: 482913. Ол 3 минут ішінде жарамды.", "482913",
       "Растау коды жіберілді. Тапсырыс нөмірі: 12345678", "12345678", 3},
      {"uz", "Sizning tasdiqlash kodingiz: 482913. U 3 daqiqa davomida amal qiladi.", "482913",
       "Tasdiqlash kodi yuborildi. Buyurtma raqami: 12345678", "12345678", 3},
      {"ca", "El teu codi de verificació és 482913. És vàlid durant 3 minuts.", "482913",
       "S'ha enviat el codi de verificació. Número de comanda: 12345678", "12345678", 3},
      // Rows from here on also hold a promotion code (or a barcode) written the language's way, which must
      // be neither a label nor a code.
      {"zh-Hant", "您的一次性密碼為482913，3分鐘內有效。", "482913", "驗證碼已發送。訂單編號：12345678", "12345678", 3,
       "輸入優惠碼 SAVE4829 即享八折。", "SAVE4829"},
      {"hr", "Vaš kôd za potvrdu je 482913. Vrijedi 3 minute.", "482913",
       "Kôd za potvrdu je poslan. Broj narudžbe: 12345678", "12345678", 3,
       "Iskoristite kôd za popust SAVE4829 do nedjelje. Barkod: 3850012345", "SAVE4829"},
      {"sr-Latn", "Vaš kod za proveru je 482913. Važi 3 minuta.", "482913",
       "Kod za proveru je poslat. Broj porudzbine: 12345678", "12345678", 3,
       "Iskoristite promo kod SAVE4829 za popust od 20%.", "SAVE4829"},
      {"sr-Cyrl", "Ваш код за проверу је 482913. Важи 3 минута.", "482913",
       "Код за проверу је послат. Број поруџбине: 12345678", "12345678", 3,
       "Искористите промо код SAVE4829 за попуст од 20%.", "SAVE4829"},
      {"bs", "Vaša jednokratna šifra je 482913. Vrijedi 3 minute.", "482913",
       "Verifikacijski kod je poslan. Broj narudžbe: 12345678", "12345678", 3,
       "Šifra za popust SAVE4829 vrijedi do petka.", "SAVE4829"},
      {"mk", "Вашиот код за верификација е 482913. Важи 3 минути.", "482913",
       "Кодот за потврда е испратен. Број на нарачка: 12345678", "12345678", 3,
       "Искористете го промо кодот SAVE4829 за попуст.", "SAVE4829"},
      {"be", "Ваш код пацверджання: 482913. Ён дзейнічае 3 хвіліны.", "482913",
       "Код пацверджання адпраўлены. Нумар заказу: 12345678", "12345678", 3,
       "Прамакод SAVE4829 дае зніжку 20%.", "SAVE4829"},
      {"or", "ଆପଣଙ୍କ ଯାଞ୍ଚ କୋଡ୍ ହେଉଛି ୪୮୨୯୧୩। ଏହା ୩ ମିନିଟ ପାଇଁ ବୈଧ।", "୪୮୨୯୧୩",
       "ଯାଞ୍ଚ କୋଡ୍ ପଠାଯାଇଛି। ଅର୍ଡର ନମ୍ବର: ୧୨୩୪୫୬୭୮", "୧୨୩୪୫୬୭୮", 3, "ରିହାତି କୋଡ୍ SAVE4829 ବ୍ୟବହାର କରନ୍ତୁ।", "SAVE4829"},
      {"as", "আপোনাৰ সত্যাপন ক'ড হৈছে ৪৮২৯১৩। ই ৩ মিনিটৰ বাবে বৈধ।", "৪৮২৯১৩",
       "সত্যাপন ক’ড পঠিওৱা হৈছে। অৰ্ডাৰ নম্বৰ: ১২৩৪৫৬৭৮", "১২৩৪৫৬৭৮", 3, "ৰেহাই ক'ড SAVE4829 ব্যৱহাৰ কৰক।", "SAVE4829"},
      {"sd", "توهان جو تصديقي ڪوڊ 482913 آهي. هي ڪوڊ 3 منٽن لاءِ ڪارآمد آهي.", "482913",
       "تصديقي ڪوڊ موڪليو ويو. آرڊر نمبر: 12345678", "12345678", 3, "رعايتي ڪوڊ SAVE4829 استعمال ڪريو.", "SAVE4829"},
      {"ps", "ستاسو د تایید کوډ ۴۸۲۹۱۳ دی. دا کوډ د ۳ دقیقو لپاره اعتبار لري.", "۴۸۲۹۱۳",
       "د تایید کوډ واستول شو. د آرډر شمېره: ۱۲۳۴۵۶۷۸", "۱۲۳۴۵۶۷۸", 3, "د تخفیف کوډ SAVE4829 وکاروئ.", "SAVE4829"},
      {"ku", "Koda te ya piştrastkirinê 482913 e. Ew 3 deqîqeyan derbasdar e.", "482913",
       "Koda piştrastkirinê hate şandin. Hejmara siparîşê: 12345678", "12345678", 3,
       "Koda daxistinê SAVE4829 bi kar bîne.", "SAVE4829"},
      {"ku", "Koda pistrastkirine: 482913", "482913", "Koda pistrastkirine hate sandin. Hejmara siparise: 12345678",
       "12345678"},
      {"ckb", "کۆدی پشتڕاستکردنەوەی تۆ: ٤٨٢٩١٣. بۆ ماوەی ٣ خولەک کارایە.", "٤٨٢٩١٣",
       "کۆدی پشتڕاستکردنەوە نێردرا. ژمارەی داواکاری: ١٢٣٤٥٦٧٨", "١٢٣٤٥٦٧٨", 3, "کۆدی داشکاندنی SAVE4829 بەکاربهێنە.",
       "SAVE4829"},
      {"so", "Koodhka xaqiijinta waa 482913.", "482913", "Koodhka xaqiijinta waa la diray. Lambarka dalabka: 12345678",
       "12345678", 5, "Isticmaal koodhka dhimista SAVE4829 si aad u hesho 20%.", "SAVE4829"},
      {"om", "Koodiin mirkaneessaa keessan 482913 dha.", "482913",
       "Koodiin mirkaneessaa ergameera. Lakkoofsa ajajaa: 12345678", "12345678", 5,
       "Koodii hir'isaa SAVE4829 fayyadamaa.", "SAVE4829"},
      {"ti", "ናይ ምርግጋጽ ኮድኩም 482913 እዩ። ን3 ደቓይቕ ይሰርሕ።", "482913", "ናይ ምርግጋጽ ኮድ ተላኢኹ። ቁጽሪ ትእዛዝ: 12345678",
       "12345678", 3, "ናይ ቅናሽ ኮድ SAVE4829 ተጠቐሙ።", "SAVE4829"},
      {"zu", "Ikhodi yakho yokuqinisekisa ngu-482913.", "482913",
       "Ikhodi yokuqinisekisa ithunyelwe. Inombolo ye-oda: 12345678", "12345678", 5,
       "Sebenzisa ikhodi yesaphulelo SAVE4829 ukuze uthole u-20%.", "SAVE4829"},
      {"xh", "Ikhowudi yakho yokuqinisekisa ngu-482913.", "482913",
       "Ikhowudi yokuqinisekisa ithunyelwe. Inombolo yeodolo: 12345678", "12345678", 5,
       "Sebenzisa ikhowudi yesaphulelo SAVE4829 xa uthenga.", "SAVE4829"},
      {"af", "Jou verifikasiekode is 482913. Dit is geldig vir 3 minute.", "482913",
       "Verifikasiekode gestuur. Bestelnommer: 12345678", "12345678", 3,
       "Gebruik die afslagkode SAVE4829 by die betaalpunt. Strepieskode: 6009876543", "SAVE4829"},
      {"ig", "Koodu nkwenye gị bụ 482913.", "482913", "Ezitela koodu nkwenye. Nọmba ịtụ: 12345678", "12345678", 5,
       "Jiri koodu mbelata ego SAVE4829 zụta ihe.", "SAVE4829"},
      {"sn", "Kodhi yako yekusimbisa ndeye 482913.", "482913", "Kodhi yekusimbisa yatumirwa. Nhamba yeodha: 12345678",
       "12345678", 5, "Shandisa kodhi yedhisikaundi SAVE4829 paunotenga.", "SAVE4829"},
      {"rw", "Kode yawe yo kwemeza ni 482913.", "482913", "Kode yo kwemeza yoherejwe. Nomero ya komande: 12345678",
       "12345678", 5, "Koresha kode ya poromosiyo SAVE4829 ugabanyirizwe 20%.", "SAVE4829"},
      {"mg", "Ny kaody fanamarinana anao dia 482913. Manan-kery mandritra ny 3 minitra izy io.", "482913",
       "Nalefa ny kaody fanamarinana. Laharan'ny baiko: 12345678", "12345678", 3,
       "Ampiasao ny kaody fihenam-bidy SAVE4829 rehefa mividy.", "SAVE4829"},
      {"jv", "Kode verifikasi sampeyan yaiku 482913. Kode iki laku 3 menit.", "482913",
       "Kode verifikasi wis dikirim. Nomer pesenan: 12345678", "12345678", 3,
       "Gunakake kode promo SAVE4829 kanggo diskon 20%.", "SAVE4829"},
      {"su", "Kode asup anjeun nyaéta 482913. Lumaku salila 3 menit.", "482913",
       "Kode verifikasi parantos dikirim. Nomer pesenan: 12345678", "12345678", 3,
       "Anggo kode promo SAVE4829 kanggo diskon.", "SAVE4829"},
      {"ceb", "Ang imong code sa pagpamatuod kay 482913.", "482913",
       "Napadala na ang code sa pagpamatuod. Numero sa order: 12345678", "12345678", 5,
       "Gamita ang kupon SAVE4829 para sa 20% nga diskwento.", "SAVE4829"},
      {"sq", "Kodi juaj i verifikimit është 482913. Është i vlefshëm për 3 minuta.", "482913",
       "Kodi i verifikimit u dërgua. Numri i porosisë: 12345678", "12345678", 3,
       "Përdorni kodin promocional SAVE4829 për 20% zbritje. Barkodi: 5312345678", "SAVE4829"},
      {"is", "Staðfestingarkóðinn þinn er 482913. Hann gildir í 3 mínútur.", "482913",
       "Staðfestingarkóði sendur. Pöntunarnúmer: 12345678", "12345678", 3,
       "Notaðu afsláttarkóðann SAVE4829 í vefversluninni.", "SAVE4829"},
      {"ga", "Is é do chód fíoraithe ná 482913. Tá sé bailí ar feadh 3 nóiméad.", "482913",
       "Seoladh an cód fíoraithe. Uimhir ordaithe: 12345678", "12345678", 3,
       "Bain úsáid as an gcód lascaine SAVE4829 chun 20% a shábháil.", "SAVE4829"},
      {"cy", "Eich cod dilysu yw 482913. Mae'n ddilys am 3 munud.", "482913",
       "Anfonwyd y cod dilysu. Rhif archeb: 12345678", "12345678", 3,
       "Defnyddiwch y cod disgownt SAVE4829 wrth y til.", "SAVE4829"},
      {"eu", "Zure egiaztapen-kodea 482913 da. 3 minutuz balio du.", "482913",
       "Egiaztapen-kodea bidali da. Eskaera-zenbakia: 12345678", "12345678", 3,
       "Erabili SAVE4829 deskontu-kodea erosketan.", "SAVE4829"},
      {"gl", "O teu código de verificación é 482913. É válido durante 3 minutos.", "482913",
       "Enviouse o código de verificación. Número de encarga: 12345678", "12345678", 3,
       "Usa o código promocional SAVE4829 na túa compra.", "SAVE4829"},
      {"mn", "Таны баталгаажуулах код: 482913. 3 минутын турш хүчинтэй.", "482913",
       "Баталгаажуулах код илгээгдлээ. Захиалгын дугаар: 12345678", "12345678", 3,
       "SAVE4829 хөнгөлөлтийн кодыг ашиглаарай.", "SAVE4829"},
      {"ky", "Сиздин ырастоо кодуңуз: 482913. Ал 3 мүнөт ичинде жарактуу.", "482913",
       "Ырастоо коду жөнөтүлдү. Буйрутма номери: 12345678", "12345678", 3, "SAVE4829 арзандатуу кодун колдонуңуз.",
       "SAVE4829"},
      {"tg", "Рамзи тасдиқи шумо: 482913. Он 3 дақиқа эътибор дорад.", "482913",
       "Рамзи тасдиқ фиристода шуд. Рақами фармоиш: 12345678", "12345678", 3,
       "Рамзи тахфифи SAVE4829-ро истифода баред.", "SAVE4829"},
      {"tk", "Siziň tassyklama koduňyz: 482913. Ol 3 minutlap hereket edýär.", "482913",
       "Tassyklama kody iberildi. Sargyt belgisi: 12345678", "12345678", 3,
       "Arzanladyş kody SAVE4829 bilen 20% tygşytlaň.", "SAVE4829"},
      {"ug", "دەلىللەش كودىڭىز: 482913. 3 مىنۇت ئىچىدە ئىناۋەتلىك.", "482913",
       "دەلىللەش كودى ئەۋەتىلدى. زاكاز نومۇرى: 12345678", "12345678", 3, "ئېتىبار كودى SAVE4829 نى ئىشلىتىڭ.",
       "SAVE4829"},
      {"tt", "Сезнең раслау кодыгыз: 482913. Ул 3 минут дәвамында гамәлдә.", "482913",
       "Раслау коды җибәрелде. Заказ номеры: 12345678", "12345678", 3, "SAVE4829 ташлама кодын кулланыгыз.",
       "SAVE4829"},
      {"ne", "तपाईंको एक पटकको पासवर्ड ४८२९१३ हो। यो ३ मिनेटसम्म मान्य हुन्छ।", "४८२९१३",
       "ओटिपी पठाइयो। अर्डर नं. १२३४५६७८", "१२३४५६७८", 3, "छुट कोड SAVE4829 प्रयोग गर्नुहोस्।", "SAVE4829"},
      {"lo", "ລະຫັດຢັ້ງຢືນຂອງທ່ານແມ່ນ ໔໘໒໙໑໓. ໃຊ້ໄດ້ພາຍໃນ ໓ ນາທີ.", "໔໘໒໙໑໓",
       "ສົ່ງລະຫັດຢັ້ງຢືນແລ້ວ. ເລກທີໃບແຈ້ງໜີ້: ໑໒໓໔໕໖໗໘", "໑໒໓໔໕໖໗໘", 3, "ໃຊ້ລະຫັດສ່ວນຫຼຸດ SAVE4829 ເພື່ອຮັບສ່ວນຫຼຸດ.",
       "SAVE4829"},
      {"ht", "Kòd verifikasyon ou se 482913. Li valab pou 3 minit.", "482913",
       "Nou voye kòd verifikasyon an. Nimewo kòmand: 12345678", "12345678", 3,
       "Sèvi ak kòd rabè SAVE4829 pou 20% rabè.", "SAVE4829"},
  };
  for (const LanguageCase& c : cases) {
    // The mail text goes into the trace because language tags repeat. The traces opened further
    // down add to this one until the iteration ends, so a failure in the promotion checks also
    // prints the code mail and the order mail of its row.
    SCOPED_TRACE(c.language + ": " + c.code_mail);
    // The panel's code, in ASCII, whichever digits the model quotes.
    const MailMessage code_mail = mail(c.code_mail);
    // For a row in ASCII digits both passes are the same. For the others they differ: the Arabic
    // row first proposes "٤٨٢٩١٣" and then "482913" against the same mail, and both must lead to
    // the ASCII code.
    for (const std::string& proposed : {c.code, std::string("482913")}) {
      // The quote is the whole body, so it is certain to occur in the mail. In the second pass
      // over a row with native digits, the proposed code and the quote are in different scripts
      // and match only if digits are compared by value.
      const std::optional<FreshCode> fresh = fresh_code(code_mail, candidate(proposed, c.code_mail), kNow);
      EXPECT_EQ(fresh ? fresh->code : "(no panel)", "482913") << "proposed as " << proposed;
      if (fresh) {
        // Counted from the mail date, not from kNow: three minutes give kMailDate + 180'000, which
        // is two minutes after kNow. A row with 3 fails if its validity wording is not understood,
        // because the five-minute default would give kMailDate + 300'000.
        EXPECT_EQ(fresh->expires_at, kMailDate + c.valid_minutes * 60'000) << "proposed as " << proposed;
      }
    }
    // Comparing the whole list also shows that the number of minutes in the same mail, such as the
    // 3 in "3 minutes", is not picked up as a second code, and that the code is reported once and
    // in ASCII.
    EXPECT_EQ(mail_codes(code_mail), std::vector<std::string>{"482913"});
    // Mind the direction of this result: no value goes with a sentence that speaks a labelled
    // code, and a value goes with a number that may be spoken, as the order check below expects.
    // Taking `has_value()` to mean "was rejected" would turn the expectations around. The sentence
    // is in English and ASCII whatever the mail's language, so the match cannot rest on shared
    // wording or script.
    EXPECT_FALSE(reject_spoken_codes(code_mail, "The mail says 482913.").has_value());

    SCOPED_TRACE(c.order_mail);
    const MailMessage order_mail = mail(c.order_mail);
    // True because the mail carries a code label, even though no code follows it. Together with
    // the empty list on the next check this keeps the two questions apart: whether a mail talks
    // about a code, and whether it contains one.
    EXPECT_TRUE(potential_code(order_mail));
    EXPECT_EQ(mail_codes(order_mail), std::vector<std::string>{});
    // The number and the quote are both really in the mail, and a code label stands before them.
    // Being present is therefore not enough for grounding; the number must also be what the label
    // refers to.
    EXPECT_FALSE(is_grounded(order_mail, candidate(c.order, c.order_mail)));
    // The number is spoken in the mail's own digits here, for example "١٢٣٤٥٦٧٨", unlike the ASCII
    // sentence used for the code above.
    EXPECT_TRUE(reject_spoken_codes(order_mail, "Order " + c.order + " is on its way.").has_value());
    // The number is the order's for the words before it, not merely unlabelled.
    const CodeText order_text = prepare_code_text(c.order_mail);
    // Token values are compared in ASCII, so the search also finds numbers the mail writes in
    // other digits. A number that was split into several tokens would not be found.
    const auto number = std::find_if(order_text.tokens.begin(), order_text.tokens.end(),
                                     [](const CodeToken& token) { return token.value == "12345678"; });
    // This one has to stop the test, because the iterator is dereferenced next. It also means that
    // the rows after a failing one are not run, whereas the other checks in the loop let them
    // continue.
    ASSERT_NE(number, order_text.tokens.end());
    // The offset and length describe a position in `order_text`, so they must be passed together
    // with the same prepared text they were taken from.
    EXPECT_TRUE(is_order_number(order_text, number->offset, number->length));

    // Rows from the earlier part of the table have no promotion mail. Their absence is skipped on
    // purpose, so an empty field in a new row drops these checks without a failure.
    if (c.not_code_mail.empty()) continue;
    SCOPED_TRACE(c.not_code_mail);
    // No label is found inside the promotion's or the barcode's words, and neither is taken for a code.
    const MailMessage not_code_mail = mail(c.not_code_mail);
    // The reverse of the order mail: here even the word for a code must not count as a label,
    // because it belongs to a discount or barcode term. The Croatian row shows how close the two
    // are: "kôd za potvrdu" labels a code, "kôd za popust" does not.
    EXPECT_FALSE(potential_code(not_code_mail));
    EXPECT_EQ(mail_codes(not_code_mail), std::vector<std::string>{});
    // Quoting the entire mail gives the candidate the best evidence it could have, so the refusal
    // rests on what kind of code the words name.
    EXPECT_FALSE(is_grounded(not_code_mail, candidate(c.not_code, c.not_code_mail)));
  }
}

// A sign-in mail as it arrives: a greeting, the line with the code, advice,
// a signature and a footer.
MailMessage sign_in_mail(const std::string& greeting, const std::string& code_line, const std::string& advice,
                         const std::string& signature) {
  // The code line follows a blank line and has the advice directly beneath it, so words on
  // neighbouring lines are within reach of a rule that looks too far. The footer adds a digit of
  // its own in the street address, and the advice may add a number of minutes; the tests compare
  // the full list of codes, so neither may appear in it.
  return mail(greeting + "\n\n" + code_line + "\n" + advice + "\n\n" + signature +
              "\n--\nExample Ltd, 1 Main Street. Privacy: example.com/privacy");
}

// Holds a finished message and not just a body, because most rows wrap their line in a full
// sign-in mail while one passes a bare body to put the label on the very first line.
struct PlainCase {
  std::string language;
  MailMessage message;
  // Has to occur literally in the message. It may be shorter than the line in the mail: "il codice
  // 551295" is quoted from "Inserisci il codice 551295 nell'app.", without the verb before it.
  std::string line;  // what the model quotes
  // The code is compared in this form with what comes back, so the row that writes "551 278" in
  // its mail has "551278" here, without the space.
  std::string code;  // the code, or the number that is none, as the mail writes it
  // Decides the three expectations of a row at once: a panel or none, one code or an empty list,
  // and whether the number may be spoken.
  bool labelled;
};

// The plain forms mailers write, "the code is", "your code:" and the bare
// word for a code with a colon, label the code right after them; where the
// word names another kind of code, or joins a longer word, or a word
// stands before the bare word, nothing is labelled.
TEST(PlainCodeLabels, LabelTheCodeRightAfterThemAndNothingElse) {
  // The advice speaks of the code only as "it" and does not use the Italian word for a code. A
  // label found in these mails therefore comes from the line the row supplies, which matters for
  // the rows that expect none.
  const auto it = [](const std::string& line) {
    return sign_in_mail("Ciao Marco,", line, "Non condividerlo con nessuno. Scade tra 5 minuti.", "Il team di Example");
  };
  // Unlike the Italian advice, this one repeats the word for a code and has a number after it:
  // "Код действует 5 минут". A verb stands between them, so the 5 must not be listed, and the
  // unlabelled rows must stay without a code in spite of the word.
  const auto ru = [](const std::string& line) {
    return sign_in_mail("Здравствуйте!", line, "Никому не сообщайте его. Код действует 5 минут.", "Команда Example");
  };
  const auto pl = [](const std::string& line) {
    return sign_in_mail("Dzień dobry,", line, "Nie udostępniaj go nikomu. Jest ważny przez 5 minut.",
                        "Zespół Example");
  };
  // Used by unlabelled rows alone, so its advice gives no validity and does not mention a code.
  const auto en = [](const std::string& line) {
    return sign_in_mail("Hi Sam,", line, "Thanks for being with us.", "The Example team");
  };
  // The table works by near misses. "Codice: 551292" is a code, but "Codice sconto: SCONTO20" and
  // "Codice ordine: 12345678" are not, because another word joins the label before the colon. "Il
  // codice è 551291." is a code, while in "Il codice è stato inviato al numero 3331234567." the
  // same opening is followed by more words before the number. "Код: 551272" is a code, but
  // "Промокод" and "PIN-код" contain the word inside a longer one. When adding a labelled form,
  // add its nearest unlabelled neighbour too.
  const PlainCase cases[] = {
      {"it", it("Il codice è 551291."), "Il codice è 551291", "551291", true},
      {"it", it("Codice: 551292"), "Codice: 551292", "551292", true},
      {"it", it("Il tuo codice: 551294"), "Il tuo codice: 551294", "551294", true},
      {"it", it("Inserisci il codice 551295 nell'app."), "il codice 551295", "551295", true},
      {"es", sign_in_mail("Hola Ana:", "El código es 551280.", "No lo compartas con nadie.", "El equipo de Example"),
       "El código es 551280", "551280", true},
      {"es", sign_in_mail("Hola Ana:", "Tu código: 551281", "Caduca en 5 minutos.", "El equipo de Example"),
       "Tu código: 551281", "551281", true},
      {"pt", sign_in_mail("Olá, João.", "O código é 551283.", "Não o partilhe com ninguém.", "Equipa Example"),
       "O código é 551283", "551283", true},
      {"fr", sign_in_mail("Bonjour,", "Le code est 551285.", "Ne le communiquez à personne.", "L'équipe Example"),
       "Le code est 551285", "551285", true},
      {"de", sign_in_mail("Hallo Jana,", "Der Code lautet 551286.", "Geben Sie ihn nicht weiter.", "Ihr Example-Team"),
       "Der Code lautet 551286", "551286", true},
      {"sv", sign_in_mail("Hej!", "Koden är 551288.", "Dela den inte med någon.", "Example-teamet"),
       "Koden är 551288", "551288", true},
      {"pl", pl("Twój kod: 551275"), "Twój kod: 551275", "551275", true},
      {"pl", pl("Kod: 551276"), "Kod: 551276", "551276", true},
      {"pl", pl("Twój kod to 551277."), "Twój kod to 551277", "551277", true},
      {"ru", ru("Код: 551272"), "Код: 551272", "551272", true},
      {"ru", ru("Ваш код 551273."), "Ваш код 551273", "551273", true},
      {"uk", sign_in_mail("Вітаємо!", "Твій код: 551274", "Нікому його не повідомляйте.", "Команда Example"),
       "Твій код: 551274", "551274", true},
      {"bg", sign_in_mail("Здравейте,", "Кодът е 551261.", "Не го споделяйте.", "Екипът на Example"), "Кодът е 551261",
       "551261", true},
      {"cs", sign_in_mail("Dobrý den,", "Kód: 551270", "Nikomu ho nesdělujte.", "Tým Example"), "Kód: 551270",
       "551270", true},
      {"hu", sign_in_mail("Kedves Anna!", "A kódod: 551269", "Ne add meg senkinek.", "Az Example csapata"),
       "A kódod: 551269", "551269", true},
      {"fi", sign_in_mail("Hei,", "Koodisi on 551268.", "Älä kerro sitä kenellekään.", "Example-tiimi"),
       "Koodisi on 551268", "551268", true},
      {"ro", sign_in_mail("Bună ziua,", "Codul este 551266.", "Nu îl comunicați nimănui.", "Echipa Example"),
       "Codul este 551266", "551266", true},
      {"tr", sign_in_mail("Merhaba,", "Kod: 551255", "Bu kodu kimseyle paylaşmayın.", "Example Ekibi"), "Kod: 551255",
       "551255", true},
      {"id", sign_in_mail("Halo,", "Kode Anda: 551264", "Jangan berikan kode ini kepada siapa pun.", "Tim Example"),
       "Kode Anda: 551264", "551264", true},
      {"ms", sign_in_mail("Hai,", "Kod anda ialah 551262.", "Jangan kongsi dengan sesiapa.", "Pasukan Example"),
       "Kod anda ialah 551262", "551262", true},
      {"vi", sign_in_mail("Xin chào,", "Mã của bạn là 551260.", "Không chia sẻ mã này.", "Đội ngũ Example"),
       "Mã của bạn là 551260", "551260", true},
      {"ar", sign_in_mail("مرحبًا،", "رمزك هو 551259", "لا تشاركه مع أحد.", "فريق Example"), "رمزك هو 551259", "551259",
       true},
      {"he", sign_in_mail("שלום,", "הקוד שלך הוא 551258", "אל תמסור אותו לאיש.", "צוות Example"),
       "הקוד שלך הוא 551258", "551258", true},
      {"hi", sign_in_mail("नमस्ते,", "आपका कोड 551257 है।", "इसे किसी के साथ साझा न करें।", "Example टीम"),
       "आपका कोड 551257", "551257", true},
      // The bare word on the body's first line, right under the subject; in capitals; with digit groups.
      {"ru", mail("Код: 551271"), "Код: 551271", "551271", true},
      {"it", it("CODICE: 551296"), "CODICE: 551296", "551296", true},
      {"pl", pl("Twój kod: 551 278"), "Twój kod: 551 278", "551278", true},
      // Another kind of code, or the code's word inside a longer word or after another word.
      {"it", it("Codice sconto: SCONTO20 fino a domenica."), "Codice sconto: SCONTO20", "SCONTO20", false},
      {"it", it("Il codice è stato inviato al numero 3331234567."), "Il codice è stato inviato al numero 3331234567",
       "3331234567", false},
      {"it", it("Codice ordine: 12345678"), "Codice ordine: 12345678", "12345678", false},
      {"de", sign_in_mail("Hallo Jana,", "Postleitzahl: 10115 Berlin", "Der Gutscheincode lautet SOMMER24.",
                          "Ihr Example-Team"),
       "Der Gutscheincode lautet SOMMER24", "SOMMER24", false},
      {"de", sign_in_mail("Hallo Jana,", "Postleitzahl: 10115 Berlin", "Bis bald.", "Ihr Example-Team"),
       "Postleitzahl: 10115", "10115", false},
      {"pl", pl("Kod pocztowy: 00-950 Warszawa. Twój kod rabatowy: LATO2024"), "Twój kod rabatowy: LATO2024",
       "LATO2024", false},
      {"pl", pl("Kod zamówienia: 12345678"), "Kod zamówienia: 12345678", "12345678", false},
      {"ru", ru("Промокод: SALE2024"), "Промокод: SALE2024", "SALE2024", false},
      {"ru", ru("Скидочный код: SALE2024"), "Скидочный код: SALE2024", "SALE2024", false},
      {"ru", ru("PIN-код: 4821"), "PIN-код: 4821", "4821", false},
      {"cs", sign_in_mail("Dobrý den,", "Slevový kód: SLEVA2024", "Platí do neděle.", "Tým Example"),
       "Slevový kód: SLEVA2024", "SLEVA2024", false},
      {"sr", sign_in_mail("Zdravo,", "Iskoristite promo kod SAVE4829 za popust.", "Važi do petka.", "Tim Example"),
       "promo kod SAVE4829", "SAVE4829", false},
      {"sv", sign_in_mail("Hej!", "Rabattkod: SOMMAR24", "Gäller hela veckan.", "Example-teamet"),
       "Rabattkod: SOMMAR24", "SOMMAR24", false},
      {"fi", sign_in_mail("Hei,", "Alennuskoodi: ALE2024", "Voimassa sunnuntaihin.", "Example-tiimi"),
       "Alennuskoodi: ALE2024", "ALE2024", false},
      {"id", sign_in_mail("Halo,", "Kode promo: HEMAT2024", "Berlaku sampai Minggu.", "Tim Example"),
       "Kode promo: HEMAT2024", "HEMAT2024", false},
      {"hi", sign_in_mail("नमस्ते,", "पिन कोड: 110001", "धन्यवाद।", "Example टीम"), "पिन कोड: 110001", "110001", false},
      {"en", en("Source code: a1b2c3d4 on our site."), "Source code: a1b2c3d4", "a1b2c3d4", false},
      {"en", en("Zip code: 94105"), "Zip code: 94105", "94105", false},
  };
  // Every check in this loop lets the test go on, so one run reports all the failing rows.
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.language + ": " + c.line);
    // The validity these mails state, where they state one, is five minutes, the same as the
    // limit, so the expiry would say nothing new and is left unchecked.
    const std::optional<FreshCode> fresh = fresh_code(c.message, candidate(c.code, c.line), kNow);
    // An empty list for an unlabelled row covers the whole message, not just the quoted number.
    // The German mail with both a postal code and a voucher code must give up neither of them.
    const std::vector<std::string> expected_codes =
        c.labelled ? std::vector<std::string>{c.code} : std::vector<std::string>{};
    EXPECT_EQ(fresh ? fresh->code : "(no panel)", c.labelled ? c.code : "(no panel)");
    EXPECT_EQ(mail_codes(c.message), expected_codes);
    // Negated because a labelled code gives a result without a value. For an unlabelled row such
    // as "Zip code: 94105" the sentence naming 94105 has to pass, or an ordinary number would be
    // kept from the listener.
    EXPECT_EQ(reject_spoken_codes(c.message, "The mail says " + c.code + ".").has_value(), !c.labelled);
  }
}


// A body alone is enough here, since these rows are about the order of words within one sentence
// and not about the lines around it.
struct WordOrderCase {
  std::string language;
  std::string body;
  // Both the proposed code and the expected result, so it is in ASCII even where the body is not:
  // the Bengali row writes "৫৫১৩৪১" and has "551341" here.
  std::string number;  // as the mail writes it, in ASCII
  // False does not mean that the word for a code is absent. The rows with false contain it as
  // well, next to a word for a discount or an order.
  bool code;           // whether the mail names it a code
};

// The word for a code of each language names the code beside it in every
// order its mailers write: after a label with a colon or a possessive,
// after a verb ("enter the code ..."), before it ("... is your code");
// where a word beside it names another kind (a discount, an order), the
// number is heard whole.
TEST(CodeWords, OfEachLanguageNameTheCodeInAnyWordOrder) {
  // Some pairs differ in a single neighbouring word. "551303 ni msimbo wako wa kuingia kwenye
  // Velmora." is a code, while "PUNGUZO20 ni msimbo wako wa punguzo." is not, although both
  // continue with "ni msimbo wako wa"; the word after that decides, so stopping at the label would
  // accept both. In the Georgian rows the deciding word stands before the label instead. The Tamil
  // row with "551352-ஐ" has a case ending joined to the number by a hyphen, which must not become
  // part of the code.
  const WordOrderCase cases[] = {
      {"sw", "Msimbo wako: 551301", "551301", true},
      {"sw", "Weka msimbo 551302 ili kuingia kwenye akaunti yako.", "551302", true},
      {"sw", "551303 ni msimbo wako wa kuingia kwenye Velmora.", "551303", true},
      {"sw", "PUNGUZO20 ni msimbo wako wa punguzo.", "PUNGUZO20", false},
      {"is", "Kóðinn þinn: 551311", "551311", true},
      {"is", "Sláðu inn kóðann 551312 til að skrá þig inn.", "551312", true},
      {"is", "551313 er kóðinn þinn hjá Velmora.", "551313", true},
      {"is", "AFSLAT20 er kóði afsláttar fyrir vorið.", "AFSLAT20", false},
      {"sq", "Kodi juaj: 551321", "551321", true},
      {"sq", "551322 është kodi juaj për Velmora.", "551322", true},
      {"sq", "ZBRITJE20 është kodi juaj i zbritjes.", "ZBRITJE20", false},
      {"ka", "თქვენი კოდი: 551331", "551331", true},
      {"ka", "შეიყვანეთ კოდი 551332 შესასვლელად.", "551332", true},
      {"ka", "551333 არის თქვენი Velmora-ს კოდი.", "551333", true},
      {"ka", "თქვენი ფასდაკლების კოდი: SALE2024", "SALE2024", false},
      {"ka", "თქვენი შეკვეთის კოდი: 48213377", "48213377", false},
      {"bn", "কোড: ৫৫১৩৪১", "551341", true},
      {"bn", "লগইন করতে কোড 551342 লিখুন।", "551342", true},
      {"bn", "551343 হল আপনার Velmora কোড।", "551343", true},
      {"bn", "আপনার ডিসকাউন্ট কোড: SAVE2024", "SAVE2024", false},
      {"ta", "குறியீடு: 551351", "551351", true},
      {"ta", "உள்நுழைய குறியீடு 551352-ஐ உள்ளிடவும்.", "551352", true},
      {"ta", "551353 என்பது உங்கள் Velmora குறியீடு.", "551353", true},
      {"ta", "தள்ளுபடி குறியீடு: SAVE2024", "SAVE2024", false},
      {"fil", "Ang code ninyo ay 551361.", "551361", true},
      {"fil", "Ilagay ang code 551362 para mag-sign in.", "551362", true},
      {"fil", "551363 ang iyong code para sa Velmora.", "551363", true},
      {"fil", "Ang iyong diskwento code: TIPID20", "TIPID20", false},
      {"az", "Kodunuz: 551371", "551371", true},
      {"az", "Daxil olmaq üçün 551372 kodunu daxil edin.", "551372", true},
      {"az", "551373 Velmora hesabınızın kodudur.", "551373", true},
      {"az", "Endirim kodu: ENDIRIM20", "ENDIRIM20", false},
  };
  for (const WordOrderCase& c : cases) {
    SCOPED_TRACE(c.language + ": " + c.body);
    // The subject is the neutral one from `mail`, so when the number comes first in the sentence
    // there is nothing before it that could label it, and the words after it have to.
    const MailMessage message = mail(c.body);
    // Discount codes such as "SALE2024" mix letters and digits and order codes such as "48213377"
    // are plain numbers; both kinds must leave the list empty, so the shape of the number cannot
    // be what decides.
    EXPECT_EQ(mail_codes(message), c.code ? std::vector<std::string>{c.number} : std::vector<std::string>{});
    // Ties speaking to the list above: a number is withheld from speech exactly where it is listed
    // as a code, so a row cannot pass by being refused in both places.
    EXPECT_EQ(reject_spoken_codes(message, "The mail says " + c.number + ".").has_value(), !c.code);
    // The whole sentence is the quote, so the words on both sides of the number are available as
    // evidence, which the rows that name the code after the number depend on.
    const std::optional<FreshCode> fresh = fresh_code(message, candidate(c.number, c.body), kNow);
    EXPECT_EQ(fresh ? fresh->code : "(no panel)", c.code ? c.number : "(no panel)");
  }
}

}  // namespace
}  // namespace tovu::domain::mail_policy
