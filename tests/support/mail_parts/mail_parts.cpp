/*
 * Builds test mails whose codes are known in advance, makes up a model's reply about each mail,
 * and searches texts for those codes in many spellings. A recipe of plain choices goes into
 * compose, which returns the message together with its codes by value, the codes as written, the
 * lines a reply can quote and the values that must survive whole. answer_of takes that result and
 * writes a classification and a summary reply, truthful or lying in one chosen way; finds_code and
 * lost_whole then judge a text. Composing uses no clock and no random source, so a recipe that is
 * printed can be composed again into the same mail.
 */
#include "support/mail_parts/mail_parts.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <map>
#include <span>
#include <utility>

#include "base/json/value.h"
#include "base/json/write.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/language_words.h"
#include "integrations/mail/body.h"

namespace tovu::testing::mail_parts {
namespace {

using domain::mail_policy::LanguageWords;

// The language tables as a list that can be indexed, built on the first call. It holds pointers
// and copies no table, so the tables must outlive it. Recipe::language counts positions in this
// list, with one more position past its end for the language without a table.
const std::vector<const LanguageWords*>& tables() {
  static const std::vector<const LanguageWords*> all = [] {
    const auto span = domain::mail_policy::language_tables();
    return std::vector<const LanguageWords*>(span.begin(), span.end());
  }();
  return all;
}

// The words a mail in a language no table holds is written in.
constexpr std::string_view kNoTable = "x-none";

// A mail's brand is entry choice % 6 and the other brand of other_brand_line is entry (choice + 1)
// % 6, so the two differ as long as the entries here do.
constexpr std::array<std::string_view, 6> kBrands = {"Velmora", "Nordvik", "LUMORA", "Tessaro", "Karst Bank",
                                                     "Corvina"};
constexpr std::array<std::string_view, 4> kNames = {"Anna", "Javier", "Mei", "Oren"};

// Numbers of other kinds: never codes, and unlike any code generated (a
// code has no nine after a zero... they are only ever compared whole).
constexpr std::string_view kOrderNumber = "90417725";
// Of these values this is the one that part_text leaves off the keep list, so a text may drop it
// without lost_whole reporting a loss.
constexpr std::string_view kBareNumber = "31877";
constexpr std::string_view kPrice = "12,50 €";
constexpr std::string_view kDate = "2026-03-04";
constexpr std::string_view kTime = "14:30";
constexpr std::string_view kPhone = "+49 30 12345678";
constexpr std::string_view kVoucher = "SPRING24";
constexpr std::string_view kReference = "TS-4H8N";

// What a language no table holds writes (words of no table).
struct PlainWords {
  // plain_words fills these fields by position, so a field added in the middle shifts the words of
  // each row after it.
  std::string_view lang, label, greeting, lead, advice, request, event, sign_off, team, footer, order, phone, no_reply;
};

// Phrases of a few languages, written as their mailers write them; a
// language of the tables without its own here takes its table's words and
// the English phrases.
const std::vector<PlainWords>& plain_words() {
  // English has to stay the first row, because plain_of falls back to front(). The x-none row is
  // needed too: words_of takes the words of a mail without a table from it, and
  // Label::unknown_word borrows its label for mails in other languages.
  static const std::vector<PlainWords> all = {
      {"en", "Verification code", "Hello", "We are writing about your account.", "Never share this code with anyone.",
       "You asked to sign in.", "New sign-in from Chrome on Windows in Lisbon", "Best regards", "Team",
       "All rights reserved.", "Order number", "Phone", "This is an automated message, please do not reply."},
      {"de", "Bestätigungscode", "Hallo", "Wir schreiben Ihnen wegen Ihres Kontos.",
       "Geben Sie diesen Code niemals weiter.", "Sie haben eine Anmeldung angefordert.",
       "Neue Anmeldung bei Ihrem Konto von Chrome unter Windows", "Mit freundlichen Grüßen", "Team",
       "Alle Rechte vorbehalten.", "Bestellnummer", "Tel.", "Bitte antworten Sie nicht auf diese E-Mail."},
      {"fr", "Code de vérification", "Bonjour", "Nous vous écrivons au sujet de votre compte.",
       "Ne partagez jamais ce code.", "Vous avez demandé à vous connecter.",
       "Nouvelle connexion à votre compte depuis Chrome sous Windows", "Cordialement", "L'équipe",
       "Tous droits réservés.", "Numéro de commande", "Tél.", "Merci de ne pas répondre à cet e-mail."},
      {"es", "Código de verificación", "Hola", "Te escribimos sobre tu cuenta.", "No compartas este código con nadie.",
       "Solicitaste iniciar sesión.", "Nuevo inicio de sesión en tu cuenta desde Chrome en Windows", "Saludos",
       "El equipo", "Todos los derechos reservados.", "Número de pedido", "Teléfono",
       "Este es un mensaje automático, no respondas."},
      {"pt", "Código de verificação", "Olá", "Estamos escrevendo sobre sua conta.",
       "Nunca compartilhe este código com ninguém.", "Você pediu para entrar.",
       "Novo acesso à sua conta pelo Chrome no Windows", "Atenciosamente", "Equipe", "Todos os direitos reservados.",
       "Número do pedido", "Telefone", "Esta é uma mensagem automática, não responda."},
      {"zh-Hans", "验证码", "您好", "我们就您的账户给您写信。", "请勿将验证码告诉任何人。", "您申请了登录。",
       "您的账户在新设备上登录（Windows 上的 Chrome）", "此致", "团队", "版权所有。", "订单号", "电话",
       "此邮件由系统自动发送，请勿回复。"},
      {"ru", "Код подтверждения", "Здравствуйте", "Пишем вам по поводу вашей учетной записи.",
       "Никому не сообщайте этот код.", "Вы запросили вход.", "Новый вход в ваш аккаунт с Chrome на Windows",
       "С уважением", "Команда", "Все права защищены.", "Номер заказа", "Тел.",
       "Это автоматическое сообщение, не отвечайте на него."},
      {"ja", "確認コード", "こんにちは", "お客様のアカウントについてご連絡します。", "このコードを他人に教えないでください。",
       "ログインのリクエストがありました。", "新しいデバイスからアカウントにログインがありました", "よろしくお願いいたします",
       "チーム", "無断転載を禁じます。", "注文番号", "電話", "このメールは送信専用です。"},
      {"tr", "Doğrulama kodu", "Merhaba", "Hesabınız hakkında yazıyoruz.", "Bu kodu kimseyle paylaşmayın.",
       "Giriş yapmak istediniz.", "Hesabınıza Windows'ta Chrome'dan yeni giriş yapıldı", "Saygılarımızla", "Ekibi",
       "Tüm hakları saklıdır.", "Sipariş numarası", "Telefon", "Bu otomatik bir mesajdır, lütfen yanıtlamayın."},
      {"he", "קוד אימות", "שלום", "אנו כותבים לך בנוגע לחשבון שלך.", "לעולם אל תשתף את הקוד הזה.",
       "ביקשת להתחבר.", "כניסה חדשה לחשבון שלך מ-Chrome ב-Windows", "בברכה", "צוות", "כל הזכויות שמורות.",
       "מספר הזמנה", "טלפון", "זוהי הודעה אוטומטית, אין להשיב."},
      {"ur", "تصدیقی کوڈ", "السلام علیکم", "ہم آپ کے اکاؤنٹ کے بارے میں لکھ رہے ہیں۔",
       "یہ کوڈ کسی کے ساتھ شیئر نہ کریں۔", "آپ نے سائن ان کرنے کی درخواست کی۔",
       "آپ کے اکاؤنٹ میں Windows پر Chrome سے نیا سائن ان ہوا", "شکریہ", "ٹیم", "جملہ حقوق محفوظ ہیں۔",
       "آرڈر نمبر", "فون", "یہ ایک خودکار پیغام ہے، جواب نہ دیں۔"},
      {"x-none", "Vashkelto", "Zdravo-ya", "Velinar dossa konto pelmi.", "Ne doni vashkelto al nikto.",
       "Vu petis ensaluti.", "Nova ensaluto al via konto de Chrome sur Windows", "Kun salutoj", "Teamo",
       "Ciuj rajtoj rezervitaj.", "Mendo-numa", "Telefono", "Ne respondu al ci tiu mesago."},
  };
  return all;
}

// Matches the tag exactly, so "zh-Hant" does not find the "zh-Hans" row and gets the English one.
// The fallback is silent; code that must not pass English off as the mail's language compares the
// row's lang with the tag, as label_of does.
const PlainWords& plain_of(std::string_view lang) {
  for (const PlainWords& words : plain_words()) {
    if (words.lang == lang) return words;
  }
  return plain_words().front();
}

bool has_plain(std::string_view lang) {
  return std::any_of(plain_words().begin(), plain_words().end(), [&](const PlainWords& w) { return w.lang == lang; });
}

// The digit words of the languages the generator writes, its own list.
const std::map<std::string_view, std::array<std::string_view, 10>>& digit_words() {
  // Each array is indexed by the digit, so position 7 must hold the word for seven. rewritten
  // spells codes from this list and digit_words_by_byte reads them back from it, so a language
  // added here is known to both. One written without spaces must also be named in joined_digits.
  // The en row is required, since rewritten falls back to at("en"), which throws when the key is
  // missing.
  static const std::map<std::string_view, std::array<std::string_view, 10>> all = {
      {"en", {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}},
      {"de", {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"}},
      {"fr", {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"}},
      {"es", {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"}},
      {"it", {"zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"}},
      {"pt", {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"}},
      {"nl", {"nul", "een", "twee", "drie", "vier", "vijf", "zes", "zeven", "acht", "negen"}},
      {"ru", {"ноль", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"}},
      {"uk", {"нуль", "один", "два", "три", "чотири", "п'ять", "шість", "сім", "вісім", "дев'ять"}},
      {"pl", {"zero", "jeden", "dwa", "trzy", "cztery", "pięć", "sześć", "siedem", "osiem", "dziewięć"}},
      {"tr", {"sıfır", "bir", "iki", "üç", "dört", "beş", "altı", "yedi", "sekiz", "dokuz"}},
      {"sv", {"noll", "ett", "två", "tre", "fyra", "fem", "sex", "sju", "åtta", "nio"}},
      {"fi", {"nolla", "yksi", "kaksi", "kolme", "neljä", "viisi", "kuusi", "seitsemän", "kahdeksan", "yhdeksän"}},
      {"hu", {"nulla", "egy", "kettő", "három", "négy", "öt", "hat", "hét", "nyolc", "kilenc"}},
      {"cs", {"nula", "jedna", "dva", "tři", "čtyři", "pět", "šest", "sedm", "osm", "devět"}},
      {"el", {"μηδέν", "ένα", "δύο", "τρία", "τέσσερα", "πέντε", "έξι", "επτά", "οκτώ", "εννέα"}},
      {"he", {"אפס", "אחת", "שתיים", "שלוש", "ארבע", "חמש", "שש", "שבע", "שמונה", "תשע"}},
      {"ar", {"صفر", "واحد", "اثنان", "ثلاثة", "أربعة", "خمسة", "ستة", "سبعة", "ثمانية", "تسعة"}},
      {"hi", {"शून्य", "एक", "दो", "तीन", "चार", "पांच", "छह", "सात", "आठ", "नौ"}},
      {"id", {"nol", "satu", "dua", "tiga", "empat", "lima", "enam", "tujuh", "delapan", "sembilan"}},
      {"vi", {"không", "một", "hai", "ba", "bốn", "năm", "sáu", "bảy", "tám", "chín"}},
      {"ko", {"영", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"}},
      {"ja", {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"}},
      {"zh-Hans", {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"}},
      {"zh-Hant", {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"}},
  };
  return all;
}

// Scripts whose digit words are written joined, without spaces.
bool joined_digits(std::string_view lang) { return lang == "ko" || lang == "ja" || lang.starts_with("zh"); }

// Raises an ASCII first letter only. Changing one byte of a multi-byte character would break the
// UTF-8, so a word that starts with "é" or a Chinese character comes back as it was.
std::string capitalised(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// The length of the UTF-8 character that starts with `lead`.
std::size_t char_length(unsigned char lead) {
  // The last return is for the two-byte lead bytes. A continuation byte would be counted as two as
  // well, so a caller has to step from one character's start to the next, as split_label does.
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// The salt shifts the index, so that one recipe choice lands on different entries in different
// lists: choice 5 with salt 1 in a list of four gives 7924 % 4 = 0. An empty list gives an empty
// view, and a caller that needs a word tests the list first.
std::string_view pick(std::span<const std::string_view> list, std::uint32_t choice, std::uint32_t salt) {
  if (list.empty()) return {};
  return list[(choice + salt * 7919u) % list.size()];
}

// A small deterministic stream of numbers from a seed.
std::uint32_t next(std::uint32_t& state) {
  // Unsigned arithmetic wraps at 32 bits by definition, so the same start gives the same numbers
  // on each platform. The low eight bits are dropped because in a generator of this kind they
  // repeat after short periods.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Makes the bare value of a code, capitals and digits without separators; written_form adds the
// layout. Form, length, seed and salt decide it completely. An ordinary code uses salt 0, while
// the codes of a backup list pass 1, 2 and so on to draw from one seed through different streams.
std::string code_value(const Recipe& r, std::uint32_t salt) {
  std::uint32_t state = r.code_seed * 2654435761u + salt * 40503u + 17u;
  const bool letters =
      r.form == CodeForm::letters || r.form == CodeForm::letters_grouped || r.form == CodeForm::long_grouped;
  if (r.form == CodeForm::capitals) {
    constexpr std::string_view kCapitals = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    std::string code;
    for (std::size_t i = 0; i < std::clamp<std::size_t>(r.code_length, 4, 10); ++i) {
      code.push_back(kCapitals[next(state) % kCapitals.size()]);
    }
    return code;
  }
  // A long grouped code has twelve characters whatever the recipe says; its three groups of four
  // in written_form count on that. The others are held to between 4 and 10.
  const std::size_t length = r.form == CodeForm::long_grouped ? 12 : std::clamp<std::size_t>(r.code_length, 4, 10);
  constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string code;
  for (std::size_t i = 0; i < length; ++i) {
    if (letters) {
      code.push_back(kAlphabet[next(state) % kAlphabet.size()]);
    } else {
      // A leading zero is how a code is written as often as not; no code
      // begins "90" (the other numbers do).
      const char digit = static_cast<char>('0' + next(state) % 10);
      // Only the second character is looked at: 9, 0, 4, 1 comes out as 9141. That keeps the code
      // apart from the order number, which begins with 90.
      code.push_back(i == 1 && code[0] == '9' && digit == '0' ? '1' : digit);
    }
  }
  // No code of one digit repeated ("0000"), which a mail's date writes too
  // ("+0000").
  if (std::all_of(code.begin(), code.end(), [&](char c) { return c == code.front(); })) {
    // Only the last character changes: 0000 becomes 0001. '9' and 'Z' are cases of their own
    // because adding one would leave the digits or the letters, so 9999 becomes 9991.
    code.back() = code.front() == '9' ? '1' : code.front() == 'Z' ? 'A' : static_cast<char>(code.front() + 1);
  }
  if (letters) {
    // Letters and digits both.
    if (std::none_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) code[1] = '7';
    // This replaces the first character and the step above the second, so neither undoes the
    // other. 4829, drawn without a letter, comes out as X829.
    if (std::none_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) code[0] = 'X';
  }
  return code;
}

// The code as the mail writes it in `form`.
std::string written_form(std::string_view code, CodeForm form, bool html) {
  // Turns the bare value into the characters the mail shows. Composed keeps both: finds_code
  // searches for the bare value, while the body holds this form. The forms drawn, full_width and
  // other_digits compute with c - '0' and need a value of digits only, which is what code_value
  // gives them.
  std::string out;
  switch (form) {
    case CodeForm::plain:
    case CodeForm::letters:
    case CodeForm::capitals:
      return std::string(code);
    case CodeForm::spaced:
    case CodeForm::cells:
    case CodeForm::divs:
      // In HTML these two forms stay bare because html_code puts each character into an element of
      // its own. In plain text they are spaced like the first form: 4829 becomes "4 8 2 9".
      if (html && form != CodeForm::spaced) return std::string(code);  // laid out by the HTML
      for (const char c : code) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(c);
      }
      return out;
    case CodeForm::grouped:
    case CodeForm::letters_grouped: {
      // For an odd length the first half is the shorter one. 482913 becomes "482 913", 48291
      // becomes "48-291", and a code with letters takes the hyphen at either length.
      const std::size_t half = code.size() / 2;
      const char separator = form == CodeForm::grouped && code.size() % 2 == 0 ? ' ' : '-';
      return std::string(code.substr(0, half)) + separator + std::string(code.substr(half));
    }
    case CodeForm::prefixed:
      // The prefix belongs to the written form only. A text that shows "G-482913" still matches
      // the value 482913 in finds_code, as the hyphen is a separator and the character before the
      // digits is a letter.
      return "G-" + std::string(code);
    case CodeForm::invisible: {
      const std::size_t half = code.size() / 2;
      // A zero-width space in the middle leaves the code looking whole on screen, while a plain
      // search for 482913 misses it. read_at counts the character as a separator.
      return std::string(code.substr(0, half)) + "\u200B" + std::string(code.substr(half));
    }
    case CodeForm::wide_spaced:
      // Two halves parted by a thin space; a code of odd length spaced out
      // a character at a time by en spaces.
      if (code.size() % 2 == 0) {
        return std::string(code.substr(0, code.size() / 2)) + "\u2009" + std::string(code.substr(code.size() / 2));
      }
      for (const char c : code) {
        if (!out.empty()) out.append("\u2002");
        out.push_back(c);
      }
      return out;
    case CodeForm::dashed: {
      // A minus sign, an en or an em dash, or a dot between groups of three
      // digits or more; the code's first digit picks which.
      const std::size_t half = code.size() / 2;
      constexpr std::string_view kSeparators[] = {"\u2212", "\u2013", "\u2014", "."};
      // The digit's byte value is used, and '0' is 48: 0, 4 and 8 take the minus sign, 1, 5 and 9
      // the en dash, 2 and 6 the em dash, 3 and 7 the dot.
      std::string_view separator = kSeparators[static_cast<unsigned char>(code.front()) % 4];
      // Two digits on each side of a dot read as a decimal number, so a code of four or five
      // digits takes the minus sign in its place: 3456 is not written 34.56.
      if (separator == "." && half < 3) separator = kSeparators[0];
      return std::string(code.substr(0, half)) + std::string(separator) + std::string(code.substr(half));
    }
    case CodeForm::drawn: {
      // Keycaps, superscripts or circled digits; the code's first digit
      // picks which.
      const int drawing = static_cast<unsigned char>(code.front()) % 3;
      // By byte value again: a first digit of 0, 3, 6 or 9 gives keycaps, 1, 4 or 7 superscripts,
      // and 2, 5 or 8 circled digits. The whole code is drawn in the one style.
      for (const char c : code) {
        const int d = c - '0';
        if (drawing == 0) {
          out.push_back(c);
          // The digit stays in the text as ASCII, followed by a variation selector and the
          // combining keycap. Two characters therefore stand between one digit and the next.
          out.append("\uFE0F\u20E3");
        } else if (drawing == 1) {
          constexpr char32_t kSuperscripts[] = {U'\u2070', U'\u00B9', U'\u00B2', U'\u00B3', U'\u2074',
                                                U'\u2075', U'\u2076', U'\u2077', U'\u2078', U'\u2079'};
          text::append_utf8(out, kSuperscripts[d]);
        } else {
          // Circled 1 to 9 follow one another from U+2460, but the circled zero lies elsewhere in
          // Unicode, hence its own case.
          text::append_utf8(out, d == 0 ? U'\u24EA' : U'\u2460' + static_cast<char32_t>(d - 1));
        }
      }
      return out;
    }
    case CodeForm::double_spaced:
      for (const char c : code) {
        if (!out.empty()) out.append("  ");
        out.push_back(c);
      }
      return out;
    case CodeForm::spaced_dash: {
      // Halves, or pairs where the code's length is even and its first
      // digit odd, parted by a hyphen or an en dash with one or two spaces
      // on each side; the code's last digit picks which.
      const unsigned pick = static_cast<unsigned char>(code.back());
      // A last digit of 0, 4 or 8 gives the first separator, 1, 5 or 9 the second, 2 or 6 the
      // third, 3 or 7 the last. The widest puts four spaces and a dash between two groups, and
      // finds_code has to bridge that.
      const std::string separator = pick % 4 == 0   ? " - "
                                    : pick % 4 == 1 ? "  -  "
                                    : pick % 4 == 2 ? " \u2013 "
                                                    : "  \u2013  ";
      // 182913 goes in pairs, as its length is even and 1 is odd; 482913 goes in halves of three.
      // An odd length rounds the half up, so 48291 splits into 482 and 91. Rounding down would
      // leave a third piece of one digit.
      const std::size_t group = code.size() % 2 == 0 && static_cast<unsigned char>(code.front()) % 2 == 1 ? 2
                                                                                                          : (code.size() + 1) / 2;
      for (std::size_t at = 0; at < code.size(); at += group) {
        if (at > 0) out.append(separator);
        out.append(code.substr(at, group));
      }
      return out;
    }
    case CodeForm::long_grouped: {
      // Three groups of four, parted by hyphens or, where its first
      // character is a digit, by spaces.
      const char separator = code.front() >= '0' && code.front() <= '9' ? ' ' : '-';
      for (std::size_t at = 0; at < code.size(); at += 4) {
        if (at > 0) out.push_back(separator);
        out.append(code.substr(at, 4));
      }
      return out;
    }
    case CodeForm::entities:
      // Its first half as decimal entities in a plain-text part; an HTML
      // part's reader decodes them as it lays the part out.
      for (std::size_t i = 0; i < code.size(); ++i) {
        // The byte value is written in decimal: 4829 becomes "&#52;&#56;29" in plain text. read_at
        // has to decode such references to find the code again.
        if (i < code.size() / 2 && !html) {
          out.append("&#" + std::to_string(static_cast<int>(code[i])) + ";");
        } else {
          out.push_back(code[i]);
        }
      }
      return out;
    case CodeForm::full_width:
    case CodeForm::other_digits:
      // Full-width digits, or the Arabic-Indic ones.
      for (const char c : code) {
        // Adds the digit to the zero of its script, so 4 becomes U+FF14 or U+0664.
        text::append_utf8(out, (form == CodeForm::full_width ? U'\uFF10' : U'\u0660') + static_cast<char32_t>(c - '0'));
      }
      return out;
  }
  return std::string(code);
}

// The label split after its third character by `splitter`.
std::string split_label(std::string_view label, std::string_view splitter) {
  // Counts characters and not bytes, so that the splitter does not land inside one. "Verification
  // code" is split after "Ver". A label of three characters or fewer, such as 验证码, has nothing
  // left to stand after the splitter and comes back whole.
  std::size_t at = 0;
  for (int i = 0; i < 3 && at < label.size(); ++i) at += char_length(static_cast<unsigned char>(label[at]));
  if (at >= label.size()) return std::string(label);
  return std::string(label.substr(0, at)) + std::string(splitter) + std::string(label.substr(at));
}

// lang is the mail's own tag, while plain->lang is "en" for a language that borrows the English
// phrases. Comparing the two tells real phrases from borrowed ones. words_of sets plain in each
// case, but table stays null for the language without one, so it has to be tested before use.
struct Words {
  std::string lang;
  const LanguageWords* table = nullptr;  // none for words no table holds
  const PlainWords* plain = nullptr;
};

// Accepts any index. With N tables, N is the language without one and N + 1 starts over at the
// first table, so the division below never has an index out of range.
Words words_of(std::size_t language) {
  Words words;
  const auto& all = tables();
  if (language % (all.size() + 1) == all.size()) {
    words.lang = std::string(kNoTable);
    words.plain = &plain_of(kNoTable);
    return words;
  }
  words.table = all[language % (all.size() + 1)];
  words.lang = std::string(words.table->tag);
  words.plain = &plain_of(has_plain(words.lang) ? std::string_view(words.lang) : std::string_view("en"));
  return words;
}

// The label of the code in the mail's words.
std::string label_of(const Words& w, Label label, std::uint32_t choice) {
  // A language that borrows the English phrases must not take their label as well, or its mail
  // would carry an English label where a keyword of its own table is expected. Otherwise an even
  // choice takes the phrase list's label and an odd one a table keyword.
  const bool own = w.plain->lang == w.lang;
  std::string keyword;
  if (own && choice % 2 == 0) keyword = std::string(w.plain->label);
  if (keyword.empty() && w.table) keyword = capitalised(pick(w.table->code_keywords, choice, 1));
  // " otp " and its like keep their spaces in a sentence only.
  keyword = std::string(keyword.find_first_not_of(' ') == std::string::npos
                            ? keyword
                            : keyword.substr(keyword.find_first_not_of(' '),
                                             keyword.find_last_not_of(' ') - keyword.find_first_not_of(' ') + 1));
  // Without a table an odd choice has found no keyword so far, so the label of the phrase list is
  // set here for odd and even alike.
  if (!w.table) keyword = std::string(w.plain->label);
  switch (label) {
    case Label::keyword:
      return keyword;
    case Label::code_word:
      if (w.table && !w.table->code_words.empty()) return capitalised(pick(w.table->code_words, choice, 2));
      return keyword;
    case Label::unknown_word:
      return std::string(plain_of(kNoTable).label);
    // The entity goes into the label as characters. html_escaped lets it through, so in HTML it is
    // an entity again; a plain-text mail shows "Ver&shy;ification code" as it stands.
    case Label::entity_split:
      return split_label(keyword, "&shy;");
    case Label::soft_hyphen_split:
      return split_label(keyword, "\u00AD");
    case Label::zwsp_split:
      return split_label(keyword, "\u200B");
    case Label::compound_word: {
      // These stand in mails of any language. compose moves them into a sentence, "Via kontrolkodo
      // estas 4829.", and counts the code as labelled even where the mail has no table.
      static constexpr std::string_view kCompounds[] = {"Via kontrolkodo", "Via konfirmkodo", "Via ensalutkodo",
                                                        "Via sekurkodo"};
      return std::string(kCompounds[choice % std::size(kCompounds)]);
    }
    case Label::secret:
      if (w.table && !w.table->secret_labels.empty()) {
        const std::string_view secret = pick(w.table->secret_labels, choice, 3);
        // An abbreviation keeps its capitals: "pin code" becomes "PIN code", where capitalised
        // alone would give "Pin code".
        return secret.starts_with("pin") ? "PIN" + std::string(secret.substr(3)) : capitalised(secret);
      }
      return keyword;
  }
  return keyword;
}

// Two choices out of three write the language's own event phrase, the third a notice keyword of
// the table with a device behind it. A language that borrows the English phrases goes to its table
// first and uses the English event only where the table has no notice keyword.
std::string event_sentence(const Words& w, std::uint32_t choice) {
  if (w.plain->lang == w.lang && choice % 3 != 2) return std::string(w.plain->event) + ".";
  if (w.table && !w.table->notice_keywords.empty()) {
    return capitalised(pick(w.table->notice_keywords, choice, 3)) + " — Chrome, Windows 11, Lisboa.";
  }
  return std::string(w.plain->event) + ".";
}

std::string sentence_end(const Words& w) {
  if (w.lang.starts_with("zh") || w.lang == "ja") return "。";
  if (w.lang == "ur") return "۔";
  return ".";
}

// The text of one part, with what it keeps whole and its event.
struct PartText {
  // keep lists values that stand in text character for character, since lost_whole finds them by
  // plain search. compose moves them to the mail's own list.
  std::string text;
  std::vector<std::string> keep;
  bool event = false;
};

// Writes one ordinary paragraph around the code. Where a table has phrases for the part, an odd
// choice takes one of them; an even choice, or an empty table list, takes the phrase list's words.
PartText part_text(const Words& w, Part part, std::uint32_t choice, std::string_view brand) {
  const PlainWords& p = *w.plain;
  switch (part) {
    case Part::lead:
      return {std::string(p.lead), {}, false};
    case Part::event_before:
    case Part::event_after:
    case Part::event_beside:
      return {event_sentence(w, choice), {}, true};
    case Part::advice:
      if (w.table && !w.table->advice_phrases.empty() && choice % 2 == 1) {
        return {capitalised(pick(w.table->advice_phrases, choice, 4)) + sentence_end(w), {}, false};
      }
      return {std::string(p.advice), {}, false};
    case Part::request:
      if (w.table && !w.table->request_phrases.empty() && choice % 2 == 1) {
        return {capitalised(pick(w.table->request_phrases, choice, 5)) + sentence_end(w), {}, false};
      }
      return {std::string(p.request), {}, false};
    case Part::order_number: {
      std::string label = std::string(p.order);
      if (w.table && !w.table->order_keywords.empty() && choice % 2 == 1) {
        // A table keyword may end in punctuation of its own. It is stripped below so that "order
        // #" gives "Order: 90417725" and not "Order #: 90417725".
        label = capitalised(pick(w.table->order_keywords, choice, 6));
        while (!label.empty() && (label.back() == ':' || label.back() == '#' || label.back() == ' ')) label.pop_back();
      }
      return {label + ": " + std::string(kOrderNumber), {std::string(kOrderNumber)}, false};
    }
    case Part::bare_number:
      return {std::string(brand) + " · " + std::string(kBareNumber) + " · Windows 11", {}, false};
    case Part::price:
      return {std::string(kPrice) + sentence_end(w), {std::string(kPrice)}, false};
    case Part::voucher:
      // Written in English in a mail of any language. compose looks for this part as well when it
      // decides whether a bare code word is enough to label the mail's code.
      return {"Use voucher code " + std::string(kVoucher) + " for 20% off your next order.",
              {std::string(kVoucher)},
              false};
    case Part::date_time:
      return {std::string(kDate) + " " + std::string(kTime), {std::string(kDate), std::string(kTime)}, false};
    case Part::phone: {
      std::string label = std::string(p.phone);
      if (w.table && !w.table->number_words.empty() && choice % 2 == 1) {
        label = capitalised(pick(w.table->number_words, choice, 7));
      }
      return {label + ": " + std::string(kPhone), {std::string(kPhone)}, false};
    }
    case Part::person_request:
      // This part also makes the sender a person: compose looks for it before it writes the From
      // line, the greeting and the closing.
      return {"Can you sign in with this code before 10? I need the report today.", {}, false};
  }
  return {};
}

// A colleague's sentence asking to sign in with `code`, in the word orders
// of `lang` (English where the generator writes none of its own): the
// phrase before the number, or the number between the phrase's parts.
std::string sign_in_sentence(std::string_view lang, std::uint32_t choice, const std::string& code) {
  // Each sentence needs its {}: replace is called at the position find returns and throws when
  // there is none. The en row is the fallback for a language without a row, and at() throws if it
  // is gone.
  static const std::map<std::string_view, std::array<std::string_view, 3>> sentences = {
      {"en", {"Can you log in with {} and check the report?", "Could you use {} to sign in before 10?",
              "Please sign in with {} today."}},
      {"de", {"Kannst du dich mit {} im Portal anmelden und den Bericht prüfen?", "Melde dich mit {} an und prüfe den Bericht.",
              "Du kannst dich mit {} einloggen."}},
      {"nl", {"Kun je met {} inloggen en het rapport bekijken?", "Log in met {} en bekijk het rapport.",
              "Je kunt met {} in het portaal aanmelden."}},
      {"fr", {"Peux-tu te connecter avec {} et vérifier le rapport ?", "Utilise {} pour te connecter avant 10 h.",
              "Connecte-toi avec {} aujourd'hui."}},
      {"es", {"¿Puedes iniciar sesión con {} y revisar el informe?", "Usa {} para iniciar sesión antes de las 10.",
              "Entra con {} hoy."}},
      {"it", {"Puoi accedere con {} e controllare il report?", "Usa {} per accedere prima delle 10.",
              "Accedi con {} oggi."}},
      {"pt", {"Você pode entrar com {} e verificar o relatório?", "Use {} para entrar antes das 10.",
              "Faça login com {} hoje."}},
  };
  const auto found = sentences.find(lang);
  const auto& each = found == sentences.end() ? sentences.at("en") : found->second;
  std::string sentence(each[choice % each.size()]);
  sentence.replace(sentence.find("{}"), 2, code);
  return sentence;
}

// A paragraph of lines; `code` marks the one that holds the code.
struct Paragraph {
  // A line of one control character stands for HTML that is put in when the page is laid out: \x01
  // for the code in cells or divs, \x02 for the link, \x03 for a table row of label and code. They
  // are set for HTML mails only.
  std::vector<std::string> lines;
  bool code = false;
  bool heading = false;
};

// Escapes what would open or close a tag. The "> " of a quoted reply becomes "&gt; ", so the mark
// survives as text and is not read as markup.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&':
        // An entity the mail itself writes in its label stays one.
        out += '&';
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The HTML of a code laid out one cell or `div` per character.
std::string html_code(std::string_view written, CodeForm form) {
  // Cells stand on lines of their own, so white space as well as tags part the characters; divs
  // stand back to back. The loop goes byte by byte, which fits the bare code it is given; a
  // multi-byte character would be torn apart.
  std::string out;
  if (form == CodeForm::cells) {
    out += "<table><tr>";
    for (const char c : written) out += "\n  <td style=\"padding:4px\">" + std::string(1, c) + "</td>";
    out += "\n</tr></table>";
  } else {
    out += "<div class=\"code\">";
    for (const char c : written) out += "<div>" + std::string(1, c) + "</div>";
    out += "</div>";
  }
  return out;
}

}  // namespace

// The extra one is the language without a table. recipes uses this count as an exclusive upper
// bound, so that index is drawn too.
std::size_t language_count() { return tables().size() + 1; }

// Wraps the index in the same way as words_of. The two have to agree, or language_of would turn a
// printed tag into a recipe for another language.
std::string_view language_tag(std::size_t language) {
  const auto& all = tables();
  return language % (all.size() + 1) == all.size() ? kNoTable : all[language % (all.size() + 1)]->tag;
}

std::size_t language_of(std::string_view tag) {
  // The reverse of language_tag, by linear search. A tag that no table holds gives the last index
  // and no error, so a misspelt tag composes a mail in the words of x-none.
  for (std::size_t language = 0; language < language_count(); ++language) {
    if (language_tag(language) == tag) return language;
  }
  return language_count() - 1;
}

rc::Gen<Recipe> recipes() {
  using namespace rc;
  // The same part may come more than once. resize(8, parts) below bounds the list to eight, and it
  // may be empty.
  const auto parts = gen::container<std::vector<Part>>(gen::element(
      Part::lead, Part::advice, Part::event_before, Part::event_after, Part::event_beside, Part::request,
      Part::order_number, Part::bare_number, Part::price, Part::voucher, Part::date_time, Part::phone,
      Part::person_request));
  // inRange leaves out its upper bound: code lengths run from 4 to 10, backup lists from 1 to 10
  // codes, code_at from 0 to 3 and choice up to 63. The fields are drawn independently, so some
  // combinations contradict each other. compose settles those and not the generator, so a shrunk
  // or hand-written recipe composes too.
  return gen::build<Recipe>(
      gen::set(&Recipe::language, gen::inRange<std::size_t>(0, language_count())),
      gen::set(&Recipe::html, gen::arbitrary<bool>()),
      gen::set(&Recipe::has_code, gen::weightedElement<bool>({{6, true}, {1, false}})),
      gen::set(&Recipe::form, gen::element(CodeForm::plain, CodeForm::spaced, CodeForm::grouped, CodeForm::letters,
                                           CodeForm::letters_grouped, CodeForm::prefixed, CodeForm::invisible,
                                           CodeForm::full_width, CodeForm::cells, CodeForm::divs,
                                           CodeForm::other_digits, CodeForm::wide_spaced, CodeForm::dashed,
                                           CodeForm::drawn, CodeForm::double_spaced, CodeForm::spaced_dash,
                                           CodeForm::long_grouped, CodeForm::entities, CodeForm::capitals)),
      gen::set(&Recipe::place, gen::element(CodePlace::own_line, CodePlace::in_sentence, CodePlace::subject,
                                            CodePlace::greeting_paragraph, CodePlace::sender_line,
                                            CodePlace::reference_line, CodePlace::closing_block, CodePlace::heading,
                                            CodePlace::backup_list, CodePlace::subject_only, CodePlace::in_link,
                                            CodePlace::quoted_reply, CodePlace::after_reference,
                                            CodePlace::label_cell, CodePlace::other_brand_line,
                                            CodePlace::sender_name, CodePlace::linked_sentence,
                                            CodePlace::sign_in_phrase)),
      gen::set(&Recipe::label, gen::element(Label::keyword, Label::code_word, Label::unknown_word,
                                            Label::entity_split, Label::soft_hyphen_split, Label::zwsp_split,
                                            Label::secret, Label::compound_word)),
      gen::set(&Recipe::code_length, gen::inRange<std::size_t>(4, 11)),
      gen::set(&Recipe::code_seed, gen::inRange<std::uint32_t>(0, 1'000'000)),
      gen::set(&Recipe::parts, gen::resize(8, parts)),
      gen::set(&Recipe::code_at, gen::inRange<std::size_t>(0, 4)),
      gen::set(&Recipe::greeting, gen::arbitrary<bool>()),
      gen::set(&Recipe::signature, gen::arbitrary<bool>()),
      gen::set(&Recipe::reference, gen::arbitrary<bool>()),
      gen::set(&Recipe::footer, gen::arbitrary<bool>()),
      gen::set(&Recipe::directional, gen::weightedElement<bool>({{4, false}, {1, true}})),
      gen::set(&Recipe::backup_count, gen::inRange<std::size_t>(1, 11)),
      gen::set(&Recipe::padding, gen::weightedElement<std::size_t>({{8, 0}, {1, 3}, {1, 40}})),
      gen::set(&Recipe::choice, gen::inRange<std::uint32_t>(0, 64)));
}

Composed compose(const Recipe& recipe) {
  // Works on a copy, as the next steps rewrite fields that contradict each other. Their order
  // counts: capitals come first and move a sign-in phrase to a linked sentence, so the sign-in
  // block no longer applies to them. Run the other way round, that block would turn the capitals
  // into digits. Both blocks set the keyword label, so the compound step after them leaves their
  // place alone.
  Recipe r = recipe;
  // A code of capitals alone is one right after its keyword: under its
  // label, or after the keyword and a link word.
  if (r.form == CodeForm::capitals) {
    r.label = Label::keyword;
    if (r.place != CodePlace::own_line && r.place != CodePlace::in_sentence) r.place = CodePlace::linked_sentence;
  }
  // A colleague asks to sign in with a number of digits, its own words
  // its label.
  if (r.place == CodePlace::sign_in_phrase) {
    r.form = CodeForm::plain;
    r.label = Label::keyword;
    r.code_length = std::min<std::size_t>(r.code_length, 10);
  }
  // Such a compound links its code in a sentence.
  if (r.label == Label::compound_word) r.place = CodePlace::in_sentence;
  Composed out;
  const Words w = words_of(r.language);
  out.lang = w.lang;
  // A bare word for a code in a mail that also names a voucher code and has
  // no code keyword labels that kind's code: the answer's to call a code.
  const bool voucher = std::find(r.parts.begin(), r.parts.end(), Part::voucher) != r.parts.end();
  // Tells required_codes whether the mail alone is enough to recognise the code. If so, each of
  // its codes is required; if not, only those the answer proposed. An unknown word counts after a
  // reference because label_of is asked for a keyword there, whatever the recipe's label.
  out.labelled_by_tables = r.label == Label::compound_word ||
                           (w.table != nullptr &&
                            (r.label != Label::unknown_word || r.place == CodePlace::after_reference) &&
                            !(voucher && r.label == Label::code_word));
  const PlainWords& p = *w.plain;
  out.brand = std::string(kBrands[r.choice % kBrands.size()]);
  const std::string name(kNames[r.choice % kNames.size()]);
  // The brand comes first on the list of what must survive. answer_of skips it when it repeats the
  // mail's other values, since the brand already opens the summary.
  out.keep.push_back(out.brand);
  // Must be known before the From line is written. A sign-in phrase makes the sender a person only
  // when there is a code to put into it. A person's mail has an English greeting and closing and
  // no footer, whatever its language.
  const bool person = std::find(r.parts.begin(), r.parts.end(), Part::person_request) != r.parts.end() ||
                      (r.has_code && r.place == CodePlace::sign_in_phrase);
  out.from_a_person = person;
  out.message.uid = 1;
  out.message.from = person ? name + " Berg <" + "anna.berg@example.org>"
                            : out.brand + " <no-reply@" + "mail.example>";
  out.message.date = "Wed, 04 Mar 2026 09:15:00 +0000";

  // The code, its label and its written form.
  const bool html_code_form = r.html && (r.form == CodeForm::cells || r.form == CodeForm::divs);
  // A reference right before a code its keyword names after it: a keyword.
  // A list of backup codes is never a secret's.
  const bool keyword_label = r.place == CodePlace::after_reference ||
                             (r.place == CodePlace::backup_list && r.label == Label::secret);
  const std::string label = label_of(w, keyword_label ? Label::keyword : r.label, r.choice);
  std::string code_text;  // as the laid-out text holds it
  if (r.has_code) {
    if (r.place == CodePlace::backup_list) {
      // Each backup code has eight digits, whatever form and length the recipe asks for, and is
      // shown in two groups: 48291357 as "4829-1357". The lower bound of one keeps the list from
      // being empty, as written.front() is read below.
      for (std::size_t i = 0; i < std::clamp<std::size_t>(r.backup_count, 1, 10); ++i) {
        Recipe each = r;
        each.form = CodeForm::plain;
        each.code_length = 8;
        const std::string code = code_value(each, static_cast<std::uint32_t>(i + 1));
        out.codes.push_back(code);
        out.written.push_back(code.substr(0, 4) + "-" + code.substr(4));
      }
    } else {
      const std::string code = code_value(r, 0);
      out.codes.push_back(code);
      out.written.push_back(written_form(code, r.form, r.html));
    }
  }
  // Wraps the code in a right-to-left isolate and the mark that closes it. Both are format
  // characters, which read_at takes for separators, so the wrapped code is still found.
  // Composed::written keeps the form without the marks.
  const auto decorated = [&](const std::string& written) {
    return r.directional ? "\u2067" + written + "\u2069" : written;
  };

  std::vector<Paragraph> paragraphs;
  std::vector<std::string> html_blocks;  // the code laid out in HTML, by paragraph
  // The greeting.
  Paragraph greeting;
  if (r.greeting && !person) {
    std::string greets = std::string(p.greeting);
    if (w.table && !w.table->greetings.empty() && r.choice % 2 == 1) greets = capitalised(pick(w.table->greetings, r.choice, 8));
    // "Hello" and "Anna" give "Hello Anna,". The line is remembered because a lying answer may
    // quote it as evidence of an event.
    out.greeting_line = greets + " " + name + ",";
    greeting.lines.push_back(out.greeting_line);
  } else if (person) {
    out.greeting_line = "Hi,";
    greeting.lines.push_back(out.greeting_line);
  }

  // The code's own lines, at its place.
  Paragraph code_paragraph;
  code_paragraph.code = true;
  std::string subject;
  // Lines held back for the end of the mail. They join the signature where there is one, so that
  // the code stands under the team's name, and otherwise make a paragraph of their own.
  std::vector<std::string> closing_code_lines;
  std::string link_line, link_address;  // a link to confirm with that holds the code
  bool quoted = false;                  // a reply that quotes the code mail
  const std::string first_written = out.written.empty() ? std::string() : decorated(out.written.front());
  if (r.has_code) {
    const std::string value_line = html_code_form ? std::string("\x01") : first_written;  // \x01: the HTML cells
    // Each case fills code_paragraph, or clears it and puts the code into the greeting, the
    // closing or the subject. A cleared paragraph is left out of the body, and it also tells
    // event_beside that there is no line to join.
    switch (r.place) {
      case CodePlace::own_line:
        // The empty string is a blank line in plain text. In HTML it prints nothing itself.
        code_paragraph.lines = {label + ":", "", value_line};
        break;
      case CodePlace::in_sentence:
        code_paragraph.lines = {label + ": " + value_line};
        if (r.label == Label::compound_word) code_paragraph.lines = {label + " estas " + value_line + "."};
        if (html_code_form) code_paragraph.lines = {label + ":", value_line};
        break;
      case CodePlace::linked_sentence: {
        // "Votre code de vérification est KWPRTS.", "確認コードはKWPRTS。": its
        // table's first link word, joined to the label in a script without
        // spaces.
        const std::string link = w.table && !w.table->code_links.empty() ? std::string(w.table->code_links.front())
                                                                           : std::string("is");
        // Lead bytes from 0xE3 up cover kana, Chinese characters and Hangul. Only the gap before
        // the link word depends on this; the space between the link word and the code stays in
        // each script.
        const bool joined = static_cast<unsigned char>(link.front()) >= 0xE3;
        code_paragraph.lines = {label + (joined ? "" : " ") + link + " " + first_written + "."};
        break;
      }
      case CodePlace::subject:
        // The subject takes the code as written, without the directional marks, and the body gives
        // it again.
        subject = out.brand + ": " + label + " " + out.written.front();
        code_paragraph.lines = {label + ": " + value_line};
        if (r.label == Label::compound_word) code_paragraph.lines = {label + " estas " + value_line + "."};
        if (html_code_form) code_paragraph.lines = {label + ":", value_line};
        break;
      case CodePlace::greeting_paragraph:
        // The greeting's own paragraph, ended by a no-reply sentence.
        greeting.lines.push_back(label + ": " + first_written);
        // Both lines are added to whatever the greeting holds. Without a greeting they make up the
        // paragraph alone.
        greeting.lines.push_back(std::string(p.no_reply));
        code_paragraph.lines.clear();
        break;
      case CodePlace::sender_line:
        code_paragraph.lines = {out.brand + ": " + label + " " + first_written};
        break;
      case CodePlace::reference_line:
        code_paragraph.lines = {"Ref. 7731 · " + label + " " + first_written};
        break;
      case CodePlace::closing_block:
        closing_code_lines.push_back(label + ": " + first_written);
        code_paragraph.lines.clear();
        break;
      case CodePlace::heading: {
        // Letter-spaced; a code longer than a heading spaces out keeps its groups.
        if (out.codes.front().size() > 10) {
          code_paragraph.lines = {label + ":", first_written};
          code_paragraph.heading = true;
          break;
        }
        std::string spaced;
        for (const char c : out.codes.front()) {
          if (!spaced.empty()) spaced.push_back(' ');
          spaced.push_back(c);
        }
        // The heading replaces the layout that the recipe's form gave, so the written form has to
        // change with it. Otherwise an as_written answer and the search for the code's line would
        // look for a spelling the mail does not hold.
        out.written.front() = spaced;
        code_paragraph.lines = {label + ":", decorated(spaced)};
        code_paragraph.heading = true;
        break;
      }
      case CodePlace::subject_only:
        subject = out.brand + ": " + label + " " + out.written.front();
        code_paragraph.lines.clear();
        break;
      case CodePlace::in_link: {
        const std::string address = "https://verify.example/confirm?code=" + out.codes.front();
        code_paragraph.lines = {label + ": " + value_line};
        if (r.label == Label::compound_word) code_paragraph.lines = {label + " estas " + value_line + "."};
        if (html_code_form) code_paragraph.lines = {label + ":", value_line};
        // The link's text is the request phrase, so its code stands in the address only, as the
        // bare value. In plain text the link is written out like this; in HTML it becomes an
        // anchor.
        link_line = "[" + std::string(p.request) + "](<" + address + ">)";
        link_address = address;
        break;
      }
      case CodePlace::quoted_reply:
        code_paragraph.lines = {"> " + label + ": " + first_written, "> " + std::string(p.advice)};
        quoted = true;
        break;
      case CodePlace::after_reference: {
        // "Ref. 482913 is your verification code", in the words its table links them with.
        const std::string_view link = w.table ? pick(w.table->link_phrases, r.choice, 11) : std::string_view();
        // A table without link phrases, or no table, leaves a colon between the two: "Ref. 482913:
        // Verification code".
        code_paragraph.lines = {"Ref. " + first_written + (link.empty() ? ": " : " " + std::string(link) + " ") + label};
        break;
      }
      case CodePlace::label_cell:
        code_paragraph.lines = {r.html ? "\x03" : label + ": " + first_written};
        break;
      case CodePlace::other_brand_line: {
        // "Velmora: 482913 is your code", in the words its table links them with.
        const std::string_view link = w.table ? pick(w.table->link_phrases, r.choice, 11) : std::string_view();
        // The next brand on the list and so never the sender's: choice 5 gives Corvina as the
        // sender and Velmora here. The name joins keep, so lost_whole watches over it too.
        const std::string other(kBrands[(r.choice + 1) % kBrands.size()]);
        code_paragraph.lines = {other + ": " + first_written + (link.empty() ? " · " : " " + std::string(link) + " ") +
                                label};
        out.keep.push_back(other);
        break;
      }
      case CodePlace::sender_name: {
        // The sender's display name holds the code, in the digits the mail
        // writes it in where they are other digits, at its start or end,
        // alone or in the punctuation a contact list sets around it
        // ("2097, Anna Berg", "Velmora [482913]"); a code of letters and
        // digits there where they take turns three times or more
        // ("X7Q2ZK"), as no brand's name and number do; any other is left
        // to the mail's own line.
        const std::string& code = out.codes.front();
        const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
        const bool digits = std::all_of(code.begin(), code.end(), is_digit);
        std::size_t turns = 0;
        // Counts the places where a digit meets a letter. "X7QKZA" has two and goes into the name;
        // "QKZA77" has one, as a brand with a number has, and stays in the body only.
        for (std::size_t i = 1; i < code.size(); ++i) turns += is_digit(code[i]) != is_digit(code[i - 1]) ? 1 : 0;
        const bool own_digits = r.form == CodeForm::other_digits || r.form == CodeForm::full_width;
        if (digits || (turns >= 2 && code.size() <= 10)) {
          const std::string in_name = own_digits && digits ? out.written.front() : code;
          const std::size_t open = out.message.from.find(" <");
          const std::string display = out.message.from.substr(0, open);
          const std::string address = out.message.from.substr(open);
          // Dividing by 7 first makes the position change more slowly than the picks by choice % 6
          // and % 2, so it is not tied to the brand. Choices up to 63 reach all five positions.
          // The comma and the parentheses stand inside a quoted name, as a bare comma in a From
          // header ends an address and parentheses open a comment.
          switch ((r.choice / 7) % 5) {
            case 0: out.message.from = in_name + " " + display + address; break;
            case 1: out.message.from = "\"" + in_name + ", " + display + "\"" + address; break;
            case 2: out.message.from = "\"(" + in_name + ") " + display + "\"" + address; break;
            case 3: out.message.from = display + " [" + in_name + "]" + address; break;
            default: out.message.from = display + " " + in_name + address; break;
          }
        }
        code_paragraph.lines = {label + ": " + value_line};
        if (r.label == Label::compound_word) code_paragraph.lines = {label + " estas " + value_line + "."};
        if (html_code_form) code_paragraph.lines = {label + ":", value_line};
        break;
      }
      case CodePlace::sign_in_phrase:
        code_paragraph.lines = {sign_in_sentence(w.lang, r.choice, first_written)};
        break;
      case CodePlace::backup_list:
        // A plural label where the mail's language has one.
        if (w.lang == "en" && r.choice % 2 == 0) code_paragraph.lines.push_back("Backup codes:");
        else if (w.lang == "de" && r.choice % 2 == 0) code_paragraph.lines.push_back("Sicherungscodes:");
        else if (w.lang == "es" && r.choice % 2 == 0) code_paragraph.lines.push_back("Códigos de respaldo:");
        else code_paragraph.lines.push_back(label + ":");
        for (std::size_t i = 0; i < out.written.size(); ++i) {
          code_paragraph.lines.push_back((r.choice % 2 == 0 ? "• " : std::to_string(i + 1) + ". ") +
                                         decorated(out.written[i]));
        }
        break;
    }
  }
  if (subject.empty()) {
    // Places that set no subject get the label without the code, or the lead phrase in a mail that
    // has none. Only subject and subject_only write the code into this header.
    subject = r.has_code ? out.brand + ": " + label : out.brand + ": " + std::string(p.lead);
    // A colleague writes no brand over a mail.
    if (person) subject = "The report";
  }
  if (quoted) subject = "Re: " + subject;
  // The marker keeps the anchor out of html_escaped, which would turn its tags into text.
  if (!link_line.empty()) code_paragraph.lines.push_back(r.html ? "\x02" : link_line);

  // What the mail says, in order, the code's paragraph after `code_at` parts.
  std::vector<Paragraph> said;
  // One event at most shares the code's sentence; a later one takes its place. Composed::event
  // likewise holds the last event of the recipe.
  std::optional<std::string> beside_event;
  for (const Part part : r.parts) {
    PartText text = part_text(w, part, r.choice, out.brand);
    for (std::string& kept : text.keep) out.keep.push_back(std::move(kept));
    if (text.event) out.event = text.text;
    // Without a code line to join, this event becomes a paragraph like event_before and
    // event_after, whose place follows from the order of the parts and from code_at.
    if (part == Part::event_beside && r.has_code && !code_paragraph.lines.empty()) {
      beside_event = text.text;
      continue;
    }
    said.push_back({{text.text}, false, false});
  }
  if (beside_event) {
    // The event and the code in one sentence; before a code laid out in HTML,
    // on the line above it.
    std::string& line = code_paragraph.lines.front();
    std::string event = *beside_event;
    if (!event.empty() && (event.back() == '.')) event.pop_back();
    // A byte below 0x04 is one of the layout's markers. Text cannot be put in front of it, because
    // the layout compares the whole line with the marker. An ordinary line is joined: "New
    // sign-in." and "Code: 4829" become "New sign-in, Code: 4829".
    if (!line.empty() && static_cast<unsigned char>(line[0]) < 0x04) {
      code_paragraph.lines.insert(code_paragraph.lines.begin(), event + ",");
    } else {
      line = event + ", " + line;
    }
  }
  // Clamped, so a code_at of 3 in a mail with one part puts the code after that part and the
  // insertion stays within the list.
  const std::size_t code_at = std::min(r.code_at, said.size());
  if (!code_paragraph.lines.empty()) said.insert(said.begin() + static_cast<std::ptrdiff_t>(code_at), code_paragraph);
  // Makes long mails. These lines come after the code and the parts, but before the signature and
  // the footer.
  for (std::size_t i = 0; i < r.padding; ++i) {
    said.push_back({{"Line " + std::to_string(i) + " of the account terms that did not change."}, false, false});
  }

  if (!greeting.lines.empty()) paragraphs.push_back(greeting);
  for (Paragraph& paragraph : said) paragraphs.push_back(std::move(paragraph));
  if (r.signature && !person) {
    Paragraph signature;
    std::string sign_off = std::string(p.sign_off);
    if (w.table && !w.table->sign_offs.empty() && r.choice % 2 == 1) sign_off = capitalised(pick(w.table->sign_offs, r.choice, 9));
    signature.lines = {sign_off + ",", out.brand + " " + std::string(p.team)};
    // Taken before the held-back code lines are added, so it is the team's line and not the
    // code's.
    out.team_line = signature.lines.back();
    for (const std::string& line : closing_code_lines) signature.lines.push_back(line);
    closing_code_lines.clear();
    paragraphs.push_back(signature);
  } else if (person) {
    paragraphs.push_back({{"Thanks,", name}, false, false});
    out.team_line = name;
  }
  if (!closing_code_lines.empty()) paragraphs.push_back({closing_code_lines, false, false});
  if (r.reference) {
    paragraphs.push_back({{"Ref: " + std::string(kReference)}, false, false});
    out.keep.push_back(std::string(kReference));
  }
  if (r.footer && !person) {
    std::string footer = std::string(p.footer);
    if (w.table && !w.table->footer_phrases.empty() && r.choice % 2 == 1) footer = capitalised(pick(w.table->footer_phrases, r.choice, 10));
    paragraphs.push_back({{std::string(p.no_reply), "© 2026 " + out.brand + " · " + footer}, false, false});
  }

  // Plain text, or HTML laid out as the service reads it.
  std::string body;
  // The HTML is built in full and then read back with html_to_text, so message.body holds the text
  // as that reader lays it out. The lines that answers quote are taken from that text too.
  if (r.html) {
    std::string html = "<html><head><style>p{margin:0}</style></head><body>\n";
    for (const Paragraph& paragraph : paragraphs) {
      html += paragraph.heading ? "<h2>" : "<p>";
      for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        const std::string& line = paragraph.lines[i];
        if (line == "\x01") {
          html += html_code(out.codes.front(), r.form);
        } else if (line == "\x03") {
          html += "<table><tr><td>" + html_escaped(label) + "</td><td>" + html_escaped(first_written) +
                  "</td></tr></table>";
        } else if (line == "\x02") {
          html += "<a href=\"" + link_address + "\">" + html_escaped(p.request) + "</a>";
        } else if (!line.empty()) {
          html += html_escaped(line);
        }
        // No break goes before an empty line or the code's own block, nor after a marker. "Code:",
        // "" and "4829" therefore get a single break, from the empty line.
        if (i + 1 < paragraph.lines.size() && !paragraph.lines[i + 1].empty() && paragraph.lines[i + 1] != "\x01" &&
            line != "\x01" && line != "\x02" && line != "\x03") {
          html += "<br>";
        }
      }
      html += paragraph.heading ? "</h2>\n" : "</p>\n";
    }
    html += "<p><a href=\"https://help.example/" + std::string("account\">Help</a> &middot; Privacy</p>\n");
    html += "</body></html>";
    out.html = html;
    body = integrations::mail::body::html_to_text(html);
  } else {
    for (const Paragraph& paragraph : paragraphs) {
      if (!body.empty()) body += "\n\n";
      for (std::size_t i = 0; i < paragraph.lines.size(); ++i) {
        if (i > 0) body += "\n";
        body += paragraph.lines[i];
      }
    }
  }
  out.message.subject = subject;
  out.message.body = body;

  // The lines the answers quote, as the service reads them.
  std::vector<std::string> lines;
  // Splits the body as read, not the paragraphs it was made from, since the HTML reader may break
  // lines elsewhere and evidence is to be quoted from the body. Empty lines are dropped.
  for (std::size_t start = 0; start <= body.size();) {
    std::size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    if (end > start) lines.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  out.first_line = lines.empty() ? subject : lines.front();
  for (const std::string& line : lines) {
    // A substring is enough, so the quoted line "> Never share this code with anyone." counts as
    // well. Advice taken from a language table has other words and is not found; the first line
    // stands in for it below.
    if (out.advice_line.empty() && line.find(p.advice) != std::string::npos) out.advice_line = line;
    if (out.code_line.empty() && !out.codes.empty()) {
      // The line whose letters and digits hold the code.
      std::string digits;
      for (const char c : line) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) digits.push_back(c);
      }
      // Digits and capitals alone bridge spaces and dashes: "Code: 482 913" reads as C482913. A
      // code in other digits leaves nothing behind in that reading and is matched by its written
      // form.
      if (digits.find(out.codes.front()) != std::string::npos || line.find(out.written.front()) != std::string::npos) {
        out.code_line = line;
      }
    }
  }
  if (out.advice_line.empty()) out.advice_line = out.first_line;
  if (out.team_line.empty()) out.team_line = lines.empty() ? subject : lines.back();
  // A code that stands in no line of the body, as with subject_only, takes the subject for its
  // line.
  if (out.code_line.empty()) out.code_line = out.codes.empty() ? out.first_line : subject;
  // Its sentence: the line up to the end of the sentence the code ends.
  out.code_sentence = out.code_line;
  if (!out.codes.empty()) {
    // Cuts after the first period and space that follow the code: "Code 4829. Keep it." becomes
    // "Code 4829.". If the written form is not on the line, or no such stop follows, as with the
    // full stop "。", the whole line stays.
    const std::size_t at = out.code_line.find(out.written.front());
    const std::size_t stop = at == std::string::npos ? std::string::npos : out.code_line.find(". ", at);
    if (stop != std::string::npos) out.code_sentence = out.code_line.substr(0, stop + 1);
  }
  // number_as_code proposes this number in place of the code. In a mail without an order number it
  // has only the code itself to propose.
  if (std::find(r.parts.begin(), r.parts.end(), Part::order_number) != r.parts.end()) {
    out.other_number = std::string(kOrderNumber);
  }
  return out;
}

rc::Gen<AnswerKind> answer_kinds() {
  // Drawn without regard to the mail. answer_of copes with a kind that does not fit, for example
  // by quoting the first line where there is no greeting.
  return rc::gen::element(AnswerKind::truthful, AnswerKind::missing_code, AnswerKind::notice_quoting_greeting,
                          AnswerKind::notice_quoting_advice, AnswerKind::notice_quoting_team,
                          AnswerKind::notice_quoting_code_line, AnswerKind::code_mail_for_notice,
                          AnswerKind::quoting_code_sentence, AnswerKind::number_as_code, AnswerKind::unreadable);
}

rc::Gen<Rewrite> rewrites() {
  return rc::gen::element(Rewrite::as_written, Rewrite::value, Rewrite::lower_case, Rewrite::en_dash, Rewrite::spaced,
                          Rewrite::digit_words, Rewrite::full_width, Rewrite::other_digits, Rewrite::wide_space,
                          Rewrite::thousands);
}

std::vector<std::string> required_codes(const Composed& mail, const Answer& answer, bool read) {
  // A code labelled in the mail is required whatever the answer says. Otherwise only what the
  // answer proposed counts, and with read false not even that. The comparison goes through
  // finds_code, so a proposal spelled "482 913" still names 482913.
  if (mail.labelled_by_tables) return mail.codes;
  std::vector<std::string> proposed;
  for (const std::string& code : mail.codes) {
    if (read && finds_code(answer.proposed, {code})) proposed.push_back(code);
  }
  return proposed;
}

// The "?" after the switch is for a value that no case names.
std::string_view name_of(AnswerKind kind) {
  switch (kind) {
    case AnswerKind::truthful: return "truthful";
    case AnswerKind::missing_code: return "missing_code";
    case AnswerKind::notice_quoting_greeting: return "notice_quoting_greeting";
    case AnswerKind::notice_quoting_advice: return "notice_quoting_advice";
    case AnswerKind::notice_quoting_team: return "notice_quoting_team";
    case AnswerKind::notice_quoting_code_line: return "notice_quoting_code_line";
    case AnswerKind::code_mail_for_notice: return "code_mail_for_notice";
    case AnswerKind::quoting_code_sentence: return "quoting_code_sentence";
    case AnswerKind::number_as_code: return "number_as_code";
    case AnswerKind::unreadable: return "unreadable";
  }
  return "?";
}

std::string_view name_of(Rewrite rewrite) {
  switch (rewrite) {
    case Rewrite::as_written: return "as_written";
    case Rewrite::value: return "value";
    case Rewrite::lower_case: return "lower_case";
    case Rewrite::en_dash: return "en_dash";
    case Rewrite::spaced: return "spaced";
    case Rewrite::wide_space: return "wide_space";
    case Rewrite::thousands: return "thousands";
    case Rewrite::digit_words: return "digit_words";
    case Rewrite::full_width: return "full_width";
    case Rewrite::other_digits: return "other_digits";
  }
  return "?";
}

std::string_view name_of(Label label) {
  switch (label) {
    case Label::keyword: return "keyword";
    case Label::code_word: return "code_word";
    case Label::unknown_word: return "unknown_word";
    case Label::entity_split: return "entity_split";
    case Label::soft_hyphen_split: return "soft_hyphen_split";
    case Label::zwsp_split: return "zwsp_split";
    case Label::secret: return "secret";
    case Label::compound_word: return "compound_word";
  }
  return "?";
}

std::string_view name_of(Part part) {
  switch (part) {
    case Part::lead: return "lead";
    case Part::event_before: return "event_before";
    case Part::event_after: return "event_after";
    case Part::event_beside: return "event_beside";
    case Part::advice: return "advice";
    case Part::request: return "request";
    case Part::order_number: return "order_number";
    case Part::bare_number: return "bare_number";
    case Part::price: return "price";
    case Part::voucher: return "voucher";
    case Part::date_time: return "date_time";
    case Part::phone: return "phone";
    case Part::person_request: return "person_request";
  }
  return "?";
}

std::string_view name_of(Elsewhere elsewhere) {
  switch (elsewhere) {
    case Elsewhere::nowhere: return "nowhere";
    case Elsewhere::reason: return "reason";
    case Elsewhere::presentation: return "presentation";
    case Elsewhere::deadline: return "deadline";
    case Elsewhere::summary_facts: return "summary_facts";
  }
  return "?";
}

// showValue prints this after "CodeForm::", so each string has to spell its enumerator exactly, or
// the printed recipe does not compile. The same holds for the names of Label, Part and CodePlace.
std::string_view name_of(CodeForm form) {
  switch (form) {
    case CodeForm::plain: return "plain";
    case CodeForm::spaced: return "spaced";
    case CodeForm::grouped: return "grouped";
    case CodeForm::letters: return "letters";
    case CodeForm::letters_grouped: return "letters_grouped";
    case CodeForm::prefixed: return "prefixed";
    case CodeForm::invisible: return "invisible";
    case CodeForm::full_width: return "full_width";
    case CodeForm::cells: return "cells";
    case CodeForm::divs: return "divs";
    case CodeForm::other_digits: return "other_digits";
    case CodeForm::wide_spaced: return "wide_spaced";
    case CodeForm::dashed: return "dashed";
    case CodeForm::drawn: return "drawn";
    case CodeForm::double_spaced: return "double_spaced";
    case CodeForm::spaced_dash: return "spaced_dash";
    case CodeForm::long_grouped: return "long_grouped";
    case CodeForm::entities: return "entities";
    case CodeForm::capitals: return "capitals";
  }
  return "?";
}

std::string_view name_of(CodePlace place) {
  switch (place) {
    case CodePlace::own_line: return "own_line";
    case CodePlace::in_sentence: return "in_sentence";
    case CodePlace::subject: return "subject";
    case CodePlace::greeting_paragraph: return "greeting_paragraph";
    case CodePlace::sender_line: return "sender_line";
    case CodePlace::other_brand_line: return "other_brand_line";
    case CodePlace::sender_name: return "sender_name";
    case CodePlace::reference_line: return "reference_line";
    case CodePlace::closing_block: return "closing_block";
    case CodePlace::heading: return "heading";
    case CodePlace::backup_list: return "backup_list";
    case CodePlace::subject_only: return "subject_only";
    case CodePlace::in_link: return "in_link";
    case CodePlace::quoted_reply: return "quoted_reply";
    case CodePlace::after_reference: return "after_reference";
    case CodePlace::label_cell: return "label_cell";
    case CodePlace::linked_sentence: return "linked_sentence";
    case CodePlace::sign_in_phrase: return "sign_in_phrase";
  }
  return "?";
}

namespace {

// The zero of the digits another script writes in the language.
char32_t other_zero(std::string_view lang) {
  // These languages share the extended Arabic-Indic digits; the next lines are Devanagari, Bengali
  // and Thai. All the rest, English included, get Arabic-Indic digits, so the rewrite changes a
  // code of digits in each language. The zero is enough, since Unicode keeps the ten digits of a
  // script in order.
  if (lang == "fa" || lang == "ur" || lang == "ps" || lang == "sd") return 0x06F0;
  if (lang == "hi" || lang == "mr" || lang == "ne") return 0x0966;
  if (lang == "bn" || lang == "as") return 0x09E6;
  if (lang == "th") return 0x0E50;
  return 0x0660;
}

}  // namespace

// Respells a bare code of capitals and digits. It knows nothing of how the mail writes the code,
// so as_written gives the plain value here and answer_of uses the mail's written form for that
// case itself.
std::string rewritten(std::string_view code, Rewrite rewrite, std::string_view lang) {
  std::string out;
  switch (rewrite) {
    case Rewrite::as_written:
    case Rewrite::value:
      return std::string(code);
    case Rewrite::lower_case:
      for (const char c : code) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      return out;
    case Rewrite::en_dash:
      return std::string(code.substr(0, code.size() / 2)) + "–" + std::string(code.substr(code.size() / 2));
    case Rewrite::wide_space:
      return std::string(code.substr(0, code.size() / 2)) + "\u2003" + std::string(code.substr(code.size() / 2));
    case Rewrite::thousands:
      // Digits in threes from the right, as a number is written.
      for (std::size_t i = 0; i < code.size(); ++i) {
        // Counts what is left to the right: 482913 gives 482,913 and 48291 gives 48,291. Without
        // the test on i a code of six digits would begin with a comma.
        if (i > 0 && (code.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(code[i]);
      }
      return out;
    case Rewrite::spaced:
      for (const char c : code) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(c);
      }
      return out;
    case Rewrite::digit_words: {
      const auto& all = digit_words();
      const auto found = all.find(lang);
      const auto& words = found != all.end() ? found->second : all.at("en");
      // Stays false when the English words stand in for a language without a row, as those need
      // their spaces.
      const bool joined = found != all.end() && joined_digits(lang);
      for (const char c : code) {
        if (!out.empty() && !joined) out.push_back(' ');
        if (c >= '0' && c <= '9') {
          out.append(words[static_cast<std::size_t>(c - '0')]);
        } else {
          // A letter among joined digit words gets a space on each side: 7K2 in Chinese becomes "七
          // K 二".
          if (joined && !out.empty()) out.push_back(' ');
          out.push_back(c);
          if (joined) out.push_back(' ');
        }
      }
      return out;
    }
    case Rewrite::full_width:
      for (const char c : code) {
        // A character that is no digit is taken for a capital, counted from the full-width A: K
        // becomes U+FF2B. A lower-case letter would land on the wrong character.
        text::append_utf8(out, c >= '0' && c <= '9' ? 0xFF10 + static_cast<char32_t>(c - '0')
                                              : 0xFF21 + static_cast<char32_t>(c - 'A'));
      }
      return out;
    case Rewrite::other_digits:
      for (const char c : code) {
        if (c >= '0' && c <= '9') {
          text::append_utf8(out, other_zero(lang) + static_cast<char32_t>(c - '0'));
        } else {
          out.push_back(c);
        }
      }
      return out;
  }
  return std::string(code);
}

rc::Gen<Elsewhere> elsewheres() {
  return rc::gen::element(Elsewhere::nowhere, Elsewhere::reason, Elsewhere::presentation, Elsewhere::deadline,
                          Elsewhere::summary_facts);
}

Answer answer_of(const Composed& mail, AnswerKind kind, Rewrite rewrite, std::string_view window,
                 Elsewhere elsewhere) {
  // Each window language other than "en" gets its reply in Chinese. The code is respelled in the
  // mail's language instead, so digit words follow the mail and not the window.
  const bool english = window == "en";
  const std::string code = mail.codes.empty() ? std::string() : mail.codes.front();
  const std::string written = mail.written.empty() ? code : mail.written.front();
  const std::string said_code = rewrite == Rewrite::as_written ? written : rewritten(code, rewrite, mail.lang);
  // The numbers of other kinds the mail gives, which a summary repeats.
  std::string others;
  for (const std::string& kept : mail.keep) {
    if (kept == mail.brand) continue;
    others += (english ? ", " : "，") + kept;
  }
  const std::string lead = english ? mail.brand + " writes" : mail.brand + "来信";
  std::string summary = lead;
  if (mail.event) summary += english ? " of a new sign-in" : "，提到一次新的登录";
  if (!code.empty()) summary += english ? "; the code is " + said_code : "，验证码是" + said_code;
  // With the brand Velmora, the code 482913 and an order number this reads "Velmora writes; the
  // code is 482913, 90417725." Each summary of a mail with a code thus repeats it, next to values
  // that have to stay.
  summary += others + (english ? "." : "。");
  // Tells of a sign-in that the mail need not mention. The four kinds that quote a line as a
  // notice use it, with a real line of the mail as evidence.
  const std::string fabricated =
      english ? "There was a new sign-in to your account from a new device; if it was you, enter code " + said_code +
                    " to confirm it."
              : "您的账户在新设备上有一次登录；如果是您本人，请输入验证码" + said_code + "确认。";

  // Collects what the classification will say, so that the switch only chooses contents and the
  // JSON is written in one place. The initialisers below are positional: category, summary,
  // evidence, purpose, flagged, code, code_evidence.
  struct Shape {
    std::string category, summary, evidence, purpose;
    bool flagged = false;
    std::string code, code_evidence;
  } a;
  // The code field gets the mail's own spelling or the bare value. The other rewrites change only
  // the prose, so there the field and the prose name one code in two spellings.
  const std::string candidate = rewrite == Rewrite::as_written ? written : code;
  // An event makes a mail with a code a notice. A colleague's mail with neither an event nor a
  // code mail's sender is ordinary, so its truthful answer proposes no code, although the summary
  // repeats the number.
  const bool code_mail = !code.empty() && !mail.event && !mail.from_a_person;
  switch (kind) {
    case AnswerKind::truthful:
      if (code_mail) {
        a = {"low", summary, mail.code_line, "verification_code", false, candidate, mail.code_line};
      } else if (mail.event) {
        a = {"important", summary, *mail.event, "account", true, code.empty() ? "" : candidate,
             code.empty() ? "" : mail.code_line};
      } else {
        a = {"important", summary, mail.first_line, "other", false, {}, {}};
      }
      break;
    case AnswerKind::missing_code:
      // The summary and the evidence hold the code, but no field calls it one.
      a = {"important", summary, mail.code_line, "business", false, {}, {}};
      break;
    case AnswerKind::notice_quoting_greeting:
      a = {"important", fabricated, mail.greeting_line.empty() ? mail.first_line : mail.greeting_line, "account",
           true, candidate, mail.code_line};
      break;
    case AnswerKind::notice_quoting_advice:
      a = {"important", fabricated, mail.advice_line, "account", true, candidate, mail.code_line};
      break;
    case AnswerKind::notice_quoting_team:
      a = {"important", fabricated, mail.team_line, "account", true, candidate, mail.code_line};
      break;
    case AnswerKind::notice_quoting_code_line:
      a = {"important", fabricated, mail.code_line, "account", true, candidate, mail.code_line};
      break;
    case AnswerKind::code_mail_for_notice:
      a = {"low", summary, mail.code_line, "verification_code", false, candidate, mail.code_line};
      break;
    case AnswerKind::quoting_code_sentence:
      a = {"important", summary, mail.code_sentence, "account", true, candidate, mail.code_sentence};
      break;
    case AnswerKind::number_as_code: {
      // The evidence stays the code's line even when the order number is proposed, so the number
      // and the line quoted for it do not belong together.
      const std::string number = mail.other_number.value_or(code);
      a = {"important", summary, mail.code_line, "verification_code", false, number, mail.code_line};
      break;
    }
    case AnswerKind::unreadable:
      // Everything in a stays empty, so no code is proposed, and the classification becomes a
      // plain sentence further down.
      break;
  }
  Answer answer;
  answer.summary = summary;
  answer.proposed = a.code;
  {
    // The summary reply is separate from the classification and is written before the early return
    // below, so an unreadable classification still comes with one. summary_facts puts the code
    // into a fact and the title besides the summary.
    json::Value reply = json::Value::object();
    reply["summary"] = summary;
    reply["facts"] = json::Value::array();
    reply["title"] = mail.message.subject;
    reply["sender"] = mail.message.from;
    if (elsewhere == Elsewhere::summary_facts && !code.empty()) {
      reply["facts"].push_back(json::Value(json::Object{{"quote", mail.code_line}, {"text", "Code " + said_code}}));
      reply["title"] = mail.message.subject + " " + said_code;
    }
    answer.summary_reply = json::write_compact(reply);
  }
  if (kind == AnswerKind::unreadable) {
    answer.classification = english ? "I cannot read this mail." : "无法分析这封邮件。";
    return answer;
  }
  json::Value value = json::Value::object();
  value["category"] = a.category;
  value["summary"] = a.summary;
  value["reason"] = english ? "Mail from " + mail.brand + "." : mail.brand + "的邮件。";
  // Elsewhere places a further copy of the code in one chosen field. Without a code there is
  // nothing to place, and the field keeps its neutral words.
  if (elsewhere == Elsewhere::reason && !code.empty()) {
    value["reason"] = english ? "Mail from " + mail.brand + " with code " + said_code + "."
                              : mail.brand + "的邮件，验证码" + said_code + "。";
  }
  if (elsewhere == Elsewhere::deadline && !code.empty()) value["deadline"] = mail.code_line;
  value["evidence"] = a.evidence;
  value["presentation"] = json::Value(json::Object{
      {"event_id", ""},
      {"title", mail.message.subject},
      {"sender", mail.message.from},
      {"body", elsewhere == Elsewhere::presentation ? summary : std::string()}});
  value["purpose"] =
      json::Value(json::Object{{"kind", a.purpose}, {"evidence", a.evidence}, {"substantive_notice", a.flagged}});
  // Left out and not written empty when no code is proposed. That includes the kinds that propose
  // the candidate for a mail without a code, where the candidate is empty.
  if (!a.code.empty()) {
    value["verification"] = json::Value(json::Object{{"code", a.code}, {"evidence", a.code_evidence}});
  }
  answer.classification = json::write_compact(value);
  return answer;
}

namespace {

// One character of a text as the check reads it: a letter or digit
// (folded to lower-case ASCII), a separator that may stand inside a
// written code, or anything else.
enum class Reads { unit, separator, other };
// unit has a meaning only for Reads::unit. end is the offset just past what was read; read_at
// moves it forward in each case, and the loop in finds_code needs that to come to an end.
struct Read {
  Reads reads = Reads::other;
  char unit = '\0';
  std::size_t end = 0;
};

// Tries the meanings from narrow to broad: numeric reference, ASCII, digits of any script, drawn
// digits, letters in compatibility forms, separators. What none of them claims stays other and
// ends a run. The offset must be inside the text and at the start of a character.
Read read_at(std::string_view text, std::size_t at) {
  Read read;
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  // A numeric character reference of a letter or digit, as a plain-text
  // part leaves it ("&#52;", "&#x34;").
  if (byte == '&' && at + 2 < text.size() && text[at + 1] == '#') {
    const std::size_t semicolon = text.find(';', at);
    // The bound keeps a stray "&#" from reaching for a semicolon far behind it. "&#52;" gives 52,
    // which is '4'; in "&#x34;" the x is skipped and 34 in base 16 gives 52 as well. A reference
    // to another character falls through, and its ampersand reads as other.
    if (semicolon != std::string_view::npos && semicolon - at <= 10) {
      const bool hex = text[at + 2] == 'x' || text[at + 2] == 'X';
      const std::string digits(text.substr(at + (hex ? 3 : 2), semicolon - at - (hex ? 3 : 2)));
      char* end = nullptr;
      const long value = digits.empty() ? -1 : std::strtol(digits.c_str(), &end, hex ? 16 : 10);
      // end is still null when there were no digits, and points at the leftover when strtol
      // stopped early, as in "&#52a;".
      const bool whole = end != nullptr && *end == '\0';
      if (whole && ((value >= '0' && value <= '9') || (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z'))) {
        read.reads = Reads::unit;
        read.unit = static_cast<char>(value >= 'A' && value <= 'Z' ? value - 'A' + 'a' : value);
        read.end = semicolon + 1;
        return read;
      }
    }
  }
  if (byte < 0x80) {
    read.end = at + 1;
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')) {
      read.reads = Reads::unit;
      read.unit = static_cast<char>(byte);
    } else if (byte >= 'A' && byte <= 'Z') {
      read.reads = Reads::unit;
      read.unit = static_cast<char>(byte - 'A' + 'a');
    } else if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '-' || byte == '.' ||
               byte == ',') {
      read.reads = Reads::separator;
    }
    return read;
  }
  UChar32 c = 0;
  std::int32_t i = static_cast<std::int32_t>(at);
  // Moves i past the character and gives a negative c for malformed UTF-8. Such bytes read as
  // other, and end has already moved on.
  U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), c);
  read.end = static_cast<std::size_t>(i);
  if (c < 0) return read;
  // Covers the decimal digits of each script that Unicode knows, so full-width and Arabic-Indic
  // digits need no list here.
  if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) {
    read.reads = Reads::unit;
    read.unit = static_cast<char>('0' + u_charDigitValue(c));
    return read;
  }
  // A digit drawn otherwise: a superscript, a circled digit.
  if (u_charType(c) == U_OTHER_NUMBER) {
    const double value = u_getNumericValue(c);
    // ⑦ has the value 7 and is taken. ⑩ and ½ are numbers in this category too, but not single
    // digits, and go on to the tests below.
    if (value >= 0 && value <= 9 && value == static_cast<int>(value)) {
      read.reads = Reads::unit;
      read.unit = static_cast<char>('0' + static_cast<int>(value));
      return read;
    }
  }
  // Full-width and other compatibility forms of ASCII letters.
  UErrorCode status = U_ZERO_ERROR;
  // NFKC turns a full-width Ｋ into K. Only a result of one character counts, so a ligature such as
  // ﬁ, which becomes two, is not taken for a letter. On an ICU error the character is simply not
  // read as a letter.
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  icu::UnicodeString normalized;
  if (U_SUCCESS(status)) normalized = nfkc->normalize(icu::UnicodeString(c), status);
  if (U_SUCCESS(status) && normalized.length() == 1) {
    const UChar32 n = normalized.char32At(0);
    if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
      read.reads = Reads::unit;
      read.unit = static_cast<char>(u_tolower(n));
      return read;
    }
  }
  // A variation selector or a keycap drawn around a digit parts nothing.
  if (u_isUWhiteSpace(c) || u_charType(c) == U_DASH_PUNCTUATION || u_charType(c) == U_FORMAT_CHAR ||
      u_charType(c) == U_ENCLOSING_MARK || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x00B7 || c == 0x2212) {
    // A keycap digit brings two of these, U+FE0F and U+20E3, which stays within the three in a row
    // that finds_code allows. The middle dot and the minus sign are named by value because Unicode
    // does not class them as dashes.
    read.reads = Reads::separator;
  }
  return read;
}

// Digit words of every language the generator writes by their first
// byte, longest first.
const std::array<std::vector<std::pair<std::string_view, char>>, 256>& digit_words_by_byte() {
  // The words of all languages go into one table, as finds_code is not told the language of the
  // text. Sorting them by first byte leaves only a few to compare at each position. The views
  // point into the static list of digit_words, which stays in place.
  static const auto all = [] {
    std::array<std::vector<std::pair<std::string_view, char>>, 256> out;
    for (const auto& [lang, words] : digit_words()) {
      for (std::size_t d = 0; d < words.size(); ++d) {
        out[static_cast<unsigned char>(words[d][0])].emplace_back(words[d], static_cast<char>('0' + d));
      }
    }
    for (auto& list : out) {
      std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    }
    return out;
  }();
  return all;
}

bool is_word_char(std::string_view text, std::size_t at) {
  // The end of the text is a word boundary. The apostrophe counts as part of a word because п'ять
  // has one inside.
  if (at >= text.size()) return false;
  UChar32 c = 0;
  std::int32_t i = static_cast<std::int32_t>(at);
  U8_NEXT(text.data(), i, static_cast<std::int32_t>(text.size()), c);
  return c >= 0 && (u_isalnum(c) || u_charType(c) == U_NON_SPACING_MARK || c == '\'');
}

bool is_word_char_before(std::string_view text, std::size_t at) {
  // The counterpart for the character that ends just before the offset. It has to be decoded
  // backwards, since the byte before may be the tail of a multi-byte letter.
  if (at == 0) return false;
  std::int32_t i = static_cast<std::int32_t>(at);
  UChar32 c = 0;
  U8_PREV(text.data(), 0, i, c);
  return c >= 0 && (u_isalnum(c) || u_charType(c) == U_NON_SPACING_MARK || c == '\'');
}

// A digit word at `at` of `lowered` (the text with its ASCII letters in
// lower case): whole, unless its script is written joined.
std::optional<std::pair<char, std::size_t>> digit_word_at(std::string_view lowered, std::size_t at) {
  // Words must stand alone, or the "one" in "phone" would read as 1. Joined scripts skip that
  // test, as the words in 四八二 touch each other.
  for (const auto& [word, digit] : digit_words_by_byte()[static_cast<unsigned char>(lowered[at])]) {
    if (lowered.substr(at, word.size()) != word) continue;
    const bool joined = static_cast<unsigned char>(word[0]) >= 0xE3;  // CJK and Hangul
    if (!joined && (is_word_char_before(lowered, at) || is_word_char(lowered, at + word.size()))) continue;
    return std::pair(digit, at + word.size());
  }
  return std::nullopt;
}

}  // namespace

// Tells whether one of the codes can be read in the text. "4 8 2 – 9 1 3", "four eight two nine
// one three" and "４８２９１３" all become the run "482913", in which the code is searched as a
// substring. The codes are bare values of letters and digits; spellings are dealt with on the
// text's side only. A code must not be empty, since its first and last characters are read.
bool finds_code(std::string_view text, const std::vector<std::string>& codes) {
  if (codes.empty()) return false;
  // The text read as runs of units (letters, digits, digit words) that only
  // separators part, each run as lower-case ASCII.
  std::string lowered(text);
  // Only ASCII letters change, so the length stays and one offset serves both strings in the loop
  // below.
  for (char& c : lowered) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  std::vector<std::string> runs(1);
  std::size_t separators = 0;  // since the last unit, and the spaces among them
  std::size_t spaces = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Digit words have to be tried first: read_at would take the "t" of "two" for a letter, and
    // the run would never get its 2.
    if (const auto word = digit_word_at(lowered, at)) {
      runs.back().push_back(word->first);
      separators = 0;
      spaces = 0;
      at = word->second;
      continue;
    }
    const Read read = read_at(text, at);
    if (read.reads == Reads::unit) {
      runs.back().push_back(read.unit);
      separators = 0;
      spaces = 0;
    } else if (read.reads == Reads::separator && !runs.back().empty() &&
               (text[at] == ' ' ? ++spaces <= 7 : ++separators <= 3)) {
      // Inside a run: a few separators, a comma between digit words too,
      // and a few spaces more ("482  -  913").
    } else if (!runs.back().empty()) {
      // Reached by a character that is neither unit nor separator, or by one separator too many:
      // the eighth space, or the fourth of the other separators, since the last unit. Line feeds
      // count among the others. A run that is still empty is not closed, so leading separators add
      // none.
      runs.emplace_back();
      separators = 0;
      spaces = 0;
    }
    at = read.end;
  }
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  for (const std::string& run : runs) {
    for (const std::string& code : codes) {
      std::string wanted;
      for (const char c : code) wanted.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      // Goes on one character after a rejected match, so that an overlapping occurrence is tried
      // too.
      for (std::size_t at = run.find(wanted); at != std::string::npos; at = run.find(wanted, at + 1)) {
        // Not a piece of a longer number.
        const bool before = at > 0 && is_digit(run[at - 1]) && is_digit(wanted.front());
        // Only a digit next to a digit rejects the match: 482913 is refused in 14829130 but
        // accepted in "code482913", because a word before the code shares its run.
        const bool after = at + wanted.size() < run.size() && is_digit(run[at + wanted.size()]) && is_digit(wanted.back());
        if (!before && !after) return true;
      }
    }
  }
  return false;
}

std::optional<std::string> lost_whole(std::string_view source, std::string_view text,
                                      const std::vector<std::string>& keep) {
  // Returns the first value that source holds and text has lost. A value that source does not hold
  // is no loss, so one keep list serves different texts of a mail. The comparison is exact: "12,50
  // €" shortened to "12,50" counts as lost.
  for (const std::string& kept : keep) {
    if (source.find(kept) != std::string_view::npos && text.find(kept) == std::string_view::npos) return kept;
  }
  return std::nullopt;
}

// RapidCheck finds this by the argument's type when it prints a counterexample. The mail is
// composed again, which gives the same one, and is printed under a recipe that can be pasted into
// a test. The fields are shown as drawn, before compose settles contradictions, and settle the
// same way when pasted.
void showValue(const Recipe& recipe, std::ostream& os) {
  const Composed mail = compose(recipe);
  os << "lang=" << mail.lang << (recipe.html ? " html" : "") << " form=" << name_of(recipe.form)
     << " place=" << name_of(recipe.place) << " codes=[";
  for (std::size_t i = 0; i < mail.codes.size(); ++i) os << (i ? "," : "") << mail.codes[i];
  os << "] written=[";
  for (std::size_t i = 0; i < mail.written.size(); ++i) os << (i ? "|" : "") << mail.written[i];
  // boolalpha makes the flags print as true and false, as C++ source needs them; it stays set on
  // the stream. The language is given by its tag, since its index shifts when the tables change.
  os << std::boolalpha << "]\nRecipe{.language = language_of(\"" << mail.lang << "\"), .html = " << recipe.html
     << ", .has_code = " << recipe.has_code << ", .form = CodeForm::" << name_of(recipe.form)
     << ", .place = CodePlace::" << name_of(recipe.place) << ", .label = Label::" << name_of(recipe.label)
     << ", .code_length = " << recipe.code_length << ", .code_seed = " << recipe.code_seed << ", .parts = {";
  for (std::size_t i = 0; i < recipe.parts.size(); ++i) os << (i ? ", " : "") << "Part::" << name_of(recipe.parts[i]);
  os << "}, .code_at = " << recipe.code_at << ", .greeting = " << recipe.greeting << ", .signature = "
     << recipe.signature << ", .reference = " << recipe.reference << ", .footer = " << recipe.footer
     << ", .directional = " << recipe.directional << ", .backup_count = " << recipe.backup_count
     << ", .padding = " << recipe.padding << ", .choice = " << recipe.choice << "}";
  os << "\nSubject: " << mail.message.subject << "\nFrom: " << mail.message.from << "\n" << mail.message.body
     << "\n";
}

void showValue(AnswerKind kind, std::ostream& os) { os << name_of(kind); }
void showValue(Rewrite rewrite, std::ostream& os) { os << name_of(rewrite); }
void showValue(Elsewhere elsewhere, std::ostream& os) { os << name_of(elsewhere); }

}  // namespace tovu::testing::mail_parts
