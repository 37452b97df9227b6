// The request half of a classification, shared by mail and text messages:
// one chat request with the classification's own completion limit, sent
// past the admission slots of content requests, with at most one fallback
// request after a transient failure.
#ifndef TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_REQUEST_H_
#define TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_REQUEST_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <string>

#include "base/json/value.h"
#include "integrations/services/ai/chat.h"
#include "integrations/services/ai/targets.h"
#include "integrations/services/classification/analysis_error.h"
#include "integrations/services/labels.h"

namespace tovu::integrations::services::classification {

inline constexpr std::string_view kNoResult = "AI服务未返回结果";

// context_tokens / 2, at least 512 and at most 2,048.
std::uint32_t completion_limit(std::uint32_t context_tokens);

struct Answered {
  json::Value reply;
  bool by_fallback = false;
  std::string model;  // of the target that answered, as configured
};

// Sends `input` under `system_prompt` to the primary target, and once to the
// fallback (when `use_fallback` and the targets have one) after a failure of
// kind timeout, connection, rate_limited or unavailable.
boost::asio::awaitable<std::expected<Answered, MailAnalysisError>> send_classification(
    const SummaryTargets& targets, const std::string& system_prompt, const json::Value& input, bool use_fallback,
    const RequestLabels& labels, const ChatServices& services);

}  // namespace tovu::integrations::services::classification

#endif  // TOVU_INTEGRATIONS_SERVICES_CLASSIFICATION_REQUEST_H_
