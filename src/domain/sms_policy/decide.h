// What the service does with a text message whose analysis was accepted:
// raise a code alert for a fresh verification code, speak a notice for a
// substantive business or account message of category "action" or
// "important" that mentions no code, or nothing.
#ifndef TOVU_DOMAIN_SMS_POLICY_DECIDE_H_
#define TOVU_DOMAIN_SMS_POLICY_DECIDE_H_

#include <cstdint>
#include <string>
#include <variant>

#include "domain/mail_policy/analysis.h"
#include "domain/mail_policy/fresh_code.h"
#include "domain/sms_policy/sms_message.h"

namespace tovu::domain::sms_policy {

struct Notice {
  std::string text;  // the spoken sentence
  bool operator==(const Notice&) const = default;
};

using Outcome = std::variant<std::monostate, mail_policy::FreshCode, Notice>;

Outcome decide(const SmsMessage& message, const mail_policy::Analysis& analysis, std::int64_t now);

}  // namespace tovu::domain::sms_policy

#endif  // TOVU_DOMAIN_SMS_POLICY_DECIDE_H_
