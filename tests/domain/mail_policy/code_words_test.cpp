#include "domain/mail_policy/code_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/reading.h"

namespace tovu::domain::mail_policy {
namespace {

MailMessage mail(std::string body) {
  return MailMessage{.uid = 1, .subject = "", .from = "Example <no-reply@example.test>", .date = "",
                     .body = std::move(body)};
}

struct Case {
  std::string text;
  std::vector<std::string> codes;  // what the mail names as its codes
};

// The word for a code names the number beside it, before or after it and
// in the word order of each language; a word that names another kind
// beside it names an ordinary number, which stays the mail's to say.
TEST(WordForACode, NamesTheNumberBesideItInAnyWordOrder) {
  const Case cases[] = {
      // Right before it, links of the language between.
      {"Enter code 207461 to sign in.", {"207461"}},
      {"Введите код 551292 для входа.", {"551292"}},
      {"Wpisz kod: 551293, aby się zalogować.", {"551293"}},
      {"Ange koden 551301 för att logga in.", {"551301"}},
      {"Zadejte kód 551302 pro přihlášení.", {"551302"}},
      {"Εισαγάγετε τον κωδικό 438127 για να συνδεθείτε.", {"438127"}},
      {"أدخل الرمز 703195 لتسجيل الدخول.", {"703195"}},
      {"הזינו את הקוד 186053 כדי להתחבר.", {"186053"}},
      {"साइन इन करने के लिए कोड 894012 दर्ज करें।", {"894012"}},
      {"Nhập mã 572094 để đăng nhập.", {"572094"}},
      {"Mã của anh: 490258.", {"490258"}},
      {"Ο κωδικός σας: 527093.", {"527093"}},
      {"코드 947162를 입력하세요.", {"947162"}},
      // Right after it, a suffix joined to the number.
      {"Giriş yapmak için 802364 kodunu girin.", {"802364"}},
      {"Adja meg a 759023-as kódot.", {"759023"}},
      // Later in the sentence the number begins.
      {"551294 è il tuo codice.", {"551294"}},
      {"940376 is your Velmora sign-in code.", {"940376"}},
      {"248039 är din inloggningskod för Velmora.", {"248039"}},
      {"8264는 Velmora 로그인 코드입니다.", {"8264"}},
      {"261847 on Velmora-kirjautumiskoodisi.", {"261847"}},
      // Alone on its line, under a line that speaks of a code.
      {"Enter the following code to confirm your address.\n\n615 092", {"615092"}},
      {"Geben Sie den folgenden Code ein.\n624073", {"624073"}},
      // Another kind named beside the word: an ordinary number.
      {"Your discount code is WELCOME15.", {}},
      {"Your order code is 48213377.", {}},
      {"Tu código de pedido es 40718265.", {}},
      {"Код заказа: 73105928", {}},
      {"Pastikan kode pos 40115 sudah benar.", {}},
      {"आपका ऑर्डर कोड 60381924 है।", {}},
      {"结算时输入优惠码 SPRING30 即可使用。", {}},
      {"Kargo takip kodu: 72810049", {}},
      {"Ihr Gutscheincode lautet SOMMER24", {}},
      {"40718265 é o código do seu pedido.", {}},
      {"Your code is SAVE2026 for 20% off.", {}},
      {"Use code SAVE10 to get $10 off your next order.", {}},
      {"Ihr Code lautet 48213377 – das ist Ihre Bestellnummer.", {}},
      {"Your invoice code is 20270315.", {}},
      // A code of digits to confirm a payment is a code, its price beside it.
      {"To confirm the payment of €49.90, enter code 551277.", {"551277"}},
      // No word for a code beside it, or the number is none.
      {"Call me on 020 7946 0321 about room 4021.", {}},
      {"Your code for the door is 571204.", {}},
      {"The code 2027-03-04 was sent on 04.03.2027 at 09:30 from 198.51.100.7.", {}},
      {"Enter the following code.\n\nYour order ships tomorrow.\n\n615 092 Porto", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(mail_codes(mail(c.text)), c.codes) << c.text;
}

// A reference, a brand or a footer of the framing, or the sender's name,
// is never a second code: the one code the mail gives grounds its alert.
TEST(WordForACode, TheFramingAndTheSendersNameGiveNoSecondCode) {
  struct Framed {
    std::string from, body, code;
  };
  const Framed mails[] = {
      {"Nordvik <no-reply@nordvik.test>",
       "您好：\n\n您的验证码是551234。\n验证码10分钟内有效，请勿泄露给他人。\n\nNordvik 团队\n编号 NW-SIGNIN\n\n"
       "©2027 Nordvik",
       "551234"},
      {"Nordvik <no-reply@nordvik.test>",
       "Hi,\n\nYour code is 551235. Never share it: Nordvik will never ask for it.\n\nNordvik Security\nNW-OTP",
       "551235"},
      {"NORDVIK <no-reply@nordvik.test>", "Ciao,\n\nIl tuo codice di accesso NORDVIK è 551236.\n\nIl team",
       "551236"},
  };
  for (const Framed& m : mails) {
    MailMessage message = mail(m.body);
    message.from = m.from;
    EXPECT_EQ(mail_codes(message), std::vector<std::string>{m.code}) << m.body;
    const auto own = mail_candidate(message);
    ASSERT_TRUE(own) << m.body;
    EXPECT_EQ(own->code, m.code);
  }
}

// What stands around a masked code that the word for a code already names.
TEST(WordForACode, EndsOrBeginsATextWhereItNamesTheCode) {
  EXPECT_TRUE(ends_with_code_word("use the security code "));
  EXPECT_TRUE(ends_with_code_word("请使用安全码"));
  EXPECT_TRUE(ends_with_code_word("использовать код"));
  EXPECT_FALSE(ends_with_code_word("use the barcode "));
  EXPECT_FALSE(ends_with_code_word("use the discount"));
  EXPECT_TRUE(begins_with_code_word(" kodunu girin"));
  EXPECT_TRUE(begins_with_code_word("코드입니다"));
  EXPECT_FALSE(begins_with_code_word(" kodak"));
}

}  // namespace
}  // namespace tovu::domain::mail_policy
