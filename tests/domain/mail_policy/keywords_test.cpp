// The code labels of each language mail arrives in: a sign-in mail that
// labels its code the way that language's mailers do brings the code
// panel with the code in ASCII, and a mail that names an order number
// after a code label leaves that number to be spoken.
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

namespace tovu::domain::mail_policy {
namespace {

// Sat, 14 Nov 2026 08:00:00 +0800, and a minute later.
constexpr std::int64_t kMailDate = 1'794'614'400'000;
constexpr std::int64_t kNow = kMailDate + 60'000;

MailMessage mail(std::string body) {
  return MailMessage{.uid = 7, .subject = "Account", .from = "Bank <no-reply@bank.example>",
                     .date = "Sat, 14 Nov 2026 08:00:00 +0800", .body = std::move(body)};
}

struct LanguageCase {
  std::string language;
  std::string code_mail;  // labels 482913, in the digits its mailers use
  std::string code;       // 482913 as the mail writes it
  std::string order_mail;  // a code label, then order number 12345678
  std::string order;       // 12345678 as the mail writes it
};

TEST(CodeLabels, OfEachLanguageBringThePanelAndLeaveOrderNumbersSpoken) {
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
      {"fa", "کد تأیید شما: ۴۸۲۹۱۳", "۴۸۲۹۱۳", "کد تأیید ارسال شد. شماره سفارش: ۱۲۳۴۵۶۷۸", "۱۲۳۴۵۶۷۸"},
      {"fa", "رمز یک\u200cبار مصرف شما: 482913", "482913", "کد تایید ارسال شد. کد پیگیری: 12345678", "12345678"},
      {"ur", "آپ کا تصدیقی کوڈ 482913 ہے۔", "482913", "تصدیقی کوڈ بھیج دیا گیا۔ آرڈر نمبر: 12345678", "12345678"},
      {"bn", "আপনার যাচাইকরণ কোড হল ৪৮২৯১৩", "৪৮২৯১৩", "যাচাইকরণ কোড পাঠানো হয়েছে। অর্ডার নম্বর: ১২৩৪৫৬৭৮",
       "১২৩৪৫৬৭৮"},
      // ਸ਼ written as one character, as older keyboards do.
      {"pa", "ਤੁਹਾਡਾ ਪੁ\u0a36ਟੀਕਰਨ ਕੋਡ 482913 ਹੈ।", "482913", "ਪੁਸ਼ਟੀਕਰਨ ਕੋਡ ਭੇਜਿਆ ਗਿਆ। ਆਰਡਰ ਨੰਬਰ: 12345678",
       "12345678"},
      {"mr", "तुमचा पडताळणी कोड ४८२९१३ आहे.", "४८२९१३", "पडताळणी कोड पाठवला. ऑर्डर क्रमांक: १२३४५६७८", "१२३४५६७८"},
      {"ne", "तपाईंको प्रमाणीकरण कोड ४८२९१३ हो।", "४८२९१३", "प्रमाणीकरण कोड पठाइयो। अर्डर नम्बर: १२३४५६७८",
       "१२३४५६७८"},
      {"te", "మీ ధృవీకరణ కోడ్ 482913.", "482913", "ధృవీకరణ కోడ్ పంపబడింది. ఆర్డర్ నంబర్: 12345678", "12345678"},
      {"ta", "உங்கள் சரிபார்ப்புக் குறியீடு 482913.", "482913",
       "சரிபார்ப்புக் குறியீடு அனுப்பப்பட்டது. ஆர்டர் எண்: 12345678", "12345678"},
      {"gu", "તમારો ચકાસણી કોડ 482913 છે.", "482913", "ચકાસણી કોડ મોકલ્યો. ઓર્ડર નંબર: 12345678", "12345678"},
      {"kn", "ನಿಮ್ಮ ಪರಿಶೀಲನೆ ಕೋಡ್ 482913.", "482913", "ಪರಿಶೀಲನೆ ಕೋಡ್ ಕಳುಹಿಸಲಾಗಿದೆ. ಆರ್ಡರ್ ಸಂಖ್ಯೆ: 12345678",
       "12345678"},
      {"ml", "നിങ്ങളുടെ സ്ഥിരീകരണ കോഡ് 482913 ആണ്.", "482913", "സ്ഥിരീകരണ കോഡ് അയച്ചു. ഓർഡർ നമ്പർ: 12345678",
       "12345678"},
      {"si", "ඔබගේ සත්\u200dයාපන කේතය 482913 වේ.", "482913", "සත්\u200dයාපන කේතය යවන ලදී. ඇණවුම් අංකය: 12345678",
       "12345678"},
      {"sw", "Msimbo wako wa uthibitishaji ni 482913.", "482913",
       "Msimbo wa uthibitishaji umetumwa. Nambari ya agizo: 12345678", "12345678"},
      {"ha", "Lambar tabbatarwa ta ku ita ce 482913.", "482913", "An aika lambar tabbatarwa. Lambar oda: 12345678",
       "12345678"},
      {"yo", "Koodu ijẹrisi rẹ ni 482913.", "482913", "A ti fi koodu ijẹrisi ranṣẹ. Nọmba aṣẹ: 12345678",
       "12345678"},
      {"am", "የማረጋገጫ ኮድዎ 482913 ነው።", "482913", "የማረጋገጫ ኮድ ተልኳል። የትዕዛዝ ቁጥር: 12345678", "12345678"},
      {"fil", "Ang iyong code sa pag-verify ay 482913.", "482913",
       "Naipadala na ang code sa pag-verify. Numero ng order: 12345678", "12345678"},
      {"my", "သင်၏ အတည်ပြုကုဒ်မှာ ၄၈၂၉၁၃ ဖြစ်သည်။", "၄၈၂၉၁၃", "အတည်ပြုကုဒ် ပို့ပြီးပါပြီ။ မှာယူမှုနံပါတ်: ၁၂၃၄၅၆၇၈",
       "၁၂၃၄၅၆၇၈"},
      {"km", "លេខកូដផ្ទៀងផ្ទាត់របស់អ្នកគឺ ៤៨២៩១៣", "៤៨២៩១៣", "បានផ្ញើលេខកូដផ្ទៀងផ្ទាត់។ លេខបញ្ជាទិញ៖ ១២៣៤៥៦៧៨",
       "១២៣៤៥៦៧៨"},
      {"lo", "ລະຫັດຢືນຢັນຂອງທ່ານຄື ໔໘໒໙໑໓", "໔໘໒໙໑໓", "ສົ່ງລະຫັດຢືນຢັນແລ້ວ. ເລກທີຄຳສັ່ງຊື້: ໑໒໓໔໕໖໗໘", "໑໒໓໔໕໖໗໘"},
      {"sr-Cyrl", "Ваш код за потврду је 482913.", "482913", "Код за потврду је послат. Број поруџбине: 12345678",
       "12345678"},
      {"sr-Latn", "Vaš kod za potvrdu je 482913.", "482913", "Kod za potvrdu je poslat. Broj porudžbine: 12345678",
       "12345678"},
      {"hr", "Vaš kontrolni kod je 482913.", "482913", "Kontrolni kod je poslan. Broj narudžbe: 12345678", "12345678"},
      {"bg", "Кодът за потвърждение е 482913.", "482913",
       "Вашият код за потвърждение е изпратен. Номер на поръчка: 12345678", "12345678"},
      {"sl", "Vaša potrditvena koda je 482913.", "482913",
       "Potrditvena koda je bila poslana. Številka naročila: 12345678", "12345678"},
      {"lt", "Jūsų patvirtinimo kodas: 482913", "482913", "Patvirtinimo kodas išsiųstas. Užsakymo numeris: 12345678",
       "12345678"},
      {"lv", "Jūsu verifikācijas kods ir 482913.", "482913",
       "Verifikācijas kods nosūtīts. Pasūtījuma numurs: 12345678", "12345678"},
      {"et", "Teie kinnituskood on 482913.", "482913", "Kinnituskood saadeti. Tellimuse number: 12345678",
       "12345678"},
      {"ka", "თქვენი დადასტურების კოდია 482913", "482913",
       "დადასტურების კოდი გამოგზავნილია. შეკვეთის ნომერი: 12345678", "12345678"},
      {"hy", "Ձեր հաստատման կոդն է 482913", "482913", "Հաստատման կոդն ուղարկված է։ Պատվերի համարը՝ 12345678",
       "12345678"},
      {"az", "Təsdiq kodunuz: 482913", "482913", "Təsdiq kodu göndərildi. Sifariş nömrəsi: 12345678", "12345678"},
      {"kk", "Сіздің растау кодыңыз: 482913", "482913", "Растау коды жіберілді. Тапсырыс нөмірі: 12345678",
       "12345678"},
      {"uz", "Sizning tasdiqlash kodingiz: 482913", "482913", "Tasdiqlash kodi yuborildi. Buyurtma raqami: 12345678",
       "12345678"},
      {"ca", "El teu codi de verificació és 482913.", "482913",
       "S'ha enviat el codi de verificació. Número de comanda: 12345678", "12345678"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.language + ": " + c.code_mail);
    // The panel's code, in ASCII, whichever digits the model quotes.
    const MailMessage code_mail = mail(c.code_mail);
    for (const std::string& proposed : {c.code, std::string("482913")}) {
      CodeCandidate candidate;
      candidate.code = proposed;
      candidate.evidence = c.code_mail;
      const std::optional<FreshCode> fresh = fresh_code(code_mail, candidate, kNow);
      EXPECT_EQ(fresh ? fresh->code : "(no panel)", "482913") << "proposed as " << proposed;
    }
    EXPECT_EQ(mail_codes(code_mail), std::vector<std::string>{"482913"});
    EXPECT_FALSE(reject_spoken_codes(code_mail, "The mail says 482913.").has_value());

    SCOPED_TRACE(c.order_mail);
    const MailMessage order_mail = mail(c.order_mail);
    EXPECT_TRUE(potential_code(order_mail));
    EXPECT_EQ(mail_codes(order_mail), std::vector<std::string>{});
    CodeCandidate order;
    order.code = c.order;
    order.evidence = c.order_mail;
    EXPECT_FALSE(is_grounded(order_mail, order));
    EXPECT_TRUE(reject_spoken_codes(order_mail, "Order " + c.order + " is on its way.").has_value());
    // The number is the order's for the words before it, not merely unlabelled.
    const CodeText order_text = prepare_code_text(c.order_mail);
    const auto number = std::find_if(order_text.tokens.begin(), order_text.tokens.end(),
                                     [](const CodeToken& token) { return token.value == "12345678"; });
    ASSERT_NE(number, order_text.tokens.end());
    EXPECT_TRUE(is_order_number(order_text, number->offset, number->length));
  }
}

}  // namespace
}  // namespace tovu::domain::mail_policy
