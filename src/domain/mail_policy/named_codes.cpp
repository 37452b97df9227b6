#include "domain/mail_policy/named_codes.h"

#include <algorithm>

#include "domain/mail_policy/code_text.h"
#include "domain/mail_policy/codes.h"

namespace tovu::domain::mail_policy {

void add_codes(std::vector<std::string>& codes, const std::vector<std::string>& more) {
  for (const std::string& code : more) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
}

std::vector<std::string> named_codes(const MailMessage& message, std::string_view text) {
  if (reject_spoken_codes(message, text)) return {};
  std::vector<std::string> codes;
  // The codes the mail labels that the text repeats, in any written form.
  for (const std::string& code : mail_codes(message)) {
    if (!code_spans(text, {code}).empty()) add_codes(codes, {code});
  }
  // The tokens of the mail that the text itself calls codes.
  const MailMessage said{0, "", "", "", std::string(text)};
  for (const std::string& code : mail_codes(said)) {
    if (holds_code(message, code)) add_codes(codes, {code});
  }
  if (!codes.empty()) return codes;
  // What else made the text fail: a word of the mail both labelled and next
  // to its label ("Your verification code: abcdef").
  const std::string whole = mail_text(message);
  for (const CodeToken& token : code_tokens(whole)) {
    if (!code_spans(text, {token.value}).empty() && !reject_spoken_codes(message, token.value)) {
      add_codes(codes, {token.value});
    }
  }
  return codes;
}

std::string strip_codes(std::string_view text, const std::vector<std::string>& codes) {
  return replace_codes(text, codes, "");
}

}  // namespace tovu::domain::mail_policy
