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
  // The codes the mail labels that the text repeats.
  for (const std::string& code : mail_codes(message)) {
    if (text.find(code) != std::string_view::npos) add_codes(codes, {code});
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
    const std::string word = whole.substr(token.offset, token.length);
    if (text.find(word) != std::string_view::npos && !reject_spoken_codes(message, word)) add_codes(codes, {word});
  }
  return codes;
}

std::string strip_codes(std::string_view text, const std::vector<std::string>& codes) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t matched = 0;
    for (const std::string& code : codes) {
      if (code.size() > matched && text.substr(at).starts_with(code)) matched = code.size();
    }
    if (matched > 0) {
      at += matched;
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

}  // namespace tovu::domain::mail_policy
