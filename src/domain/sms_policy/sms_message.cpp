/*
 * Builds a mail from a text message field by field; guid and service are not carried over, so a
 * caller that needs them must keep the original.
 */
#include "domain/sms_policy/sms_message.h"

#include "base/time/rfc3339.h"
#include "domain/sms_policy/sender.h"

namespace tovu::domain::sms_policy {

mail_policy::MailMessage as_mail_message(const SmsMessage& message) {
  mail_policy::MailMessage mail;
  mail.uid = 0;
  mail.subject = "短信";
  mail.from = source_label(message);
  const auto date = timefmt::format_rfc3339(message.date_ms);
  mail.date = date ? *date : std::string();
  mail.body = message.text;
  return mail;
}

}  // namespace tovu::domain::sms_policy
