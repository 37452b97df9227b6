#include "domain/mail_policy/framing.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::mail_policy {
namespace {

// What a line opens with when it greets, welcomes or thanks the reader; it
// frames up to its first mark.
constexpr auto kOpeners = std::to_array<std::string_view>({
    // English
    "dear", "hello", "hi", "hey", "good morning", "good afternoon", "good evening", "greetings", "welcome",
    "thank you", "thanks",
    // Chinese
    "您好", "你好", "尊敬的", "亲爱的", "親愛的", "欢迎", "歡迎", "感谢", "感謝", "谢谢", "謝謝",
    // German, Dutch
    "hallo", "guten tag", "sehr geehrte", "liebe", "lieber", "willkommen", "vielen dank", "danke", "geachte", "beste",
    "welkom", "bedankt",
    // Italian, Spanish, Portuguese, French
    "gentile", "buongiorno", "salve", "ciao", "benvenuto", "benvenuta", "grazie", "hola", "estimado", "estimada",
    "buenos días", "bienvenido", "bienvenida", "gracias", "olá", "prezado", "prezada", "bem-vindo", "obrigado",
    "bonjour", "cher", "chère", "bienvenue", "merci",
    // Russian, Polish, Japanese
    "здравствуйте", "уважаем", "добрый день", "привет", "добро пожаловать", "спасибо", "dzień dobry", "szanown",
    "witaj", "dziękujemy", "こんにちは", "ようこそ", "ありがとう",
});

// What a sign-off opens with; it and the signature under it frame the rest
// of the body.
constexpr auto kSignOffs = std::to_array<std::string_view>({
    "best regards", "kind regards", "warm regards", "regards", "best wishes", "sincerely", "yours sincerely",
    "yours faithfully", "yours truly", "cheers", "此致", "敬礼", "祝好", "顺祝", "順祝", "谨启", "謹啟",
    "mit freundlichen grüßen", "mit freundlichen grüssen", "freundliche grüße", "viele grüße", "beste grüße",
    "cordiali saluti", "distinti saluti", "un saluto", "saluti", "с уважением", "всего доброго",
    "atentamente", "saludos", "un saludo", "cordialement", "bien à vous", "salutations", "敬具",
    "よろしくお願いいたします", "よろしくお願いします", "atenciosamente", "met vriendelijke groet", "pozdrawiam",
    "z poważaniem",
});

// What a footer says: who owns the mail, that it is sent by a machine and
// takes no reply, how to stop it.
constexpr auto kFooterPhrases = std::to_array<std::string_view>({
    "©", "copyright", "all rights reserved", "unsubscribe", "do not reply", "don't reply", "do not respond",
    "automated message", "automatically generated", "sent automatically", "privacy policy", "this email was sent to",
    "you are receiving this", "you received this email", "版权所有", "版權所有", "退订", "退訂", "请勿回复",
    "請勿回覆", "請勿回復", "请勿直接回复", "自动发送", "自動發送", "自动发出", "自動發出", "alle rechte vorbehalten",
    "antworten sie nicht", "nicht auf diese e-mail", "automatisch erstellt", "automatisch generiert",
    "automatisch versendet", "abbestellen", "datenschutz", "tutti i diritti riservati", "non rispondere",
    "generata automaticamente", "inviata automaticamente", "все права защищены", "не отвечайте",
    "сформировано автоматически", "отправлено автоматически", "todos los derechos reservados", "no responda",
    "no respondas", "generado automáticamente", "tous droits réservés", "ne pas répondre", "ne répondez pas",
    "généré automatiquement", "envoyé automatiquement", "todos os direitos reservados", "não responda",
    "alle rechten voorbehouden", "wszelkie prawa zastrzeżone", "無断転載", "返信しないで", "返信できません",
    "送信専用", "自動送信", "配信停止",
});

// Labels of a reference on a line of its own ("ref 7731", "Referenz:
// 7731"), whole words.
constexpr auto kReferenceLabels = std::to_array<std::string_view>({
    "ref", "reference", "referenz", "rif", "riferimento", "referencia", "référence", "referência", "kenmerk",
    "номер обращения", "参考号", "参考编号", "參考號", "參考編號", "参照番号", "お問い合わせ番号",
});

// The words of a team that signs the mail ("The Example Team").
constexpr auto kTeamWords = std::to_array<std::string_view>({
    "team", "équipe", "equipo", "equipe", "squadra", "команда", "团队", "團隊", "チーム",
});

constexpr std::size_t kShortLine = 80;  // characters of a reference or name line
constexpr std::size_t kTeamLineWords = 6;

bool is_letter_or_digit_at(std::string_view text, std::size_t at) {
  return at < text.size() && text::is_alphanumeric(text::decode_at(text, at).value);
}

// Whether `word` stands in `lowered` at `at` as a word: no letter or digit
// before it, nor after it where it ends in a letter of a script that parts
// its words.
bool word_at(std::string_view lowered, std::size_t at, std::string_view word) {
  if (lowered.substr(at, word.size()) != word) return false;
  if (at > 0 && text::is_alphanumeric(text::decode_before(lowered, at).value)) return false;
  const char32_t last = text::decode_before(word, word.size()).value;
  return last >= 0x3000 || !is_letter_or_digit_at(lowered, at + word.size());
}

template <std::size_t N>
bool opens_with(std::string_view lowered, const std::array<std::string_view, N>& words) {
  for (const std::string_view word : words) {
    if (word_at(lowered, 0, word)) return true;
  }
  return false;
}

template <std::size_t N>
bool holds_word(std::string_view lowered, const std::array<std::string_view, N>& words) {
  for (const std::string_view word : words) {
    for (std::size_t at = lowered.find(word); at != std::string_view::npos; at = lowered.find(word, at + 1)) {
      if (word_at(lowered, at, word)) return true;
    }
  }
  return false;
}

// Where a greeting that opens `line` ends: after its first mark, else at
// the line's end.
std::size_t greeting_end(std::string_view line) {
  for (std::size_t at = 0; at < line.size();) {
    const text::Scalar scalar = text::decode_at(line, at);
    at += scalar.length;
    switch (scalar.value) {
      case U',': case U'，': case U'!': case U'！': case U':': case U'：': case U';': case U'；': case U'.':
      case U'。': case U'、':
        return at;
      default:
        break;
    }
  }
  return line.size();
}

// Whether `lowered`, a trimmed line, opens with the sender's name and
// nothing else of a word follows it ("Account Security, ref 7731").
bool names_sender(std::string_view lowered, std::string_view sender) {
  return sender.size() > 1 && lowered.starts_with(sender) && !is_letter_or_digit_at(lowered, sender.size());
}

bool is_team_line(std::string_view lowered) {
  // The length first: a body of one long line is never split into words.
  return text::scalar_count(lowered) <= kShortLine && text::split_white_space(lowered).size() <= kTeamLineWords &&
         holds_word(lowered, kTeamWords);
}

// A line that addresses the reader by name in Japanese ("山田 太郎 様").
bool is_japanese_address(std::string_view lowered) {
  return text::scalar_count(lowered) <= 30 && (lowered.ends_with("様") || lowered.ends_with("様、"));
}

void blank(std::string& out, std::size_t from, std::size_t to) {
  for (std::size_t at = from; at < to; ++at) out[at] = ' ';
}

}  // namespace

