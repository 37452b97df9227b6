// Checking the AI service's answers about a text message against the
// message itself.
//
// `semantic_excluded` reads the service's judgement whether the message
// belongs to one of the user's excluded topics: an exclusion counts only
// for a configured topic (exactly) with evidence found in the message text.
// `parse` reads its classification (the `exclusion` member taken out) as a
// mail analysis of the message, which must also quote the message body for
// its evidence and its purpose, in `output_language`. Failures are Chinese texts for retry
// decisions.
#ifndef TOVU_DOMAIN_SMS_POLICY_ANSWERS_H_
#define TOVU_DOMAIN_SMS_POLICY_ANSWERS_H_

#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/mail_policy/analysis.h"
#include "domain/sms_policy/sms_message.h"

namespace tovu::domain::sms_policy {

Result<bool> semantic_excluded(std::string_view answer, const SmsMessage& message,
                               std::span<const std::string> excluded_topics);

Result<mail_policy::Analysis> parse(std::string_view answer, const SmsMessage& message,
                                    std::string_view output_language);

}  // namespace tovu::domain::sms_policy

#endif  // TOVU_DOMAIN_SMS_POLICY_ANSWERS_H_
