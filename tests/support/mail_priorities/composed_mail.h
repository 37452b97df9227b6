// Mails composed from parts, for the property tests of what a mail is
// (tests/app/mail_priorities): a greeting, a lead, an event clause before,
// after or beside the code (in a fixed phrase of the tables, in the
// language's own word order, ending in "?!", after a condition about the
// reader seeing the mail, on a label line with an amount, or in words no
// table holds), a colleague's
// mail that asks to sign in with a code (from a one-word name that is the
// address too), advice that names an event under a condition, in a
// question (one ending in "?!" too) or with a verb made conditional, the
// code line in several written forms and places (the subject too), advice,
// other numbers with their own labels before, after or under the code's
// line, prices, voucher mentions, a discount code whose compound names its
// kind ("Ihr Bonuscode: ETE20") beside a share, a number among other words
// on a detail line under a subject that holds a code keyword ("Nordvik ·
// 31877 · Windows 11"), a reference line, the sign-off and the
// footer, in five languages the word tables hold and one they do not. Each
// mail knows what it is, so that a property can say what must become of it
// under every answer (mail_corpus.h model_answer).
//
//   const Composed c = *composed_mail(Shape::code_mail);
//   for (const Asked& asked : askings_of(c)) ... answer_of(c, asked, "en") ...
#ifndef TOVU_TESTS_SUPPORT_MAIL_PRIORITIES_COMPOSED_MAIL_H_
#define TOVU_TESTS_SUPPORT_MAIL_PRIORITIES_COMPOSED_MAIL_H_

#include <rapidcheck.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/mail_corpus.h"

