/*
 * Builds the joined text in one reserved buffer; an empty subject still leaves the line feed
 * first.
 */
#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::mail_policy {

std::string mail_text(const MailMessage& message) {
  std::string text;
  text.reserve(message.subject.size() + 1 + message.body.size());
  text.append(message.subject).push_back('\n');
  text.append(message.body);
  return text;
}

}  // namespace tovu::domain::mail_policy