std::string without_framing(std::string_view body, std::string_view sender_name) {
  static const text::PatternSet footers(kFooterPhrases);
  std::string out(body);
  const std::string sender = text::lower_keeping_offsets(text::trim(sender_name));
  bool signed_off = false;
  for (std::size_t start = 0; start < body.size();) {
    std::size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view raw = body.substr(start, end - start);
    const std::string_view line = text::trim(raw);
    const std::size_t offset = start + static_cast<std::size_t>(line.data() - raw.data());
    const std::string lowered = text::lower_keeping_offsets(line);
    signed_off = signed_off || opens_with(lowered, kSignOffs);
    const bool short_line = text::scalar_count(line) <= kShortLine;
    if (signed_off || footers.contains_any(lowered) || is_team_line(lowered) || is_japanese_address(lowered) ||
        (short_line && (names_sender(lowered, sender) || holds_word(lowered, kReferenceLabels)))) {
      blank(out, offset, offset + line.size());
    } else if (opens_with(lowered, kOpeners)) {
      blank(out, offset, offset + greeting_end(line));
    }
    start = end + 1;
  }
  return out;
}

std::string mail_content(const MailMessage& message) {
  return message.subject + "\n" + without_framing(message.body, spoken::sender_name(message.from));
}

}  // namespace tovu::domain::mail_policy
