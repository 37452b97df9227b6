// Which codes of a message a text names: the verification codes that
// `reject_spoken_codes` (codes.h) would refuse the text for. A text that
// names one reveals the code, so whatever holds it (a summary, a reason, a
// review's analysis) is kept from speech and shown with those codes masked.
#ifndef TOVU_DOMAIN_MAIL_POLICY_NAMED_CODES_H_
#define TOVU_DOMAIN_MAIL_POLICY_NAMED_CODES_H_

#include <string>
#include <string_view>
#include <vector>

#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

// The codes of `message` that `text` names, each once: none exactly when
// `reject_spoken_codes(message, text)` passes.
std::vector<std::string> named_codes(const MailMessage& message, std::string_view text);

// `codes` with each of `more` not already among them appended.
void add_codes(std::vector<std::string>& codes, const std::vector<std::string>& more);

// `text` with every written form of one of `codes` (codes.h code_spans)
// left out, as it is to be read aloud ("Kod: 551219" becomes "Kod: ").
std::string strip_codes(std::string_view text, const std::vector<std::string>& codes);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_NAMED_CODES_H_
