#include "domain/mail_policy/notice.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/text/search.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/mail_policy/codes.h"
#include "domain/mail_policy/framing.h"
#include "domain/mail_policy/keywords.h"
#include "domain/spoken/clauses.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::mail_policy {
namespace {

// The headings that a code mail's safety line carries in the other
// languages of a mail ("Sicherheitshinweis: Geben Sie diesen Code niemals
// weiter."); like kNoticeHeadings they name a notice and say nothing of
// the account, but are no notice keywords.
constexpr auto kSafetyHeadings = std::to_array<std::string_view>({
    "security notice", "security warning", "security reminder", "security tip", "safety tip", "安全警告", "安全提示",
    "安全警報", "sicherheitshinweis", "sicherheitswarnung", "sicherheitsbenachrichtigung", "avviso di sicurezza",
    "avviso sicurezza", "promemoria di sicurezza", "предупреждение безопасности", "уведомление безопасности",
    "напоминание о безопасности", "alerta de seguridad", "aviso de seguridad", "alerte de sécurité",
    "avis de sécurité", "rappel de sécurité", "alerta de segurança", "aviso de segurança",
    "beveiligingswaarschuwing", "ostrzeżenie bezpieczeństwa", "セキュリティ警告", "セキュリティ通知",
    "セキュリティに関する注意",
});

void leave_out(std::string& out, std::string_view heading) {
  for (std::size_t at = out.find(heading); at != std::string::npos; at = out.find(heading, at)) {
    out.replace(at, heading.size(), " ");
  }
}

// `lowered` with the notice headings it holds left out.
std::string without_headings(std::string_view lowered) {
  std::string out(lowered);
  for (const std::string_view heading : kNoticeHeadings) leave_out(out, heading);
  for (const std::string_view heading : kSafetyHeadings) leave_out(out, heading);
  return out;
}

bool is_blank(std::string_view text) {
  for (const text::Scalar scalar : text::scalars(text)) {
    if (text::is_alphanumeric(scalar.value)) return false;
  }
  return true;
}

// Whether `lowered` holds a word of kCodeWords with no letter or digit
// right before or after it.
bool holds_code_word(std::string_view lowered) {
  for (const std::string_view word : kCodeWords) {
    for (std::size_t at = lowered.find(word); at != std::string_view::npos; at = lowered.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if (at > 0 && text::is_alphanumeric(text::decode_before(lowered, at).value)) continue;
      if (end < lowered.size() && text::is_alphanumeric(text::decode_at(lowered, end).value)) continue;
      return true;
    }
  }
  return false;
}

// Whether one clause says more than a code and advice about it; `codes`
// are those its text labels.
bool says_more(std::string_view clause, const std::vector<std::string>& codes) {
  static const text::PatternSet advice(kCodeAdvicePhrases);
  const std::string lowered = without_headings(text::to_lower(clause));
  if (is_blank(lowered) || lowered.find(kMaskedCode) != std::string::npos) return false;
  if (advice.contains_any(lowered) || holds_code_word(lowered) || code_keyword(clause)) return false;
  return code_spans(clause, codes).empty();
}

// `lowered` is `text` lower-cased.
bool notice_in(std::string_view text, std::string_view lowered) {
  static const text::PatternSet keywords(kSubstantiveNoticeKeywords);
  if (!keywords.contains_any(lowered)) return false;
  std::optional<std::vector<std::string>> codes;  // read once a sentence needs them
  // A heading with nothing beside it (a subject, a line of its own) heads
  // the sentence after it, and counts when the text ends with it.
  bool heading = false;
  for (const std::vector<std::string_view>& sentence : spoken::sentences_of(text)) {
    bool notice = heading;
    bool blank = true;
    for (const std::string_view clause : sentence) {
      const std::string words = text::to_lower(clause);
      notice = notice || keywords.contains_any(words);
      blank = blank && is_blank(without_headings(words));
    }
    if (!notice) continue;
    if (!codes) codes = text_codes(text);
    for (const std::string_view clause : sentence) {
      if (says_more(clause, *codes)) return true;
    }
    heading = blank;
  }
  return heading;
}

// Whether some clause of `text` says more than a code and advice about it;
// `codes` are those it may hold.
bool says_more_beside(std::string_view text, const std::vector<std::string>& codes) {
  for (const std::vector<std::string_view>& sentence : spoken::sentences_of(text)) {
    for (const std::string_view clause : sentence) {
      if (says_more(clause, codes)) return true;
    }
  }
  return false;
}

}  // namespace

bool has_substantive_notice(std::string_view text) { return notice_in(text, text::to_lower(text)); }

bool has_substantive_notice_lowered(std::string_view lowered) { return notice_in(lowered, lowered); }

bool says_more_than_code(std::string_view text) { return says_more_beside(text, text_codes(text)); }

bool reports_beside_code(const MailMessage& message, std::string_view quote, const std::vector<std::string>& codes) {
  return reports_beside_code(message, {quote}, codes);
}

bool reports_beside_code(const MailMessage& message, std::initializer_list<std::string_view> quotes,
                         const std::vector<std::string>& codes) {
  if (std::all_of(quotes.begin(), quotes.end(), [](std::string_view quote) { return text::trim(quote).empty(); })) {
    return false;
  }
  const bool bodiless = text::trim(message.body).empty();
  const std::string_view text = bodiless ? std::string_view(message.subject) : std::string_view(message.body);
  const std::string content = bodiless ? message.subject : without_framing(message.body, spoken::sender_name(message.from));
  std::vector<std::string> known = mail_codes(message);
  add_codes(known, codes);
  for (const std::string_view quote : quotes) {
    if (text::trim(quote).empty()) continue;
    for (std::size_t at = text::find(text, quote); at != std::string_view::npos; at = text::find(text, quote, at + 1)) {
      if (says_more_beside(std::string_view(content).substr(at, quote.size()), known)) return true;
    }
  }
  return false;
}

}  // namespace tovu::domain::mail_policy
