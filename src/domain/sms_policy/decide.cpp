#include "domain/sms_policy/decide.h"

#include "domain/mail_policy/codes.h"
#include "domain/spoken/notices.h"

namespace tovu::domain::sms_policy {

Outcome decide(const SmsMessage& message, const mail_policy::Analysis& analysis, std::int64_t now) {
  const mail_policy::MailMessage mail = as_mail_message(message);
  if (analysis.verification) {
    if (auto code = mail_policy::fresh_code(mail, *analysis.verification, now)) return *code;
  }
  if (mail_policy::potential_code(mail)) return std::monostate{};
  const bool substantive = analysis.purpose && analysis.purpose->substantive_notice &&
                           (analysis.purpose->kind == "business" || analysis.purpose->kind == "account");
  const bool urgent = analysis.category == "action" || analysis.category == "important";
  if (analysis.verification || !substantive || !urgent) return std::monostate{};
  // The summary must not name a code either.
  mail_policy::MailMessage summarised = mail;
  summarised.body = analysis.summary;
  if (mail_policy::potential_code(summarised)) return std::monostate{};
  return Notice{spoken::sms_notice_in(analysis.output_language, message.text, message.sender, analysis.summary)};
}

}  // namespace tovu::domain::sms_policy
