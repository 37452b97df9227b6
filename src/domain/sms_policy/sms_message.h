// A text message as read from the system's Messages store. The Messages
// reader calls the sender `handle`; the rules here call it `sender`.
#ifndef TOVU_DOMAIN_SMS_POLICY_SMS_MESSAGE_H_
#define TOVU_DOMAIN_SMS_POLICY_SMS_MESSAGE_H_

#include <cstdint>
#include <string>

#include "domain/mail_policy/mail_message.h"

namespace tovu::domain::sms_policy {

struct SmsMessage {
  std::string guid;     // the message's unique identifier in the store
  std::string sender;   // a phone number, short code or alphanumeric sender ID
  std::string text;     // the body as stored
  std::string service;  // "SMS" and "RCS" are text messages
  std::int64_t date_ms = 0;

  bool operator==(const SmsMessage&) const = default;
};

// The message as a mail, so that the mail rules judge it: UID 0, subject
// "短信", the sender label as sender, the date in RFC 3339 (UTC, "+00:00",
// milliseconds only when not zero; empty when it is no calendar date) and
// the text as body.
mail_policy::MailMessage as_mail_message(const SmsMessage& message);

}  // namespace tovu::domain::sms_policy

#endif  // TOVU_DOMAIN_SMS_POLICY_SMS_MESSAGE_H_