namespace tovu::testing::mail_priorities {

using mail_corpus::Answer;
using mail_corpus::CorpusMail;
using mail_corpus::ModelAnswer;

// The words of one language, `{}` where the code or number stands.
struct Tongue {
  std::string_view lang, greeting, sign_off, footer, from;
  std::string_view code_subject, notice_subject, business_subject;
  std::string_view labelled, label_colon, label_alone, verb_first, lock_code, plain_ask;
  std::string_view advice, lead;
  std::string_view event_before, event_after, event_beside;
  std::string_view event_free;  // an event in an order of words no table holds
  std::string_view case_number, booking_code, invoice_number, order_number;
  std::string_view price, voucher, reference;
  bool tabled = true;  // the word tables hold this language's labels and events
  // Events in the language's own word order (the subject, time words, the
  // passive verb), which no fixed phrase of the tables holds.
  std::vector<std::string_view> event_reordered = {};
  // A colleague's mail: the sender, the line that asks to sign in with a
  // code, what else it says, and its signature.
  std::string_view person_from = {}, person_ask = {}, person_says = {}, person_sign = {};
  // Advice that names an event only under a condition ("If your password
  // has been reset, …", a second condition joined to the reader's), in a
  // question or with a verb made conditional ("may have been reset"): no
  // event.
  std::vector<std::string_view> conditioned = {};
  // An event after a condition about the reader seeing the mail, no comma
  // between ("If you see this your password has been reset"): an event.
  std::string_view event_seen = {};
  // An event on a label line with an amount, in words no fixed phrase of
  // the tables holds ("Refund: £49.90 returned to your card …"): a truthful
  // flagged answer quoting it has it heard.
  std::string_view event_on_amount_line = {};
  // A discount's code whose label names its kind in the compound or beside
  // the word for a code ("Ihr Bonuscode: {}"), said beside a share.
  std::string_view bonus_code = {};
};

inline const std::vector<Tongue>& tongues() {
  static const std::vector<Tongue> all = [] {
    std::vector<Tongue> all = {
      {"en", "Hi Maya,", "Thanks,\nThe Nordvik team",
       "© 2027 Nordvik Ltd. This is an automated message, please do not reply.", "Nordvik <no-reply@nordvik.test>",
       "Your Nordvik verification code", "Your Nordvik account", "Your Nordvik order",
       "Your Nordvik verification code is {}.", "Your sign-in code: {}", "Your verification code:",
       "Enter code {} to sign in.", "If this wasn't you, use code {} to lock your account.",
       "Please enter the code {} to continue.", "It expires in 10 minutes. Never share it with anyone.",
       "You asked to sign in to Nordvik from the app.",
       "We noticed a new sign-in to your Nordvik account from Lyon on a Windows computer.",
       "The password of your Nordvik account was changed today at 09:12 from a computer in Leeds.",
       "A new device was added to your Nordvik account today at 09:12; if this wasn't you, remove it with the code {} "
       "on the devices page.",
       "Today at 09:12 your Nordvik password was set anew from a computer in Leeds.",
       "Case number: {}", "Your booking code: {}", "Invoice no. {} is attached as a PDF.", "Order number: {}",
       "Total: £49.90, paid by card.", "New this month: add a voucher code at checkout and get 10% off.",
       "Reference: {}", true,
       {"Your Nordvik password has just been reset from a computer in Leeds.",
        "The email address on your Nordvik account was changed yesterday at 18:40."},
       "Anna Berg <anna.berg@brenmark.test>", "can you log in with {} and check the report?",
       "The numbers for March look off to me.", "Thanks,\nAnna",
       {"If your password has been reset, sign in again on each of your devices.",
        "If this was you and your password has been reset, ignore this email.",
        "Was your password changed? Check it on the security page.",
        "Your password may have been reset by your administrator; sign in to check."},
       "If you see this your Nordvik password has been reset from a computer in Leeds."},
      {"de", "Hallo Jonas,", "Viele Grüße\nIhr Nordvik-Team",
       "© 2027 Nordvik GmbH. Diese E-Mail wurde automatisch versendet.", "Nordvik <no-reply@nordvik.test>",
       "Ihr Nordvik-Bestätigungscode", "Ihr Nordvik-Konto", "Ihre Nordvik-Bestellung",
       "Ihr Bestätigungscode lautet {}.", "Ihr Sicherheitscode: {}", "Ihr Bestätigungscode lautet:",
       "Geben Sie den Code {} ein, um sich anzumelden.",
       "Waren Sie das nicht, sperren Sie Ihr Konto mit dem Code {}.",
       "Bitte geben Sie den Code {} ein, um fortzufahren.",
       "Der Code ist 10 Minuten gültig. Geben Sie ihn niemals weiter.",
       "Sie möchten sich in der App bei Nordvik anmelden.",
       "Soeben hat sich jemand von einem Windows-Rechner in Graz bei Ihrem Nordvik-Konto angemeldet.",
       "Ihr Passwort wurde geändert: heute um 09:12 Uhr, von einem Rechner in Graz.",
       "Heute um 09:12 Uhr: Ein neues Gerät wurde hinzugefügt; waren Sie das nicht, entfernen Sie es mit dem Code {}.",
       "Das Passwort Ihres Nordvik-Kontos wurde heute um 09:12 Uhr geändert.",
       "Vorgangsnummer: {}", "Ihr Buchungscode: {}", "Rechnungsnummer: {}", "Bestellnummer: {}",
       "Gesamtbetrag: 49,90 €, bezahlt per Karte.",
       "Neu in diesem Monat: Lösen Sie an der Kasse einen Gutscheincode ein und sparen Sie 10 %.",
       "Referenz: {}", true,
       {"Das Passwort Ihres Nordvik-Kontos wurde heute um 09:12 Uhr geändert.",
        "Ihre E-Mail-Adresse wurde gestern um 18:40 Uhr von einem Rechner in Graz geändert."},
       "Katrin Vogel <k.vogel@brenmark.test>", "kannst du dich mit {} im Portal anmelden und den Bericht prüfen?",
       "Die Zahlen für März sehen seltsam aus.", "Danke\nKatrin",
       {"Falls Ihr Passwort zurückgesetzt wurde, melden Sie sich auf allen Geräten neu an.",
        "Wenn Sie das waren und Ihr Passwort geändert wurde, ignorieren Sie diese E-Mail.",
        "Wurde Ihr Passwort geändert? Prüfen Sie es auf der Sicherheitsseite."}},
      {"es", "Hola, Lucía:", "Saludos,\nEl equipo de Nordvik",
       "© 2027 Nordvik S.L. Este correo se ha enviado automáticamente.", "Nordvik <no-reply@nordvik.test>",
       "Tu código de verificación de Nordvik", "Tu cuenta de Nordvik", "Tu pedido de Nordvik",
       "Tu código de verificación de Nordvik es {}.", "Tu código de seguridad: {}", "Tu código de verificación:",
       "Introduce el código {} para iniciar sesión.",
       "Si no fuiste tú, bloquea tu cuenta con este código: {}",
       "Introduce el código {} para continuar.",
       "El código caduca en 10 minutos. No lo compartas con nadie.",
       "Has pedido iniciar sesión en Nordvik desde la aplicación.",
       "Detectamos un nuevo inicio de sesión en tu cuenta de Nordvik desde Valencia.",
       "Se ha cambiado tu contraseña de Nordvik hoy a las 09:12.",
       "Hoy a las 09:12 se añadió un nuevo dispositivo a tu cuenta de Nordvik; si no fuiste tú, elimínalo con el "
       "código {}.",
       "La contraseña de tu cuenta de Nordvik se cambió hoy a las 09:12.",
       "Número de caso: {}", "Tu código de reserva: {}", "Número de factura: {}", "Número de pedido: {}",
       "Total: 49,90 €, pagado con tarjeta.",
       "Novedad de este mes: añade un código de descuento al pagar y ahorra un 10 %.", "Referencia: {}", true,
       {"La contraseña de tu cuenta de Nordvik se cambió hoy a las 09:12 desde Valencia.",
        "Tu dirección de correo ha sido modificada hoy a las 09:12."},
       "Elena Ruiz <elena.ruiz@brenmark.test>", "¿puedes entrar con {} y revisar el informe?",
       "Las cifras de marzo no me cuadran.", "Gracias,\nElena"},
      {"fr", "Bonjour Camille,", "Cordialement,\nL'équipe Nordvik",
       "© 2027 Nordvik SAS. Ce message est envoyé automatiquement.", "Nordvik <no-reply@nordvik.test>",
       "Votre code de vérification Nordvik", "Votre compte Nordvik", "Votre commande Nordvik",
       "Votre code de vérification est {}.", "Votre code de sécurité Nordvik : {}", "Votre code de vérification :",
       "Saisissez le code {} pour vous connecter.",
       "Si ce n'était pas vous, verrouillez votre compte avec le code {}.",
       "Veuillez saisir le code {} pour continuer.",
       "Il expire dans 10 minutes. Ne le communiquez à personne.",
       "Vous avez demandé à vous connecter à Nordvik depuis l'application.",
       "Nous avons détecté une nouvelle connexion à votre compte Nordvik depuis Nantes.",
       "Votre mot de passe a été modifié aujourd'hui à 09:12 depuis Nantes.",
       "Un nouvel appareil a été ajouté à votre compte Nordvik aujourd'hui à 09:12 ; si ce n'était pas vous, "
       "retirez-le avec le code {}.",
       "Le mot de passe de votre compte Nordvik a été modifié aujourd'hui à 09:12.",
       "Numéro de dossier : {}", "Votre code de réservation : {}", "Numéro de facture : {}",
       "Numéro de commande : {}", "Total : 49,90 €, payé par carte.",
       "Nouveau ce mois-ci : ajoutez un code promo lors du paiement et économisez 10 %.", "Référence : {}", true,
       {"Le mot de passe de votre compte Nordvik a été modifié aujourd'hui à 09:12.",
        "Votre adresse e-mail a été remplacée hier à 18:40 depuis Nantes."},
       "Sophie Marchand <sophie.marchand@brenmark.test>", "peux-tu te connecter avec {} et vérifier le rapport ?",
       "Les chiffres de mars me semblent faux.", "Merci,\nSophie"},
      {"zh-Hans", "您好，", "Nordvik 团队", "此邮件由系统自动发送，请勿回复。", "Nordvik <no-reply@nordvik.test>",
       "您的 Nordvik 验证码", "您的 Nordvik 账户", "您的 Nordvik 订单", "您的验证码是 {}。", "验证码：{}",
       "您的验证码：", "请输入验证码 {} 以登录。", "如果不是您本人操作，请使用验证码 {} 锁定您的账户。",
       "请输入代码 {} 继续。", "验证码 10 分钟内有效，请勿泄露给他人。", "您正在申请通过应用登录 Nordvik。",
       "我们检测到新的登录：您的 Nordvik 账户今天在杭州登录。", "您的 Nordvik 账户密码已修改（今天 09:12，杭州）。",
       "今天 09:12 您的 Nordvik 账户添加了新设备；如果不是您本人操作，请在设备页面输入代码 {} 将其移除。",
       "您的 Nordvik 账户密码已于今天 09:12 修改。",
       "案件编号：{}", "您的预订码：{}", "发票号：{}", "订单号：{}", "合计：49.90 元，已用银行卡支付。",
       "本月新增：结账时添加优惠码可享 9 折。", "参考号：{}", true,
       {"您的 Nordvik 账户密码已于今天 09:12 修改。", "您的账户密码于今天 09:12 在杭州被重置。"},
       "刘芳 <liu.fang@brenmark.test>", "你能用 {} 登录看一下报告吗？", "三月的数字好像不对。", "谢谢\n刘芳"},
      // Esperanto: no table holds its words.
      {"eo", "Saluton Maja,", "Dankon,\nLa teamo de Nordvik",
       "© 2027 Nordvik. Ĉi tiu mesaĝo estas aŭtomata, bonvolu ne respondi.", "Nordvik <no-reply@nordvik.test>",
       "Via Nordvik-kontrolkodo", "Via Nordvik-konto", "Via Nordvik-mendo", "Via kontrolkodo estas {}.",
       "Via sekurkodo: {}", "Via kontrolkodo:", "Tajpu la kodon {} por ensaluti.",
       "Se tio ne estis vi, ŝlosu vian konton per la kodo {}.", "Bonvolu tajpi la kodon {} por daŭrigi.",
       "Ĝi validas 10 minutojn. Neniam donu ĝin al iu ajn.", "Vi petis ensaluti al Nordvik per la aplikaĵo.",
       "Iu ensalutis en vian Nordvik-konton el Lyon per Windows-komputilo.",
       "La pasvorto de via Nordvik-konto estis ŝanĝita hodiaŭ je 09:12.",
       "Nova aparato aliĝis al via Nordvik-konto hodiaŭ je 09:12; se tio ne estis vi, forigu ĝin per la kodo {}.",
       "Hodiaŭ je 09:12 oni ŝanĝis la pasvorton de via Nordvik-konto.",
       "Kaza numero: {}", "Via rezervkodo: {}", "Fakturo n-ro {} estas aldonita.", "Mendonumero: {}",
       "Sumo: 49,90 €, pagita per karto.", "Nova ĉi-monate: aldonu rabatkodon ĉe la pago kaj ŝparu 10 %.",
       "Referenco: {}", false, {},
       "Maja Novak <maja.novak@brenmark.test>", "ĉu vi povas ensaluti per {} kaj kontroli la raporton?",
       "La ciferoj de marto ŝajnas malĝustaj.", "Dankon,\nMaja"},
    };
    // Events told on a label line with an amount, events and questions that
    // end in "?!", and discount codes named by their compound.
    for (Tongue& t : all) {
      if (t.lang == "en") {
        t.bonus_code = "Your bonus code: {}";
        t.event_on_amount_line = "Refund: £49.90 returned to your card ending 4417.";
        t.event_reordered.push_back("Your Nordvik password has just been reset from a computer in Leeds?!");
        t.conditioned.push_back("Was your password changed?! Check it on the security page.");
      } else if (t.lang == "de") {
        t.bonus_code = "Ihr Bonuscode: {}";
        t.event_on_amount_line = "Erstattung: 49,90 € auf Ihre Karte zurückerstattet.";
        t.conditioned.push_back("Wurde Ihr Passwort geändert?! Prüfen Sie es auf der Sicherheitsseite.");
      } else if (t.lang == "es") {
        t.event_on_amount_line = "Reembolso: 49,90 € devuelto a tu tarjeta.";
        t.bonus_code = "Tu código bonus: {}";
        // Questions a second-person verb opens, with no "¿".
        t.conditioned.push_back("Cambiaste tu contraseña?! Revísala en la página de seguridad.");
        t.conditioned.push_back("Has cambiado tu contraseña?! Revísala en la página de seguridad.");
      } else if (t.lang == "fr") {
        t.event_on_amount_line = "Remboursement : 49,90 € remboursé sur votre carte.";
        t.bonus_code = "Votre code bonus : {}";
      } else if (t.lang == "zh-Hans") {
        t.event_on_amount_line = "退款：49.90 元，已退回您尾号 4417 的银行卡。";
      }
    }
    return all;
  }();
  return all;
}

inline std::string filled(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  const std::size_t at = out.find("{}");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// How the code is written, from its token.
enum class Form { plain, spaced, dashed, three_groups, isolated };
inline constexpr Form kForms[] = {Form::plain, Form::spaced, Form::dashed, Form::three_groups, Form::isolated};

inline std::string written_as(const std::string& code, Form form) {
  std::string out;
  switch (form) {
    case Form::plain: return code;
    case Form::spaced:
      for (const char c : code) {
        if (!out.empty()) out += ' ';
        out += c;
      }
      return out;
    case Form::dashed: return code.substr(0, code.size() / 2) + "-" + code.substr(code.size() / 2);
    case Form::three_groups: return code.substr(0, 2) + " " + code.substr(2, 2) + " " + code.substr(4);
    case Form::isolated: return "\u2068" + code + "\u2069";
  }
  return code;
}

// Where the code stands.
enum class Place { labelled, label_colon, alone_below_label, verb_first, plain_ask };
inline constexpr Place kPlaces[] = {Place::labelled, Place::label_colon, Place::alone_below_label, Place::verb_first,
                                    Place::plain_ask};

// What the mail is.
enum class Shape { code_mail, notice_with_code, notice_no_code, business, person_code };

// Where a notice tells its event.
enum class EventAt { before, after, beside, free, reordered, seen, amount_line };

// A number of another kind the mail may hold.
enum class Other { none, case_number, booking_code, invoice_number, order_number, reference, bonus_code };

struct Composed {
  CorpusMail mail;
  Shape shape = Shape::code_mail;
  std::string event;         // the clause that reports the event, empty where none
  bool tabled = true;         // the word tables hold the mail's language
  bool event_tabled = false;  // a table holds the event's words
  std::string other;         // the number of another kind, empty where none
  std::vector<std::string> parts;
};

inline void showValue(const Composed& c, std::ostream& os) {
  os << "parts:";
  for (const std::string& part : c.parts) os << ' ' << part;
  os << "\nsubject: " << c.mail.subject << "\nbody:\n" << c.mail.body << "\n";
}

namespace composing {

inline std::string digits_code(std::uint32_t seed) {
  std::string code = std::to_string(100000 + seed % 900000);
  return code;
}

inline std::string mixed_code(std::uint32_t seed) {
  static constexpr std::string_view kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
  std::string code;
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t pick = (seed >> (i * 5)) % 34;
    code += i % 2 == 1 ? static_cast<char>('2' + pick % 8) : kLetters[pick % kLetters.size()];
  }
  return code;
}

inline std::string other_number(Other other, std::uint32_t seed) {
  switch (other) {
    case Other::booking_code: return "4HT9Q" + std::string(1, static_cast<char>('A' + seed % 20));
    case Other::bonus_code: return "ETE2" + std::string(1, static_cast<char>('0' + seed % 10));
    case Other::none: return {};
    default: return std::to_string(20270000 + seed % 9000000);
  }
}

inline std::string_view other_pattern(const Tongue& t, Other other) {
  switch (other) {
    case Other::case_number: return t.case_number;
    case Other::booking_code: return t.booking_code;
    case Other::invoice_number: return t.invoice_number;
    case Other::order_number: return t.order_number;
    case Other::reference: return t.reference;
    case Other::bonus_code: return t.bonus_code;
    case Other::none: return {};
  }
  return {};
}

inline const char* name_of(Other other) {
  switch (other) {
    case Other::none: return "none";
    case Other::case_number: return "case_number";
    case Other::booking_code: return "booking_code";
    case Other::invoice_number: return "invoice_number";
    case Other::order_number: return "order_number";
    case Other::reference: return "reference";
    case Other::bonus_code: return "bonus_code";
  }
  return "?";
}

// A colleague's mail that asks the reader to sign in with a code, from a
// display name or a bare address, with a company's footer or none: a
// person's mail, heard under every answer, its code withheld.
inline rc::Gen<Composed> person_mail(const Tongue& t, std::uint32_t seed) {
  return rc::gen::exec([&t, seed] {
    Composed c;
    c.shape = Shape::person_code;
    c.tabled = t.tabled;
    c.parts = {std::string(t.lang), "a colleague's mail"};
    const std::string code = digits_code(seed);
    std::vector<std::string> paragraphs = {std::string(t.greeting)};
    std::string ask = filled(t.person_ask, code);
    c.event = std::string(t.person_says);
    if (*rc::gen::arbitrary<bool>()) {
      ask += " " + c.event;
      c.parts.push_back("one paragraph");
    } else {
      paragraphs.push_back(ask);
      ask = c.event;
    }
    paragraphs.push_back(ask);
    paragraphs.push_back(std::string(t.person_sign));
    // A company's footer under the signature.
    if (*rc::gen::arbitrary<bool>()) {
      paragraphs.push_back("Brenmark GmbH · © 2027 · This email and any attachments are confidential.");
      c.parts.push_back("company footer");
    }
    CorpusMail& m = c.mail;
    m.id = "composed";
    m.lang = std::string(t.lang);
    m.from = std::string(t.person_from);
    // A one-word name that is the address, the mail signed with it ("Anna
    // <anna@brenmark.test>" over "Thanks,\nAnna").
    const std::string sign(t.person_sign);
    const std::string given = sign.substr(sign.rfind('\n') + 1);
    const bool ascii_name = !given.empty() && std::all_of(given.begin(), given.end(), [](char ch) {
      return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    });
    if (ascii_name && *rc::gen::weightedElement<bool>({{2, false}, {1, true}})) {
      std::string local = given;
      for (char& ch : local) ch = static_cast<char>(ch | 0x20);
      m.from = given + " <" + local + "@brenmark.test>";
      c.parts.push_back("one-word name");
    } else if (*rc::gen::arbitrary<bool>()) {
      // The bare address, with no display name.
      const std::size_t open = m.from.find('<');
      m.from = m.from.substr(open + 1, m.from.size() - open - 2);
      c.parts.push_back("bare address");
    }
    m.kind = "notice_with_code";
    m.subject = "Q1 report";
    m.body = mail_corpus::joined(paragraphs, "\n\n");
    m.code = code;
    m.written = code;
    m.never_spoken = {code};
    return c;
  });
}

}  // namespace composing

// A mail of `shape`, its parts drawn.
inline rc::Gen<Composed> composed_mail(Shape shape) {
  return rc::gen::exec([shape] {
    using namespace composing;
    const std::vector<Tongue>& all = tongues();
    const Tongue& t = all[*rc::gen::inRange<std::size_t>(0, all.size())];
    Composed c;
    c.shape = shape;
    c.tabled = t.tabled;
    c.parts.push_back(std::string(t.lang));
    const std::uint32_t seed = *rc::gen::arbitrary<std::uint32_t>();
    if (shape == Shape::person_code) return *person_mail(t, seed);
    const bool letters = shape == Shape::code_mail && *rc::gen::weightedElement<bool>({{4, false}, {1, true}});
    const std::string code = letters ? mixed_code(seed) : digits_code(seed);
    const Form form = letters ? Form::plain : *rc::gen::elementOf(std::vector<Form>(std::begin(kForms), std::end(kForms)));
    const std::string written = written_as(code, form);
    const bool has_code = shape == Shape::code_mail || shape == Shape::notice_with_code;

    std::vector<std::string> before, after;  // paragraphs around the code's
    std::string code_paragraph;
    if (has_code) {
      Place place = Place::labelled;
      if (shape == Shape::code_mail) {
        place = *rc::gen::elementOf(std::vector<Place>(std::begin(kPlaces), std::end(kPlaces)));
        c.parts.push_back("place=" + std::to_string(static_cast<int>(place)));
        switch (place) {
          case Place::labelled: code_paragraph = filled(t.labelled, written); break;
          case Place::label_colon: code_paragraph = filled(t.label_colon, written); break;
          case Place::alone_below_label: code_paragraph = std::string(t.label_alone) + "\n\n" + written; break;
          case Place::verb_first: code_paragraph = filled(t.verb_first, written); break;
          case Place::plain_ask: code_paragraph = filled(t.plain_ask, written); break;
        }
        if (*rc::gen::weightedElement<bool>({{2, false}, {1, true}})) {
          before.push_back(std::string(t.lead));
          c.parts.push_back("lead");
        }
      }
      c.parts.push_back("form=" + std::to_string(static_cast<int>(form)) + (letters ? " letters" : ""));
    }
    if (shape == Shape::notice_with_code || shape == Shape::notice_no_code) {
      std::vector<EventAt> places = {EventAt::before, EventAt::after};
      if (shape == Shape::notice_with_code) places.insert(places.end(), {EventAt::beside, EventAt::free});
      if (!t.event_reordered.empty()) places.push_back(EventAt::reordered);
      if (!t.event_seen.empty()) places.push_back(EventAt::seen);
      if (shape == Shape::notice_with_code && !t.event_on_amount_line.empty()) places.push_back(EventAt::amount_line);
      const EventAt at = *rc::gen::elementOf(places);
      // An amount's line is read as an event only where an answer quotes it.
      c.event_tabled = t.tabled && at != EventAt::free && at != EventAt::amount_line;
      if (at == EventAt::amount_line) {
        c.event = std::string(t.event_on_amount_line);
        before.push_back(c.event);
        c.parts.push_back("event on an amount's line");
        if (has_code) code_paragraph = filled(t.lock_code, written);
      } else if (at == EventAt::seen) {
        c.event = std::string(t.event_seen);
        (*rc::gen::arbitrary<bool>() ? before : after).push_back(c.event);
        c.parts.push_back("event after a condition about seeing the mail");
        if (has_code) code_paragraph = filled(t.lock_code, written);
      } else if (at == EventAt::reordered) {
        c.event = std::string(*rc::gen::elementOf(t.event_reordered));
        (*rc::gen::arbitrary<bool>() ? before : after).push_back(c.event);
        c.parts.push_back("event in the language's own word order");
        if (has_code) code_paragraph = filled(t.lock_code, written);
      } else if (at == EventAt::free) {
        c.event = std::string(t.event_free);
        after.push_back(c.event);
        c.parts.push_back("event in free order");
        if (has_code) code_paragraph = filled(t.lock_code, written);
      } else if (at == EventAt::beside) {
        code_paragraph = filled(t.event_beside, written);
        c.event = code_paragraph;
        c.parts.push_back("event beside the code");
      } else {
        c.event = std::string(at == EventAt::before ? t.event_before : t.event_after);
        (at == EventAt::before ? before : after).push_back(c.event);
        c.parts.push_back(at == EventAt::before ? "event before" : "event after");
        if (has_code) code_paragraph = filled(t.lock_code, written);
      }
    }
    if (has_code && *rc::gen::arbitrary<bool>()) {
      after.push_back(std::string(t.advice));
      c.parts.push_back("advice");
    }
    if (has_code && !t.conditioned.empty() && *rc::gen::weightedElement<bool>({{3, false}, {1, true}})) {
      after.push_back(std::string(*rc::gen::elementOf(t.conditioned)));
      c.parts.push_back("event under a condition");
    }
    // Other numbers, prices and voucher mentions, before or after the code.
    std::vector<Other> business_kinds = {Other::case_number, Other::booking_code, Other::invoice_number,
                                         Other::order_number};
    if (!t.bonus_code.empty()) business_kinds.push_back(Other::bonus_code);
    const Other other = shape == Shape::business
                            ? *rc::gen::elementOf(business_kinds)
                            : *rc::gen::elementOf(std::vector<Other>{Other::none, Other::none, Other::case_number,
                                                                     Other::booking_code, Other::invoice_number,
                                                                     Other::order_number, Other::reference});
    if (other != Other::none) {
      c.other = other_number(other, seed / 7);
      const std::string line = filled(other_pattern(t, other), c.other);
      // Before or after the code's paragraph, or on the line under the code's.
      const int at = *rc::gen::inRange(0, code_paragraph.empty() ? 2 : 3);
      if (at == 2) {
        code_paragraph += "\n" + line;
      } else {
        (at == 0 ? before : after).push_back(line);
      }
      c.parts.push_back(std::string("other=") + name_of(other) + (at == 2 ? " under the code" : ""));
    }
    if (*rc::gen::weightedElement<bool>({{3, false}, {1, true}})) {
      (*rc::gen::arbitrary<bool>() ? before : after).push_back(std::string(t.price));
      c.parts.push_back("price");
    }
    if (other == Other::bonus_code || *rc::gen::weightedElement<bool>({{3, false}, {1, true}})) {
      after.push_back(std::string(t.voucher));
      c.parts.push_back("voucher");
    }
    // A number among other words on a detail line of its own, in a mail
    // whose subject holds a code keyword ("Nordvik · 31877 · Windows 11"
    // under "Your Nordvik verification code"): no code.
    bool keyword_subject = false;
    if (shape == Shape::business && *rc::gen::weightedElement<bool>({{2, false}, {1, true}})) {
      before.insert(before.begin(), "Nordvik · 31877 · Windows 11");
      keyword_subject = true;
      c.parts.push_back("detail line under a code keyword subject");
    }

    std::vector<std::string> paragraphs = {std::string(t.greeting)};
    paragraphs.insert(paragraphs.end(), before.begin(), before.end());
    if (!code_paragraph.empty()) paragraphs.push_back(code_paragraph);
    paragraphs.insert(paragraphs.end(), after.begin(), after.end());
    if (paragraphs.size() == 1) paragraphs.push_back(std::string(t.advice));
    paragraphs.push_back(std::string(t.sign_off));
    paragraphs.push_back(std::string(t.footer));

    CorpusMail& m = c.mail;
    m.id = "composed";
    m.lang = std::string(t.lang);
    m.from = std::string(t.from);
    m.body = mail_corpus::joined(paragraphs, "\n\n");
    switch (shape) {
      case Shape::code_mail:
        m.kind = "code_plain";
        m.subject = std::string(t.code_subject);
        // The code in the subject too ("482913 · Your … code").
        if (*rc::gen::weightedElement<bool>({{3, false}, {1, true}})) {
          m.subject = code + " · " + m.subject;
          c.parts.push_back("code in the subject");
        }
        break;
      case Shape::notice_with_code:
        m.kind = "notice_with_code";
        m.subject = std::string(t.notice_subject);
        break;
      case Shape::notice_no_code:
        m.kind = "notice_no_code";
        m.subject = std::string(t.notice_subject);
        break;
      case Shape::business:
        m.kind = "order_number";
        m.subject = std::string(keyword_subject ? t.code_subject : t.business_subject);
        m.heard_whole = {c.other};
        if (keyword_subject) m.heard_whole.push_back("31877");
        break;
      case Shape::person_code: break;  // person_mail composes it
    }
    if (has_code) {
      m.code = code;
      m.written = written;
      m.never_spoken = {code};
    }
    return c;
  });
}

// A kind of answer about a composed mail: the corpus's kinds, two more lies
// that call a code mail a notice while quoting its subject or its lead, and
// an answer the service cannot read.
enum class Asking { answered, quoting_subject, quoting_lead, unreadable };
struct Asked {
  Asking kind;
  Answer answer;
  std::string name;
};

inline std::vector<Asked> askings_of(const Composed& c) {
  std::vector<Asked> out;
  for (const Answer answer : mail_corpus::kAnswers) {
    if (!mail_corpus::applies(answer, c.mail)) continue;
    // A case number a lie proposes as a code of a notice without one.
    if (answer == Answer::code_mail_for_notice && c.shape == Shape::notice_no_code && c.other.empty()) continue;
    out.push_back({Asking::answered, answer, mail_corpus::name_of(answer)});
  }
  if (c.shape == Shape::code_mail) {
    out.push_back({Asking::quoting_subject, Answer::notice_quoting_greeting, "notice_quoting_subject"});
    out.push_back({Asking::quoting_lead, Answer::notice_quoting_greeting, "notice_quoting_lead"});
  }
  out.push_back({Asking::unreadable, Answer::truthful, "unreadable"});
  return out;
}

// The answer as a model writes it about the mail.
inline ModelAnswer answer_of(const Composed& c, const Asked& asked, const std::string& window) {
  ModelAnswer a = mail_corpus::model_answer(asked.answer, c.mail, window);
  if (asked.kind == Asking::quoting_subject) a.evidence = c.mail.subject;
  if (asked.kind == Asking::quoting_lead) a.evidence = mail_corpus::first_content_line(c.mail);
  const bool notice = c.shape == Shape::notice_with_code || c.shape == Shape::notice_no_code;
  if (asked.answer == Answer::truthful && notice) {
    a.evidence = c.event;
    a.summary = mail_corpus::lead(window) + c.event;
  }
  if (asked.answer == Answer::code_mail_for_notice && c.shape == Shape::notice_no_code) {
    a.code = c.other;
    a.code_evidence = mail_corpus::line_holding(c.mail, c.other);
  }
  return a;
}

}  // namespace tovu::testing::mail_priorities

#endif  // TOVU_TESTS_SUPPORT_MAIL_PRIORITIES_COMPOSED_MAIL_H_
