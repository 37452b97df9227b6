/*
 * Turns one text message into a verdict with a single model request that covers both topic
 * exclusion and classification. classify_sms builds the prompt and the JSON input, sends them
 * through send_classification, and reads the reply in a fixed order: finish reason, text,
 * exclusion, analysis, final cleaning. A failing step ends it with an error, and review_sms uses
 * the error's `invalid` flag to decide on a second try.
 */
#include "integrations/services/classification/sms.h"

#include "domain/sms_policy/answers.h"
#include "integrations/services/ai/prompts.h"
#include "integrations/services/classification/mail.h"
#include "integrations/services/classification/prompts.h"
#include "integrations/services/classification/request.h"

namespace tovu::integrations::services::classification {

// The language instruction is built per call and comes last; the other four texts are fixed, so
// prompts for different languages share the same beginning.
std::string sms_system_prompt(std::string_view output_language) {
  std::string prompt(prompts::kCarrierMessageInstruction);
  prompt.append(" ").append(prompts::kCategoryPurposeVerificationRules);
  prompt.append(" ").append(services::prompts::kSpokenSummaryRules);
  prompt.append(" ").append(prompts::kTopicExclusionRules);
  prompt.append(" ").append(services::prompts::output_language_instruction(output_language));
  return prompt;
}

json::Value sms_user_value(const domain::sms_policy::SmsMessage& message, const std::vector<std::string>& topics) {
  json::Value value = json::Value::object();
  value["body"] = message.text;
  // Filled as a separate array so that the key is present, as an empty list, even without topics;
  // the prompt refers to it by name.
  json::Value listed = json::Value::array();
  for (const auto& topic : topics) listed.push_back(topic);
  value["ignored_topics"] = std::move(listed);
  value["received_at"] = message.date_ms;
  value["sender_unverified"] = message.sender;
  value["service"] = message.service;
  return value;
}

boost::asio::awaitable<SmsReview> classify_sms(SummaryTargets targets, std::string output_language,
                                               domain::sms_policy::SmsMessage message,
                                               std::vector<std::string> ignored_topics, RequestLabels labels,
                                               ChatServices services) {
  // Both values are named locals because send_classification takes them by reference and may be
  // suspended while the request runs; they live in this coroutine's frame until it has answered.
  const std::string system_prompt = sms_system_prompt(output_language);
  const json::Value input = sms_user_value(message, ignored_topics);
  auto answered = co_await send_classification(targets, system_prompt, input, false, labels, services);
  if (!answered) co_return std::unexpected(std::move(answered.error()));

  const json::Value* choice = first_choice(answered->reply);
  if (!choice) co_return std::unexpected(MailAnalysisError::from_text(kNoResult));
  const std::string* finish = finish_reason(*choice);
  // A length stop means the token limit cut the JSON off, so it is rejected before parsing. A
  // reply without a finish reason passes and is judged by its text.
  if (finish && (*finish == "content_filter" || *finish == "tool_calls" || *finish == "length")) {
    co_return std::unexpected(MailAnalysisError::invalid_answer(std::string(kSmsIncomplete)));
  }
  const std::string* content = message_text(*choice, "content");
  if (!content) co_return std::unexpected(MailAnalysisError::invalid_answer(std::string(kSmsNoText)));
  auto excluded = domain::sms_policy::semantic_excluded(*content, message, ignored_topics);
  if (!excluded) co_return std::unexpected(MailAnalysisError::invalid_answer(excluded.error().message));
  // Returning before the parse keeps a verification code in an ignored message out of the verdict.
  if (*excluded) co_return SmsVerdict{true, {}};
  auto parsed = domain::sms_policy::parse(*content, message, output_language);
  if (!parsed) co_return std::unexpected(MailAnalysisError::invalid_answer(parsed.error().message));
  SmsVerdict verdict{false, std::move(*parsed)};
  if (auto finished = finish_analysis(verdict.analysis, output_language); !finished) {
    co_return std::unexpected(std::move(finished.error()));
  }
  co_return verdict;
}

boost::asio::awaitable<SmsReview> review_sms(SummaryTargets targets, std::string output_language,
                                             domain::sms_policy::SmsMessage message,
                                             std::vector<std::string> ignored_topics, RequestLabels labels,
                                             ChatServices services) {
  // Passes copies, since the arguments are needed again for a second try; that one may move them.
  auto first = co_await classify_sms(targets, output_language, message, ignored_topics, labels, services);
  if (first || !first.error().invalid) co_return first;
  co_return co_await classify_sms(std::move(targets), std::move(output_language), std::move(message),
                                  std::move(ignored_topics), std::move(labels), std::move(services));
}

}  // namespace tovu::integrations::services::classification
