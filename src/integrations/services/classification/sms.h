// The AI review of one newly received carrier text message.
//
// `classify_sms` sends the message once to the primary target (no fallback,
// no admission slots) with the message, its unverified sender, service,
// received time and the source's ignored topics, and reads the answer: an
// exclusion by one of the topics (with evidence from the body) makes the
// message excluded; otherwise the answer is checked into an Analysis as a
// mail's would be. No usage is reported. `review_sms` retries once when the
// answer was unusable.
#ifndef TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_SMS_H_
#define TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_SMS_H_

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <string>
#include <vector>

#include "domain/mail_policy/analysis.h"
#include "domain/sms_policy/sms_message.h"
#include "integrations/services/ai/chat.h"
#include "integrations/services/ai/targets.h"
#include "integrations/services/classification/analysis_error.h"
#include "integrations/services/labels.h"

namespace tovu::integrations::services::classification {

inline constexpr std::string_view kSmsIncomplete = "短信分类响应不完整";
inline constexpr std::string_view kSmsNoText = "短信分类没有文本";

struct SmsVerdict {
  bool excluded = false;                 // by one of the ignored topics
  domain::mail_policy::Analysis analysis;  // when not excluded
};
using SmsReview = std::expected<SmsVerdict, MailAnalysisError>;

std::string sms_system_prompt(std::string_view output_language);
// {body, ignored_topics, received_at, sender_unverified, service}; the
// received time is the message's date in milliseconds.
json::Value sms_user_value(const domain::sms_policy::SmsMessage& message, const std::vector<std::string>& topics);

boost::asio::awaitable<SmsReview> classify_sms(SummaryTargets targets, std::string output_language,
                                               domain::sms_policy::SmsMessage message,
                                               std::vector<std::string> ignored_topics, RequestLabels labels = {},
                                               ChatServices services = {});

boost::asio::awaitable<SmsReview> review_sms(SummaryTargets targets, std::string output_language,
                                             domain::sms_policy::SmsMessage message,
                                             std::vector<std::string> ignored_topics, RequestLabels labels = {},
                                             ChatServices services = {});

}  // namespace tovu::integrations::services::classification

#endif  // TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_SMS_H_
