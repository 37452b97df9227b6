/*
 * Speaks a text through an OpenAI-compatible service. Both provider methods end in send, which
 * checks the text and voice settings, resolves the target URL, and then takes one of two routes: a
 * realtime session raced against a timer, or a single HTTP post of the JSON body.
 * resolve_openai_target decides the URL together with the slot of its key, and synthesize also
 * calls it to know which key to read. Both routes yield the same result type, so usage is reported
 * in one place after them.
 */
#include "integrations/services/speech/openai.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cmath>
#include <fmt/format.h>

#include "base/json/parse.h"
#include "base/json/write.h"
#include "base/text/unicode.h"
#include "base/url.h"
#include "integrations/services/http/endpoint.h"
#include "integrations/services/http/request.h"
#include "integrations/services/speech/network.h"
#include "integrations/services/speech/openai_http.h"
#include "storage/secrets/secrets.h"

namespace tovu::integrations::services::speech::openai {

using provider::SpeechError;
using provider::SpeechResult;
namespace speech_model = domain::model::speech;

namespace {

constexpr std::string_view kSummaryKeyMissing = "AI 摘要 API Key 尚未配置，无法复用给 OpenAI TTS";
constexpr std::string_view kSpeechKeyMissing = "OpenAI TTS API Key 尚未配置";

// Two decimals, halves away from zero, after widening to 64 bits.
double two_decimals(float value) { return std::round(static_cast<double>(value) * 100) / 100; }

// A missing section, a missing key or a non-text value all give an empty string, which equals none
// of the codes it is compared with.
std::string lower_string_at(const json::Value& body, std::string_view section, std::string_view key) {
  const json::Value* outer = body.find(section);
  const json::Value* inner = outer != nullptr ? outer->find(key) : nullptr;
  const std::string* text = inner != nullptr ? inner->as_string() : nullptr;
  return text != nullptr ? text::ascii_lower(*text) : std::string();
}

}  // namespace

// The reuse flag switches the URL, the saved origin, the slot and the error text together, so the
// key of one account is not paired with the address of the other. A new setting that depends on
// the flag belongs in this group.
std::expected<OpenAiTarget, SpeechError> resolve_openai_target(const provider::Settings& settings) {
  const bool reuse = settings.speech.openai.reuse_summary_credentials;
  const std::string& base_url = reuse ? settings.summary.base_url : settings.speech.openai.base_url;
  const std::optional<std::string>& origin =
      reuse ? settings.summary.credential_origin : settings.speech.openai.credential_origin;
  const std::string_view slot = reuse ? speech_model::slot::summary : speech_model::slot::tts_openai;
  const std::string_view origin_message = reuse ? "AI 摘要服务地址已更换，请先在 AI 摘要中重新保存对应的 API Key"
                                                : "OpenAI TTS 服务地址已更换，请为新地址重新保存对应的 API Key";

  auto parsed = url::parse(text::trim(base_url));
  if (!parsed) return std::unexpected(SpeechError::permanent("OpenAI TTS URL is invalid"));
  url::Url target = std::move(*parsed);
  const bool local = http::is_local_host(target.host);
  // Plain HTTP is accepted only for a local host; any scheme other than these two is refused even
  // there.
  if (!(target.scheme == "https" || (target.scheme == "http" && local))) {
    return std::unexpected(SpeechError::permanent("OpenAI TTS URL requires HTTPS, except for a local server"));
  }
  if (!target.username.empty() || !target.password.empty() || target.fragment) {
    return std::unexpected(SpeechError::permanent("OpenAI TTS URL cannot contain credentials or a fragment"));
  }

  // A view into target.path, so the new path must be built as a separate string before it is
  // assigned back.
  std::string_view path = target.path;
  while (path.ends_with('/')) path.remove_suffix(1);
  // Lets a chat address serve for speech: "/v1/chat/completions" becomes "/v1" and then
  // "/v1/audio/speech". The slashes must go first, or "/v1/chat/completions/" would not match.
  if (path.ends_with("/chat/completions")) path.remove_suffix(std::string_view("/chat/completions").size());
  // An empty path gets the default prefix, so "/" ends as "/v1/audio/speech". A path that already
  // names the speech endpoint is kept, without its trailing slashes.
  if (!(!path.empty() && path.ends_with("/audio/speech"))) {
    target.path = std::string(path.empty() ? std::string_view("/v1") : path) + "/audio/speech";
  } else {
    target.path = std::string(path);
  }

  // Ties the key to the origin it was saved for: another scheme, host or port asks the user to
  // save it again, while another path on the same origin passes. With no origin recorded, or a
  // blank one, the test is skipped.
  if (origin && !text::trim(*origin).empty() && target.origin() != *origin) {
    return std::unexpected(SpeechError::permanent(std::string(origin_message)));
  }
  return OpenAiTarget{target.href(), slot};
}

std::string openai_speech_payload(const provider::Settings& settings, std::string_view language,
                                  std::string_view text) {
  const auto& openai = settings.speech.openai;
  const auto profile = openai.profile_for(language);
  std::string body = "{\"model\":";
  json::append_string(body, text::trim(openai.model));
  body += ",\"input\":";
  json::append_string(body, text);
  body += ",\"voice\":";
  json::append_string(body, text::trim(profile.voice_id));
  body += ",\"speed\":";
  json::append_json_f64(body, two_decimals(profile.speed));
  body += ",\"response_format\":\"mp3\"";
  const std::string_view instructions = text::trim(openai.instructions);
  // Instructions are sent only when the model name contains this text: "gpt-4o-mini-tts" gets
  // them, "tts-1" does not.
  if (!instructions.empty() && openai.model.find("4o-mini-tts") != std::string::npos) {
    body += ",\"instructions\":";
    json::append_string(body, instructions);
  }
  body += '}';
  return body;
}

SpeechError classify_openai_error(std::uint16_t status, std::string_view body) {
  if (status == 402) return SpeechError::quota("OpenAI TTS 余额或额度不足（HTTP 402）");
  // The body is read before the status is judged, because a 429 can also mean an exhausted quota:
  // with code "insufficient_quota" it becomes Quota, where 429 alone is Transient. A body that
  // does not parse leaves the decision to the status.
  if (auto parsed = json::parse(body)) {
    const std::string code = lower_string_at(*parsed, "error", "code");
    const std::string type = lower_string_at(*parsed, "error", "type");
    if (code == "insufficient_quota" || code == "billing_not_active" || code == "billing_hard_limit_reached" ||
        type == "insufficient_quota" || type == "billing_hard_limit_reached") {
      return SpeechError::quota("OpenAI TTS 额度不足或账户余额已耗尽");
    }
  }
  switch (status) {
    case 400:
    case 404:
    case 413:
    case 422:
      return SpeechError::permanent(fmt::format("OpenAI TTS 请求参数或模型无效（HTTP {}）", status));
    case 401:
    case 403:
      return SpeechError::permanent(fmt::format("OpenAI TTS 认证失败（HTTP {}）", status));
    default:
      break;
  }
  // Timeouts, rate limits and server errors are Transient, so 503 lands here. What is left, such
  // as 409, is Permanent.
  if (status == 408 || status == 429 || (status >= 500 && status <= 599)) {
    return SpeechError::transient(fmt::format("OpenAI TTS 暂不可用或请求受限（HTTP {}）", status));
  }
  return SpeechError::permanent(fmt::format("OpenAI TTS 返回错误（HTTP {}）", status));
}

boost::asio::awaitable<SpeechResult> send(const provider::Settings& settings, std::string_view key,
                                          std::string_view language, std::string_view text,
                                          const SendOptions& options) {
  const std::string_view trimmed = text::trim(text);
  const auto characters = spoken_characters(trimmed);
  if (!characters) co_return std::unexpected(characters.error());
  const auto& openai = settings.speech.openai;
  const auto profile = openai.profile_for(language);
  if (text::trim(openai.model).empty() || text::trim(profile.voice_id).empty()) {
    co_return std::unexpected(SpeechError::permanent("OpenAI TTS model and voice are required"));
  }
  // NaN would slip through both comparisons, hence the finiteness test. Speeds of exactly 0.25 and
  // 4.0 are allowed.
  if (!std::isfinite(profile.speed) || profile.speed < 0.25f || profile.speed > 4.0f) {
    co_return std::unexpected(SpeechError::permanent("OpenAI TTS speed must be between 0.25 and 4.0"));
  }
  // Resolved here as well as in synthesize, because synthesize_with_secret comes straight to send
  // and must pass the same URL and origin checks.
  auto target = resolve_openai_target(settings);
  if (!target) co_return std::unexpected(target.error());

  SpeechResult audio;
  if (realtime::applies(target->url, openai.model)) {
    using namespace boost::asio::experimental::awaitable_operators;
    // The timer runs on this coroutine's own executor and bounds the whole session, not a single
    // step of it.
    boost::asio::steady_timer bound(co_await boost::asio::this_coro::executor, options.realtime_bound);
    auto session = realtime::run(std::string(key), std::string(language), std::string(trimmed), openai,
                                 options.realtime);
    // The first side to finish cancels the other. A session that ends with a SpeechError has
    // finished too, so its error is returned at once without waiting for the timer.
    auto raced = co_await (std::move(session) || bound.async_wait(boost::asio::use_awaitable));
    // Index 0 is the session and 1 the timer, following the order of the operands above; swapping
    // them would break both this test and the std::get below.
    if (raced.index() == 1) co_return std::unexpected(SpeechError::transient("OpenAI Realtime request timed out"));
    audio = std::move(std::get<0>(raced));
  } else {
    // Tested before a client is taken, so a key refused here sends no request.
    if (http::key_is_unsafe(key)) co_return std::unexpected(SpeechError::permanent("Invalid OpenAI credential"));
    auto client = client_or_shared(options.client);
    if (!client) co_return std::unexpected(client.error());
    audio = co_await post_speech(std::move(*client), target->url, std::string(key),
                                 openai_speech_payload(settings, language, trimmed));
  }
  // Counts the trimmed text, the same one both routes were given. An error skips the report and is
  // returned unchanged.
  if (audio) report_speech_usage("openai", *characters);
  co_return audio;
}

boost::asio::awaitable<SpeechResult> OpenAiCompatibleProvider::synthesize(const provider::Settings& settings,
                                                                          std::string_view language,
                                                                          std::string_view text) const {
  // Comes before the secret is read: it names the slot, and an origin mismatch ends the call
  // without reading the key.
  auto target = resolve_openai_target(settings);
  if (!target) co_return std::unexpected(target.error());
  auto secret = storage::secrets::get_secret(target->credential_slot);
  if (!secret) co_return std::unexpected(SpeechError::permanent(secret.error().message));
  // A successful read can still find nothing stored; the message then names the account that the
  // reuse flag selects.
  if (!*secret) {
    const bool reuse = settings.speech.openai.reuse_summary_credentials;
    co_return std::unexpected(SpeechError::permanent(std::string(reuse ? kSummaryKeyMissing : kSpeechKeyMissing)));
  }
  // Awaited here so that the secret, which send sees only as a view, outlives the request.
  co_return co_await send(settings, **secret, language, text, options_);
}

boost::asio::awaitable<SpeechResult> OpenAiCompatibleProvider::synthesize_with_secret(
    const provider::Settings& settings, std::string_view secret, std::string_view language,
    std::string_view text) const {
  // Uses the given key without reading the store, so the caller must have picked the one that
  // belongs to these settings.
  co_return co_await send(settings, secret, language, text, options_);
}

}  // namespace tovu::integrations::services::speech::openai
