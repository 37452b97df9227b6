/*
 * Sends instructions and a JSON input to a chat completions endpoint and gives back the JSON the
 * model wrote, or a failure with a kind. `content_json_with_auth` takes the permits, works out one
 * token limit and calls `chat_completion` for the primary target and, if the failure is worth
 * retrying, for the fallback. `chat_completion` builds the payload, sends it, reports the usage
 * and then checks the reply. Requests share one Admission unless the caller brings its own, and
 * both attempts run under the same permits.
 */
#include "integrations/services/ai/chat.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/log.h"
#include "base/text/number.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/content/model_json_text.h"
#include "integrations/services/http/endpoint.h"
#include "integrations/services/http/request.h"
#include "integrations/services/usage_hook.h"

namespace tovu::integrations::services {

namespace {

using domain::summary_retry::SummaryFailureKind;

std::uint32_t clamp_limit(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
  return std::clamp(value, low, high);
}

// Tests presence alone; the member's value plays no part in choosing limits or slots.
bool has_member(const json::Value& input, std::string_view name) { return input.find(name) != nullptr; }

// The floor of 0 matters because a negative count cast to unsigned would become a huge number.
std::uint64_t ms_since(std::chrono::steady_clock::time_point start) {
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

}  // namespace

// The pointer leads into `reply`, as do those the next two readers take from the choice, so the
// reply must outlive them all.
const json::Value* first_choice(const json::Value& reply) {
  const json::Value* choices = reply.find("choices");
  if (!choices || !choices->as_array() || choices->as_array()->empty()) return nullptr;
  return &choices->as_array()->front();
}

const std::string* finish_reason(const json::Value& choice) {
  const json::Value* value = choice.find("finish_reason");
  return value ? value->as_string() : nullptr;
}

const std::string* message_text(const json::Value& choice, std::string_view member) {
  const json::Value* message = choice.find("message");
  if (!message) return nullptr;
  const json::Value* value = message->find(member);
  return value ? value->as_string() : nullptr;
}

std::int64_t reported_tokens(const json::Value& reply, std::string_view name) {
  const json::Value* usage = reply.find("usage");
  const json::Value* count = usage ? usage->find(name) : nullptr;
  const auto value = count ? count->as_u64() : std::nullopt;
  if (!value) return 0;
  // Capped before the cast, since a larger unsigned count would not fit the signed result.
  return static_cast<std::int64_t>(std::min<std::uint64_t>(*value, std::numeric_limits<std::int64_t>::max()));
}

// The input size is passed in because it is not read from the reply. Output is counted in
// characters, not bytes: "你好" counts 2, not 6.
void report_answer(const json::Value& reply, std::string_view model, std::string kind, std::int64_t input_chars) {
  const json::Value* choice = first_choice(reply);
  const std::string* content = choice ? message_text(*choice, "content") : nullptr;
  UsageReport report;
  report.provider = std::string(text::trim(model));
  report.kind = std::move(kind);
  report.input_chars = input_chars;
  report.output_chars = content ? static_cast<std::int64_t>(text::scalar_count(*content)) : 0;
  report.tokens_in = reported_tokens(reply, "prompt_tokens");
  report.tokens_out = reported_tokens(reply, "completion_tokens");
  emit_usage(std::move(report));
}

Admission& shared_admission() {
  // Created on the first call and then shared by the whole process, which is what makes the slot
  // limits hold across requests.
  static Admission slots;
  return slots;
}

// Judges the last path segment by its first two parts, split at "-" or ".". For
// "vendor/gpt-5.1-mini" these are "gpt" and "5", and 5 or more selects "max_completion_tokens";
// "gpt-4.1" gives 4 and stays with "max_tokens". "o3-mini" is decided by its first part alone.
std::string_view token_limit_key(std::string_view model) {
  const std::string lowered = text::ascii_lower(model);
  std::string_view name = lowered;
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
  const auto cut = name.find_first_of("-.");
  const std::string_view first = name.substr(0, cut);
  std::string_view second;
  if (cut != std::string_view::npos) {
    second = name.substr(cut + 1);
    second = second.substr(0, second.find_first_of("-."));
  }
  if (first == "o1" || first == "o3" || first == "o4") return "max_completion_tokens";
  if (first == "gpt") {
    const auto number = text::parse_unsigned(second, std::numeric_limits<std::uint64_t>::max());
    if (number && *number >= 5) return "max_completion_tokens";
  }
  return "max_tokens";
}

json::Value content_payload(const SummarySettings& target, std::string_view system_prompt, const json::Value& input,
                            std::uint32_t token_limit) {
  json::Value payload = json::Value::object();
  payload["model"] = target.model;
  payload["stream"] = false;
  payload["messages"] =
      json::Value::array({json::Value(json::Object{{"role", "system"}, {"content", std::string(system_prompt)}}),
                          json::Value(json::Object{{"role", "user"}, {"content", json::write_compact(input)}})});
  payload[token_limit_key(target.model)] = token_limit;
  const std::string lowered = text::ascii_lower(target.model);
  // The prefix is matched against the whole lower-cased identifier. Other models get no such
  // member at all, rather than a true value.
  if (lowered.starts_with("qwen3.8-max") || lowered.starts_with("qwen3.8-flash")) payload["enable_thinking"] = false;
  return payload;
}

// The first member found decides, so the order of the tests matters when an input has several.
// With a context of 8192, "reminder_description" and "core" give 4096, "reading_points" 2048,
// "draft" 1024, "body" 1536 (2730 before the cap) and anything else 1024. "reading_points" and
// "draft" have a ceiling but no floor: a context of 600 gives them 300, while "body" is raised to
// 512.
std::uint32_t content_token_limit(std::uint32_t c, const json::Value& input) {
  if (has_member(input, "reminder_description")) return clamp_limit(c / 2, 1024, 8192);
  if (has_member(input, "reading_points")) return std::min<std::uint32_t>(c / 2, 2048);
  if (has_member(input, "draft")) return std::min<std::uint32_t>(c / 2, 1024);
  if (has_member(input, "core")) return clamp_limit(c / 2, 512, 8192);
  if (has_member(input, "body")) return clamp_limit(c / 3, 512, 1536);
  return clamp_limit(c / 3, 512, 1024);
}

// Passes a parsed value through unchanged. On failure the parser's own message is dropped for the
// fixed one.
ChatResult invalid_steps_error(Result<json::Value> parsed) {
  if (!parsed) {
    return std::unexpected(
        SummaryFailure{std::nullopt, std::string(kInvalidSteps), SummaryFailureKind::invalid_response});
  }
  return std::move(*parsed);
}

// Arguments are taken by value so that the coroutine owns them while it is suspended on the
// request.
boost::asio::awaitable<ChatResult> chat_completion(SummarySettings target, std::string api_key,
                                                   std::string usage_kind, json::Value input,
                                                   std::string system_prompt, std::uint32_t token_limit,
                                                   RequestLabels labels, ChatServices services) {
  const std::string input_text = json::write_compact(input);
  // Counts the same compact text the payload carries as its user message, plus the instructions;
  // the JSON around them is not counted.
  const auto input_chars = static_cast<std::int64_t>(text::scalar_count(system_prompt) + text::scalar_count(input_text));
  json::Value payload = content_payload(target, system_prompt, input, token_limit);
  http::ClientHandle client = services.client;
  if (!client) {
    auto shared = http::client();
    if (!shared) co_return std::unexpected(SummaryFailure::from(shared.error().message));
    client = *shared;
  }
  auto address = http::endpoint(target.base_url, "chat/completions");
  if (!address) co_return std::unexpected(SummaryFailure::from(address.error().message));
  auto reply = co_await http::request_json_detailed(client, std::move(*address), std::move(payload),
                                                    std::move(api_key), http::kChatResponseLimit, std::move(labels));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  // Comes before the checks so that a refused or cut-short reply is counted too.
  report_answer(*reply, target.model, std::move(usage_kind), input_chars);

  const json::Value* choice = first_choice(*reply);
  if (!choice) co_return std::unexpected(SummaryFailure::from(std::string(kIncompleteResult)));
  const std::string* finish = finish_reason(*choice);
  const std::string* refusal = message_text(*choice, "refusal");
  // Tested before the cut-short case, so a reply with a refusal text and finish reason "length" is
  // `rejected`. A blank refusal text does not count as one.
  if ((finish && *finish == "content_filter") || (refusal && !text::trim(*refusal).empty())) {
    co_return std::unexpected(SummaryFailure{std::nullopt, std::string(kRefused), SummaryFailureKind::rejected});
  }
  // A missing finish reason, or any value not named here, lets the reply go on to the text checks.
  if (finish && (*finish == "length" || *finish == "tool_calls")) {
    co_return std::unexpected(SummaryFailure::from(std::string(kCutShort)));
  }
  const std::string* content = message_text(*choice, "content");
  if (!content) co_return std::unexpected(SummaryFailure::from(std::string(kNoText)));
  co_return invalid_steps_error(json::parse(domain::content::model_json_text(*content)));
}

// Each permit is held in a local of this coroutine, so every way out, including destruction of the
// suspended coroutine, gives it back.
boost::asio::awaitable<ChatResult> content_json_with_auth(std::string system_prompt, json::Value input,
                                                          SummaryTargets targets, RequestLabels labels,
                                                          ChatServices services) {
  const auto start = std::chrono::steady_clock::now();
  Admission& slots = services.admission ? *services.admission : shared_admission();
  const bool background = has_member(input, "core") || has_member(input, "reading_points");
  std::optional<runtime::Semaphore::Permit> background_permit;
  if (background) {
    // Taken before the content slot: a second background request waits here without occupying one,
    // which leaves a content slot for other requests.
    background_permit = co_await slots.background.acquire();
    if (!background_permit) {
      co_return std::unexpected(
          SummaryFailure{std::nullopt, std::string(kContentBusy), SummaryFailureKind::invalid_response});
    }
  }
  std::optional<runtime::Semaphore::Permit> content_permit = co_await slots.content.acquire();
  if (!content_permit) {
    co_return std::unexpected(
        SummaryFailure{std::nullopt, std::string(kContentBusy), SummaryFailureKind::invalid_response});
  }
  // The time logged covers the wait for both permits.
  log::info(fmt::format("CONTENT_ADMITTED stage={} queue_ms={} attempt={}",
                        labels.content_stage.value_or("translation"), ms_since(start),
                        labels.summary_attempt.value_or("translation")));

  // Computed once from the primary's context size; the fallback gets the same limit whatever its
  // own size.
  const std::uint32_t limit = content_token_limit(targets.settings.context_tokens, input);
  // Passes copies, because the fallback call below may still need the input, prompt and labels;
  // that call is the last use and moves them.
  auto primary = co_await chat_completion(targets.settings, targets.api_key, "summary", input, system_prompt, limit,
                                          labels, services);
  // The order of the tests matters: the error may be read only once `primary` is known to hold
  // one.
  if (primary || !targets.fallback || !domain::summary_retry::worth_retrying(primary.error().kind)) co_return primary;
  log::warn(fmt::format("CONTENT_FALLBACK_TRIGGERED primary_kind={}", http::variant_name(primary.error().kind)));
  co_return co_await chat_completion(targets.fallback->settings, targets.fallback->api_key, "summary_fallback",
                                     std::move(input), std::move(system_prompt), limit, std::move(labels),
                                     std::move(services));
}

boost::asio::awaitable<ChatResult> run_content_request(std::string stage, std::string system_prompt,
                                                       json::Value input, SummaryTargets targets,
                                                       RequestLabels labels, ChatServices services) {
  // `labels` is this coroutine's own copy, and a stage already set in it is overwritten.
  labels.content_stage = std::move(stage);
  co_return co_await content_json_with_auth(std::move(system_prompt), std::move(input), std::move(targets),
                                            std::move(labels), std::move(services));
}

}  // namespace tovu::integrations::services
