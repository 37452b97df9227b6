// Chat completions: every AI text request of the service.
//
//   auto reply = co_await services::content_json_with_auth(prompt, input, targets, labels);
//
// A request is an OpenAI-compatible chat completion: the system message
// carries the instructions, the user message the compact JSON text of the
// input, and the model must answer with a JSON object (a code fence around
// it is removed). `chat_completion` sends one such request to one target
// and checks the reply: a refusal or content filter is `rejected`, a reply
// cut short, without a choice or without text, or whose text is not JSON,
// is `invalid_response`. Every reply read reports its request through
// emit_usage, refused or not (`report_answer`).
//
// `content_json_with_auth` adds admission and fallback: at most two content
// requests run in the process at once (CONTENT_SLOTS), of which at most one
// background request (inputs with a "core" or "reading_points" member,
// which first take BACKGROUND_SLOTS and hold it while they wait for a
// content slot); permits are served in arrival order, given back when the
// request ends or is dropped, and a closed slot answers "内容服务繁忙". The
// token limit follows the primary target's context size and the input's
// members. A primary failure of kind timeout, connection, rate_limited,
// unavailable or invalid_response goes once to the fallback target, whose
// outcome is final. `run_content_request` does the same under a stage label.
//
// Labels travel with the request (labels.h). `ChatServices` lets tests hand
// over their own HTTP client and admission slots; empty members mean the
// process-wide ones.
#ifndef TOVU_INTEGRATIONS_SERVICES_AI_CHAT_H_
#define TOVU_INTEGRATIONS_SERVICES_AI_CHAT_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/runtime/semaphore.h"
#include "domain/summary_retry.h"
#include "integrations/services/ai/targets.h"
#include "integrations/services/http/client.h"
#include "integrations/services/labels.h"

namespace tovu::integrations::services {

using ChatResult = std::expected<json::Value, SummaryFailure>;

inline constexpr std::string_view kIncompleteResult = "AI 未返回完整结果";
inline constexpr std::string_view kRefused = "内容服务拒绝处理，原文与成功步骤已保留";
inline constexpr std::string_view kCutShort = "AI 响应未完整结束，已保留已完成步骤";
inline constexpr std::string_view kNoText = "AI 未返回文本";
inline constexpr std::string_view kInvalidSteps = "AI 返回的步骤格式无效，已保留已完成步骤";
inline constexpr std::string_view kContentBusy = "内容服务繁忙";

// CONTENT_SLOTS and BACKGROUND_SLOTS.
struct Admission {
  runtime::Semaphore content{2};
  runtime::Semaphore background{1};
};
Admission& shared_admission();

struct ChatServices {
  http::ClientHandle client;      // null: http::client()
  Admission* admission = nullptr;  // null: shared_admission()
};

// Readers of a chat reply: its first choice (/choices/0), the choice's
// finish reason and a text member of its message (/message/<member>);
// nothing when absent or not of that type.
const json::Value* first_choice(const json::Value& reply);
const std::string* finish_reason(const json::Value& choice);
const std::string* message_text(const json::Value& choice, std::string_view member);
// /usage/<name> of a reply when it is a non-negative integer, else 0.
std::int64_t reported_tokens(const json::Value& reply, std::string_view name);

// Counts one request whose reply was read, whatever its checks make of it:
// a usage report of `kind` with the model (trimmed) as its provider, the
// characters sent, those of the reply's text (none without one) and the
// tokens the reply reports.
void report_answer(const json::Value& reply, std::string_view model, std::string kind, std::int64_t input_chars);

// "max_completion_tokens" or "max_tokens" for the model identifier.
std::string_view token_limit_key(std::string_view model);

json::Value content_payload(const SummarySettings& target, std::string_view system_prompt, const json::Value& input,
                            std::uint32_t token_limit);

// The token limit of a content request for the primary context size.
std::uint32_t content_token_limit(std::uint32_t context_tokens, const json::Value& input);

// The parsed JSON text of a reply, or kInvalidSteps (invalid_response).
ChatResult invalid_steps_error(Result<json::Value> parsed);

boost::asio::awaitable<ChatResult> chat_completion(SummarySettings target, std::string api_key,
                                                   std::string usage_kind, json::Value input,
                                                   std::string system_prompt, std::uint32_t token_limit,
                                                   RequestLabels labels = {}, ChatServices services = {});

boost::asio::awaitable<ChatResult> content_json_with_auth(std::string system_prompt, json::Value input,
                                                          SummaryTargets targets, RequestLabels labels = {},
                                                          ChatServices services = {});

// content_json_with_auth with CONTENT_STAGE set to `stage` for this request;
// the caller's labels are not changed.
boost::asio::awaitable<ChatResult> run_content_request(std::string stage, std::string system_prompt,
                                                       json::Value input, SummaryTargets targets,
                                                       RequestLabels labels = {}, ChatServices services = {});

}  // namespace tovu::integrations::services

#endif  // TOVU_INTEGRATIONS_SERVICES_AI_CHAT_H_
