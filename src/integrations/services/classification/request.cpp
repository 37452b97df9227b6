/*
 * Sends one classification request and, if allowed, repeats it against the fallback target.
 * send_classification picks a client, then runs at most two rounds in which `target` and `key`
 * point at the settings in use; a reply ends the loop at once, and falls_back_after decides
 * whether a failure is worth the second round.
 */
#include "integrations/services/classification/request.h"

#include <algorithm>

#include "integrations/services/http/endpoint.h"
#include "integrations/services/http/request.h"

namespace tovu::integrations::services::classification {

namespace {

bool falls_back_after(SummaryFailureKind kind) {
  return kind == SummaryFailureKind::timeout || kind == SummaryFailureKind::connection ||
         kind == SummaryFailureKind::rate_limited || kind == SummaryFailureKind::unavailable;
}

}  // namespace

// Halves first, then clamps: 600 tokens give 300 and are raised to 512, 3,000 give 1,500, and
// 8,192 give 4,096 and are cut to 2,048.
std::uint32_t completion_limit(std::uint32_t context_tokens) {
  return std::clamp<std::uint32_t>(context_tokens / 2, 512, 2048);
}

boost::asio::awaitable<std::expected<Answered, MailAnalysisError>> send_classification(
    const SummaryTargets& targets, const std::string& system_prompt, const json::Value& input, bool use_fallback,
    const RequestLabels& labels, const ChatServices& services) {
  const std::uint32_t limit = completion_limit(targets.settings.context_tokens);
  http::ClientHandle client = services.client;
  if (!client) {
    auto shared = http::client();
    if (!shared) co_return std::unexpected(MailAnalysisError::from_text(shared.error().message));
    client = *shared;
  }
  const SummarySettings* target = &targets.settings;
  const std::string* key = &targets.api_key;
  for (int round = 0; round < 2; ++round) {
    const bool fallback = round == 1;
    auto address = http::endpoint(target->base_url, "chat/completions");
    if (!address) co_return std::unexpected(MailAnalysisError::from_text(address.error().message));
    json::Value body = content_payload(*target, system_prompt, input, limit);
    auto reply = co_await http::request_json_detailed(client, std::move(*address), std::move(body), *key,
                                                      http::kChatResponseLimit, labels);
    if (reply) co_return Answered{std::move(*reply), fallback, target->model};
    // The first test ends the second round whatever its failure was, so the caller then sees the
    // fallback's error and not the primary's.
    if (fallback || !use_fallback || !targets.fallback || !falls_back_after(reply.error().kind)) {
      co_return std::unexpected(MailAnalysisError::provider(reply.error()));
    }
    // Address, model and key change together; a key left behind would be sent to the other
    // service.
    target = &targets.fallback->settings;
    key = &targets.fallback->api_key;
  }
  co_return std::unexpected(MailAnalysisError::from_text(kNoResult));  // not reached
}

}  // namespace tovu::integrations::services::classification
