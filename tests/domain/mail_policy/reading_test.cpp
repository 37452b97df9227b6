// What the rules read of a mail once: its codes and which a code keyword
// labels, whether it reports an event, whether a lead paragraph stands
// above its code, what a quote of it reports, which numbers are held back
// and which candidates are grounded.
#include "domain/mail_policy/reading.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "domain/mail_policy/codes.h"

namespace tovu::domain::mail_policy {
namespace {

MailMessage sent(const std::string& subject, const std::string& body) {
  return {1, subject, "Account Security <security@example.com>", "Fri, 01 Jan 2027 10:00:00 +0000", body};
}

CodeCandidate candidate(std::string code, std::string evidence) {
  CodeCandidate c;
  c.code = std::move(code);
  c.evidence = std::move(evidence);
  return c;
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

// A quote reports something only where the mail says more than its code,
// a request for it and advice about it: the safety line, the code's own
// clause, a greeting, a signature, a reference line, a footer and the
// sender never do, in any of the code mails; a notice's sentence does in
// any language, read as the model quoted it, the code in it or not.
TEST(MailReading, TakesAQuoteOnlyWhereTheMailSaysMoreThanItsCode) {
  for (const auto& [subject, body] : kCodeMails) {
    const MailReading mail = read_mail(sent(subject, body));
    // Every line of the mail, and the whole body.
    std::vector<std::string> quotes = {body, subject, "Account Security", "security@example.com", "ref 77-31-QK"};
    for (std::size_t start = 0; start < body.size();) {
      const std::size_t end = std::min(body.find('\n', start), body.size());
      if (end > start) quotes.push_back(body.substr(start, end - start));
      start = end + 1;
    }
    for (const std::string& quote : quotes) EXPECT_FALSE(reports(mail, quote, {})) << subject << ": " << quote;
  }
  struct Case {
    std::string subject, body, quote;
    bool reports;
    std::vector<std::string> proposed = {};  // the answer's candidates
  };
  const std::vector<Case> cases = {
      {"Sicherheitswarnung",
       "Hallo Anna,\n\nSicherheitswarnung: Das Passwort Ihres Kontos wurde geändert. Falls Sie das nicht waren, "
       "sperren Sie es mit dem Code 551311.\n\nMit freundlichen Grüßen\nIhr Account Security Team",
       "Das Passwort Ihres Kontos wurde geändert", true},
      {"セキュリティ警告",
       "山田 花子 様\n\nセキュリティ警告：新しい端末からあなたのアカウントにログインがありました。心当たりがない場合はコード"
       "551313を入力してください。\n\n※このメールは送信専用です。",
       "新しい端末からあなたのアカウントにログインがありました", true},
      // The event and the code in one sentence, quoted whole.
      {"Alerta de seguridad",
       "Hola Ana:\n\nAlerta de seguridad: se ha cambiado la contraseña de tu cuenta. Si no fuiste tú, bloquéala con "
       "el código 551312.",
       "Alerta de seguridad: se ha cambiado la contraseña de tu cuenta. Si no fuiste tú, bloquéala con el código "
       "551312.",
       true},
      {"New sign-in",
       "Hi,\n\nWe noticed a new sign-in from Lyon on a Windows computer; if this wasn't you, use code 481920 to "
       "lock your account.\n\nThe Example Team",
       "We noticed a new sign-in from Lyon on a Windows computer; if this wasn't you, use code 481920 to lock "
       "your account.",
       true},
      // The code's own sentence and what asks for it.
      {"Your code", "Hi,\n\nEnter code 207461 to sign in to Example.\n\nThe Example Team",
       "Enter code 207461 to sign in to Example.", false},
      {"Your code", "Hi,\n\nPlease use the following code to continue:\n\n207461\n\nThe Example Team",
       "Please use the following code to continue:", false},
      // A piece of the clause that asks for the code says what its clause
      // says; a label that ends in a colon before the code is the code's.
      {"Your code",
       "Hi,\n\nYou asked to reset your Example Online Banking password. Your code: 207461\n\nThe Example Team",
       "Example Online Banking", false},
      {"Belépés", "Kedves Anna!\n\nAz Ön belépőjele: 462087\n\nÜdvözlettel:\nExample csapat", "Az Ön belépőjele",
       false, {"462087"}},
      {"Your code", "Hi,\n\nYour one-time sesame: 462087\n\nThe Example Team", "Your one-time sesame", false,
       {"462087"}},
      // Its greeting, its sign-off and its signature, its footer.
      {"Sicherheitswarnung",
       "Hallo Anna,\n\nDas Passwort Ihres Kontos wurde geändert.\n\nMit freundlichen Grüßen\nAnna Schmidt\nExample "
       "GmbH",
       "Anna Schmidt\nExample GmbH", false},
      {"Alerta de seguridad", "Hola Ana:\n\nSe ha cambiado la contraseña de tu cuenta.", "Hola Ana", false},
      {"Alerte de sécurité", "Bonjour,\nNous avons bloqué une connexion.\n© 2027 Example SAS. Tous droits réservés.",
       "© 2027 Example SAS. Tous droits réservés.", false},
      // A quote the mail does not hold.
      {"Security alert", "New sign-in from Lisbon. Your code is 551315.", "A sign-in was flagged", false},
      // After the code, a clause reports where it says when something
      // happened; advice, the details of the request and a clause that says
      // no time stand for the code.
      {"Your code",
       "Hi,\n\nYour security code: 551316\n\nThe password of your account was changed today at 09:12 from "
       "Leeds.\n\nThe Example Team",
       "The password of your account was changed today at 09:12 from Leeds.", true},
      {"Your code", "Hi,\n\nYour security code: 551317\n\nIt expires at 10:30.\n\nThe Example Team",
       "It expires at 10:30.", false},
      {"Your code",
       "Hi,\n\nYour security code: 551318\n\nRequested: 3 March 2027, 09:12 from Chrome on Windows\n\nThe "
       "Example Team",
       "Requested: 3 March 2027, 09:12 from Chrome on Windows", false},
      {"Your code",
       "Hi,\n\nYour security code: 551319\n\nIt works once and only on our own sign-in page.\n\nThe Example Team",
       "It works once and only on our own sign-in page.", false},
      // A label and an amount, its currency a sign or a word after it, say
      // what a payment is; a sentence that tells what was done with it
      // reports.
      {"您的 Example 验证码", "您好，\n\n合计：49.90 元，已用银行卡支付。\n\n请输入代码 551322 继续。\n\nExample 团队",
       "合计：49.90 元，已用银行卡支付。", false},
      {"Twój kod", "Dzień dobry,\n\nRazem: 49,90 zł, zapłacono kartą.\n\nTwój kod: 551323\n\nZespół Example",
       "Razem: 49,90 zł, zapłacono kartą.", false},
      {"Your code", "Hi,\n\nTotal: £49.90, paid by card.\n\nYour code: 551324\n\nThe Example Team",
       "Total: £49.90, paid by card.", false},
      {"Your code", "Hi,\n\n£49.90 was charged to your card today at 09:12.\n\nYour code: 551325\n\nThe Example Team",
       "£49.90 was charged to your card today at 09:12.", true},
      // An amount's line that tells what was done with the money beyond
      // paying it reports, whatever its label.
      {"Your code", "Hi,\n\nRefund: £49.90 returned to your card.\n\nYour code: 551336\n\nThe Example Team",
       "Refund: £49.90 returned to your card.", true},
      {"Twój kod", "Dzień dobry,\n\nZwrot: 49,90 zł zwrócono na Twoją kartę.\n\nTwój kod: 551335\n\nZespół Example",
       "Zwrot: 49,90 zł zwrócono na Twoją kartę.", true},
      {"您的 Example 验证码", "您好，\n\n退款：49.90 元，已退回您的银行卡。\n\n请输入代码 551337 继续。\n\nExample 团队",
       "退款：49.90 元，已退回您的银行卡。", true},
      // A clause after the amount that only speaks of refunds is none.
      {"Your code", "Hi,\n\nTotal: £49.90, returned items not included.\n\nYour code: 551340\n\nThe Example Team",
       "Total: £49.90, returned items not included.", false},
      {"Your code", "Hi,\n\nPrice: €9.99 a month, refund within 14 days.\n\nYour code: 551341\n\nThe Example Team",
       "Price: €9.99 a month, refund within 14 days.", false},
      // Beside a labelled code, a sentence about a number of another kind
      // tells a detail; one that says when something was done to it, or
      // what was done with money, reports.
      {"Your code", "Hi,\n\nInvoice no. 20270000 is attached as a PDF.\n\nYour verification code: 551342\n\nThe Example Team",
       "Invoice no. 20270000 is attached as a PDF.", false},
      {"Your code",
       "Hi,\n\nOrder number 20270001 was cancelled today at 09:12.\n\nYour verification code: 551343\n\nThe Example Team",
       "Order number 20270001 was cancelled today at 09:12.", true},
      {"Your code",
       "Hi,\n\nInvoice no. 20270002 was refunded to your card.\n\nYour verification code: 551344\n\nThe Example Team",
       "Invoice no. 20270002 was refunded to your card.", true},
      {"Example", "Hi,\n\nInvoice no. 20270003 is attached as a PDF.\n\nThe Example Team",
       "Invoice no. 20270003 is attached as a PDF.", true},
      // A question reports nothing done; the statement does.
      {"Din kode", "Hej,\n\nEr adgangskoden blevet ændret? Bekræft det med koden nedenfor.\n\nDin sikkerhedskode: "
       "551326\n\nExample-teamet",
       "Er adgangskoden blevet ændret?", false},
      {"Din kode", "Hej,\n\nAdgangskoden er blevet ændret i dag kl. 09:12.\n\nDin sikkerhedskode: 551327\n\nExample-teamet",
       "Adgangskoden er blevet ændret i dag kl. 09:12.", true},
      {"Your code", "Hi,\n\nWas your password changed? Check it with the code below.\n\nYour code: 551328\n\nThe Example Team",
       "Was your password changed?", false},
      {"Your code", "Hi,\n\nWas your password changed?! Check it with the code below.\n\nYour code: 551339\n\nThe "
       "Example Team",
       "Was your password changed?!", false},
      {"Your code", "Hi,\n\nYour password has been reset?! Sign in again.\n\nYour code: 551338\n\nThe Example Team",
       "Your password has been reset?!", true},
      {"Your code",
       "Hi,\n\nYour password was changed from Leeds – was this you?\n\nYour code: 551332\n\nThe Example Team",
       "Your password was changed from Leeds – was this you?", true},
      {"Váš kód", "Dobrý den,\n\nVaše heslo bylo by změněno, kdybyste zadali kód níže.\n\nVáš ověřovací kód: "
       "551329\n\nTým Example",
       "Vaše heslo bylo by změněno, kdybyste zadali kód níže.", false},
      {"Váš kód", "Dobrý den,\n\nVaše heslo bylo dnes v 09:12 změněno.\n\nVáš ověřovací kód: 551330\n\nTým Example",
       "Vaše heslo bylo dnes v 09:12 změněno.", true},
      {"Your code", "Hi,\n\nBefore 09:12 today your email address was changed.\n\nYour code: 551331\n\nThe Example Team",
       "Before 09:12 today your email address was changed.", true},
      // The subject heads the mail; a lead that says why the code came.
      {"Sign in to Example", "Hi,\n\nYour verification code is 551320.\n\nThe Example Team", "Sign in to Example",
       false},
      {"Confirm your email",
       "Hi,\n\nSomeone created an Example account with this email address.\n\nYour verification code is "
       "551321.\n\nThe Example Team",
       "Someone created an Example account with this email address.", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reports(read_mail(sent(c.subject, c.body)), c.quote, c.proposed), c.reports) << c.quote;
  }
}

// Whether a paragraph of its own leads to a mail's code, read from where
// the code stands, whatever the words: a paragraph before the code's does;
// what leads to a code alone on its line, the sentence that asks for the
// code and what follows it do not.
TEST(MailReading, FindsALeadParagraphByWhereTheMailPutsItsCode) {
  struct Case {
    std::string name, subject, body;
    bool lead;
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
      {"a heading over the code", "Security alert", "Security alert\n\nYour code is 551234. Never share it.", false},
      {"a paragraph that leads to the code", "Your security code",
       "Account\nSecurity code\n\nPlease use the following security code for the account an***@example.test.\n\n"
       "Security code: 551234\n\nIf you don't recognise the account, you can remove your address from it.",
       false},
      {"a code in the subject only", "551234 is your code", "Hi,\n\nUse it to sign in.", false},
  };
  for (const Case& c : cases) {
    const MailReading mail = read_mail({1, c.subject, "Nordvik <no-reply@nordvik.test>", "", c.body});
    EXPECT_EQ(lead_paragraph_above(mail, codes), c.lead) << c.name;
  }
}

// What the mail's own words decide: a code keyword that labels a code, and
// an event named in what the mail says, never in its framing; the word for a
// code in a sentence that asks for the code labels it as plainly as a code
// keyword does, the word alone does not.
TEST(MailReading, ReadsItsDecisiveWordsInWhatTheMailSays) {
  const MailReading code = read_mail(sent("Your code", "Hi,\n\nYour verification code is 551234.\n\nThe Team"));
  EXPECT_EQ(code.codes, std::vector<std::string>{"551234"});
  EXPECT_EQ(code.keyword_codes, std::vector<std::string>{"551234"});
  EXPECT_FALSE(code.reports_event);
  ASSERT_TRUE(code.own_candidate);
  EXPECT_EQ(code.own_candidate->code, "551234");

  const MailReading asked = read_mail(sent("Your code", "Hi,\n\nEnter code 207461 to sign in.\n\nThe Team"));
  EXPECT_EQ(asked.codes, std::vector<std::string>{"207461"});
  EXPECT_EQ(asked.keyword_codes, std::vector<std::string>{"207461"});
  const MailReading word = read_mail(sent("Your code", "Hi,\n\nYour code: 207461\n\nThe Team"));
  EXPECT_EQ(word.codes, std::vector<std::string>{"207461"});
  EXPECT_TRUE(word.keyword_codes.empty());

  const MailReading notice = read_mail(sent("Security alert", "Hi,\n\nYour account has been suspended.\n\nThe Team"));
  EXPECT_TRUE(notice.reports_event);
  // A footer that names an event frames the mail; it reports nothing.
  const MailReading footer = read_mail(
      sent("Your code", "Hi,\n\nYour verification code is 551234.\n\nThe Team\n\n"
                        "All rights reserved. Sent because your account has been suspended."));
  EXPECT_FALSE(footer.reports_event);
}

// A number the AI service calls a code is held back wherever the mail
// writes it, whatever labels it, read through the invisible characters
// mailers put inside it; one whose kind the mail names is heard whole.
TEST(MailReading, HoldsBackWhatTheServiceCallsACodeUnlessTheMailNamesItsKind) {
  struct Case {
    std::string name, body, code;
    bool held;
  };
  const std::vector<Case> cases = {
      {"labelled with its circumflex", "Kôd za ponovno postavljanje lozinke: 320143", "320143", true},
      {"no label at all", "Via konfirmkodo estas 903 527.", "903527", true},
      {"split by a zero-width space", "Your code is 583\u200B014.", "583014", true},
      {"split by a soft hyphen", "Your code is 583\u00AD014.", "583014", true},
      {"split by an entity left in plain text", "Your code is 583&#8203;014.", "583014", true},
      {"an order number", "Your order number is 40718265.", "40718265", false},
      {"a customer number", "Ihre Kundennummer lautet 50921187.", "50921187", false},
      {"a date", "Your appointment is on 2027-03-04.", "20270304", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(holds(read_mail(sent("Mail", "Hello,\n\n" + c.body + "\n\nThe Team")), c.code), c.held) << c.name;
  }
  // Masked where it stands, its invisible characters with it.
  EXPECT_EQ(mask_codes("Your code is 583\u200B014.", {"583014"}), "Your code is ••••••.");
  EXPECT_EQ(mask_codes("Your code is 583&shy;014.", {"583014"}), "Your code is ••••••.");
}

// A candidate is grounded where the mail writes it in the line the model
// quotes, with nothing else code-like beside it and no kind of its own,
// whatever the label word; a table's label adds nothing it needs.
TEST(MailReading, GroundsACandidateInTheLineItsEvidenceQuotes) {
  struct Case {
    std::string name, body;
    CodeCandidate candidate;
    bool grounded;
    std::string subject = "Mail";
  };
  const std::vector<Case> cases = {
      {"a label of no table (Maltese)", "Il-kodiċi tad-dħul tiegħek: 348757",
       candidate("348757", "Il-kodiċi tad-dħul tiegħek: 348757"), true},
      {"a purpose phrase before the colon (Romanian)", "Codul pentru resetarea parolei: 482913",
       candidate("482913", "Codul pentru resetarea parolei: 482913"), true},
      {"a temporary password (Bulgarian)", "Вашата временна парола за вход е: 730419",
       candidate("730419", "Вашата временна парола за вход е: 730419"), true},
      {"alone on the line under the quote", "Enter the following code to confirm your address.\n\n615 092",
       candidate("615092", "Enter the following code to confirm your address."), true},
      {"beside another number", "Use 482913 or 551234 to sign in.",
       candidate("482913", "Use 482913 or 551234 to sign in."), false},
      {"a barcode", "Barcode 571204", candidate("571204", "Barcode 571204"), false},
      {"a booking code", "Your booking code is ABC123.", candidate("ABC123", "Your booking code is ABC123."), false},
      {"a quote that does not hold it", "Your code is 482913.\n\nIt expires soon.",
       candidate("482913", "It expires soon."), false},
      {"a second labelled code", "Your verification code is 482913. Your PIN is 1234; backup code: 551234.",
       candidate("482913", "Your verification code is 482913."), false},
      // Another code labelled on a line of its own leaves the quoted one the
      // code; a number with a label of its own beside the code is that
      // label's.
      {"a second code elsewhere", "Your verification code is 482913.\n\nYour PIN reminder code is 1234.",
       candidate("482913", "Your verification code is 482913."), true},
      {"a customer number between the label and the code", "Verification code for customer no. 88120453: 551234",
       candidate("551234", "Verification code for customer no. 88120453: 551234"), true},
      {"the customer number", "Verification code for customer no. 88120453: 551234",
       candidate("88120453", "Verification code for customer no. 88120453: 551234"), false},
      // Digit groups a label joins into one code; a phone number; a list.
      {"three groups after a label", "Your sign-in code: 48 29 13", candidate("482913", "Your sign-in code: 48 29 13"),
       true},
      {"digits spaced one by one", "Your verification code is 4 8 2 9 1 3.",
       candidate("482913", "Your verification code is 4 8 2 9 1 3."), true},
      {"a phone number", "Call us on 213 456 789.", candidate("213456789", "Call us on 213 456 789."), false},
      {"one of a list of backup codes", "Your backup codes:\n\n4829 1735\n6610 2948\n7351 0826",
       candidate("48291735", "4829 1735"), false},
      // The words beside a code, not those further off: a price beside a
      // code a keyword labels is a payment's; beside the bare word for a
      // code, a discount's; a kind named in the paragraph next to it.
      {"a price beside a keyword's code", "You are paying £49.90 to Example.\n\nYour verification code: K7Q2ZM",
       candidate("K7Q2ZM", "Your verification code: K7Q2ZM"), true},
      {"a share beside the bare word's code", "Get 20% off this weekend.\n\nCode: ETE20",
       candidate("ETE20", "Code: ETE20"), false},
      // A label that says the code's kind keeps it whatever share the
      // paragraph beside it offers; a share in its own paragraph does not.
      {"a share beside a keyword's code", "Get 20% off this weekend.\n\nYour verification code: K7Q2ZM",
       candidate("K7Q2ZM", "Your verification code: K7Q2ZM"), true},
      {"a voucher's share after a compound label's code",
       "Via kontrolkodo estas A2A2A2.\n\nNova: aldonu rabatkodon ĉe la pago kaj ŝparu 10 %.",
       candidate("A2A2A2", "Via kontrolkodo estas A2A2A2."), true},
      {"a share in a compound label's own paragraph", "Via kontrolkodo estas A2A2A2 kaj ŝparu 10 %.",
       candidate("A2A2A2", "Via kontrolkodo estas A2A2A2 kaj ŝparu 10 %."), false},
      {"a share beside a discount compound's code", "Get 20% off this weekend.\n\nIhr Gutscheincode: ETE20",
       candidate("ETE20", "Ihr Gutscheincode: ETE20"), false},
      // The compound or the word right beside the word for a code names its
      // kind; the same word elsewhere in the label names nothing.
      {"a share beside a bonus compound's code", "Get 20% off this weekend.\n\nIhr Bonuscode: ETE20",
       candidate("ETE20", "Ihr Bonuscode: ETE20"), false},
      {"a bonus programme's confirmation code", "Ihr Bestätigungscode für das Bonusprogramm: 482913",
       candidate("482913", "Ihr Bestätigungscode für das Bonusprogramm: 482913"), true},
      {"a share beside a bonus code", "Get 20% off this weekend.\n\nYour bonus code: ETE20",
       candidate("ETE20", "Your bonus code: ETE20"), false},
      {"a bonus club's sign-in code", "Your sign-in code for the Velmora Bonus club: 482913",
       candidate("482913", "Your sign-in code for the Velmora Bonus club: 482913"), true},
      {"a share beside a code bonus", "Profitez de 20 % de réduction.\n\nVotre code bonus : ETE20",
       candidate("ETE20", "Votre code bonus : ETE20"), false},
      {"a share beside a code bonus (Spanish)", "Ahorra un 20 % este fin de semana.\n\nTu código bonus: ETE20",
       candidate("ETE20", "Tu código bonus: ETE20"), false},
      {"a share beside a coupon code (Turkish)", "Bu hafta %20 indirim.\n\nKupon kodunuz: ETE20",
       candidate("ETE20", "Kupon kodunuz: ETE20"), false},
      {"a share beside a bonus compound (Swedish)", "Få 20 % rabatt i helgen.\n\nDin bonuskod: ETE20",
       candidate("ETE20", "Din bonuskod: ETE20"), false},
      {"a sign-in compound (Swedish)", "Din inloggningskod till bonusprogrammet: 482913",
       candidate("482913", "Din inloggningskod till bonusprogrammet: 482913"), true},
      {"a kind in the next paragraph", "Code: RB58213\n\nPlease quote your booking code when you call us.",
       candidate("RB58213", "Code: RB58213"), false},
      {"a voucher further off", "Code: 551234\n\nIt expires in 10 minutes.\n\nIt works only on our site."
       "\n\nNew: add a voucher code at checkout and get 10% off.",
       candidate("551234", "Code: 551234"), true},
      {"asked for beside a kind", "Enter code 551234 to sign in.\n\nGot a promo code? Add it at checkout.",
       candidate("551234", "Enter code 551234 to sign in."), true},
      // A date or a time in its sentence is no second code beside a code
      // only the subject's keyword labels.
      {"beside a dotted date", "Here it is: 482913 (sent 09:12, 03.03.2027).",
       candidate("482913", "Here it is: 482913 (sent 09:12, 03.03.2027)."), true, "Your verification code"},
      {"beside a dashed date", "We sent you 482913 on 2027-03-03 at 09:12.",
       candidate("482913", "We sent you 482913 on 2027-03-03 at 09:12."), true, "Your verification code"},
      {"beside a slashed date", "We sent you 482913 on 03/03/2027.",
       candidate("482913", "We sent you 482913 on 03/03/2027."), true, "Your verification code"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grounds(read_mail(sent(c.subject, "Hello,\n\n" + c.body + "\n\nThe Team")), c.candidate), c.grounded)
        << c.name;
  }
}

}  // namespace
}  // namespace tovu::domain::mail_policy
