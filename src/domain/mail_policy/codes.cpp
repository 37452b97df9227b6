#include "domain/mail_policy/codes.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/source_quote.h"
#include "domain/mail_policy/keywords.h"
#include "domain/mail_policy/labelled_code.h"

namespace tovu::domain::mail_policy {
namespace {

constexpr std::size_t kMaxEvidenceCharacters = 400;

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_well_formed_code(std::string_view code) {
  if (code.size() < 4 || code.size() > 10) return false;
  if (!std::all_of(code.begin(), code.end(), is_ascii_alnum)) return false;
  const std::string lowered = text::ascii_lower(code);
  return std::find(kCodeStopWords.begin(), kCodeStopWords.end(), lowered) == kCodeStopWords.end();
}

// The text calls `code` a code: a code keyword labels it, or it stands right
// by the word "code" or "码" ("Your code is 571204").
bool labels_code(const CodeText& text, std::string_view code) {
  return std::any_of(text.tokens.begin(), text.tokens.end(), [&](const CodeToken& token) {
    return text.token_text(token) == code && (is_labelled_code(text, token.offset, token.length) ||
                                              stands_by_code_word(text, token.offset, token.length));
  });
}

// Whether `text`, whose code tokens are `tokens`, holds `code` as a
// code-like token.
bool holds_token(std::string_view text, const std::vector<CodeToken>& tokens, std::string_view code) {
  return std::any_of(tokens.begin(), tokens.end(), [&](const CodeToken& token) {
    return token.code_like && text.substr(token.offset, token.length) == code;
  });
}

}  // namespace

bool is_grounded(const CodeText& mail_text, const CodeCandidate& candidate) {
  if (!is_well_formed_code(candidate.code)) return false;
  if (candidate.evidence.empty() || text::scalar_count(candidate.evidence) > kMaxEvidenceCharacters) return false;
  const auto quote = content::match_source_quote(mail_text.text, candidate.evidence);
  if (!quote) return false;
  if (!labels_code(prepare_code_text(*quote), candidate.code)) return false;
  if (!labels_code(mail_text, candidate.code)) return false;
  // A mail that labels a second code leaves it open which one is meant.
  return std::none_of(mail_text.tokens.begin(), mail_text.tokens.end(), [&](const CodeToken& token) {
    return token.code_like && mail_text.token_text(token) != candidate.code &&
           is_labelled_code(mail_text, token.offset, token.length);
  });
}

bool is_grounded(const MailMessage& message, const CodeCandidate& candidate) {
  const std::string text = mail_text(message);
  return is_grounded(prepare_code_text(text), candidate);
}

bool holds_code(const MailMessage& message, std::string_view code) {
  if (!is_well_formed_code(code)) return false;
  const std::string text = mail_text(message);
  return holds_token(text, code_tokens(text), code);
}

bool potential_code(const MailMessage& message) { return code_keyword(mail_text(message)).has_value(); }

namespace {

// The tokens of the prepared mail text that are its codes, each once, in
// order: code-like tokens that the text labels or that stand by "code" or
// "码", and with `words` also lower-case word tokens that are both labelled
// and keyword-adjacent.
std::vector<std::string> codes_in(const CodeText& prepared, bool words) {
  // Nothing can be labelled without a code keyword, "code" or "码".
  if (prepared.any_code_keyword_starts.empty() && prepared.lowered.find("code") == std::string::npos &&
      prepared.lowered.find("码") == std::string::npos) {
    return {};
  }
  std::vector<std::string> codes;
  for (const CodeToken& token : prepared.tokens) {
    const std::string_view token_text = prepared.token_text(token);
    const bool code = token.code_like ? is_labelled_code(prepared, token.offset, token.length) ||
                                            stands_by_code_word(prepared, token.offset, token.length)
                                      : words && is_keyword_adjacent(prepared, token.offset, token.length) &&
                                            is_labelled_code(prepared, token.offset, token.length);
    if (code && std::find(codes.begin(), codes.end(), token_text) == codes.end()) codes.emplace_back(token_text);
  }
  return codes;
}

}  // namespace

Result<void> reject_spoken_codes(const MailMessage& message, std::string_view spoken) {
  const std::string text = mail_text(message);
  const CodeText mail = prepare_code_text(text);
  const std::vector<std::string> found = codes_in(mail, true);
  const std::unordered_set<std::string_view> codes(found.begin(), found.end());
  // Codes are runs of 4 to 10 ASCII letters and digits, so only such
  // stretches of the spoken text can hold one.
  for (std::size_t start = 0; !codes.empty() && start < spoken.size(); ++start) {
    for (std::size_t length = 1; length <= 10 && start + length <= spoken.size(); ++length) {
      if (!is_ascii_alnum(spoken[start + length - 1])) break;
      if (length >= 4 && codes.contains(spoken.substr(start, length))) return fail(std::string(kSpokenCodeRejection));
    }
  }
  // The spoken text may itself call a token of the mail a code, in a
  // wording the mail's own language has and the keywords do not.
  const CodeText said = prepare_code_text(spoken);
  for (const std::string_view code : codes_in(said, false)) {
    if (holds_token(mail.text, mail.tokens, code)) return fail(std::string(kSpokenCodeRejection));
  }
  return {};
}

std::vector<std::string> mail_codes(const MailMessage& message) {
  const std::string text = mail_text(message);
  return codes_in(prepare_code_text(text), false);
}

std::string mask_codes(std::string_view text, const std::vector<std::string>& codes) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    // The longest code that starts here, so that a code holding a shorter
    // one is masked whole.
    std::size_t matched = 0;
    for (const std::string& code : codes) {
      if (code.size() > matched && text.substr(at).starts_with(code)) matched = code.size();
    }
    if (matched > 0) {
      out.append(kMaskedCode);
      at += matched;
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

}  // namespace tovu::domain::mail_policy
