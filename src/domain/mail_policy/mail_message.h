// A fetched mail message, and its mail text: the subject, a line feed and
// the body, which the code and promotion rules read.
#ifndef TOVU_DOMAIN_MAIL_POLICY_MAIL_MESSAGE_H_
#define TOVU_DOMAIN_MAIL_POLICY_MAIL_MESSAGE_H_

#include <cstdint>
#include <string>

namespace tovu::domain::mail_policy {

struct MailMessage {
  std::uint32_t uid = 0;  // in its mailbox
  std::string subject;
  std::string from;
  std::string date;  // the Date header as sent
  std::string body;

  bool operator==(const MailMessage&) const = default;
};

std::string mail_text(const MailMessage& message);

}  // namespace tovu::domain::mail_policy

#endif  // TOVU_DOMAIN_MAIL_POLICY_MAIL_MESSAGE_H_
