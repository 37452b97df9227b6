/*
 * Speaks a text through MiniMax: it checks the input, writes the JSON body, posts it and decodes
 * the hexadecimal MP3 in the answer. Both provider methods end in send; synthesize first looks up
 * the stored key, synthesize_with_secret is given one. send hands a parsed answer to
 * decode_minimax_response, which checks status, state, format, size and bytes in that order.
 * Failures come back as Permanent, Transient or Quota errors, and usage is reported only once
 * audio has passed all the checks.
 */
#include "integrations/services/speech/minimax.h"

#include <cmath>
#include <fmt/format.h>

#include "base/json/write.h"
#include "base/text/unicode.h"
#include "integrations/services/http/endpoint.h"
#include "integrations/services/http/request.h"
#include "integrations/services/speech/mp3_probe.h"
#include "integrations/services/speech/network.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/secrets.h"

namespace tovu::integrations::services::speech::minimax {

using provider::SpeechError;
using provider::SpeechResult;

namespace {

// Gives null when either the section or the key is missing, so callers test one pointer for both.
const json::Value* at(const json::Value& root, std::string_view section, std::string_view key) {
  const json::Value* outer = root.find(section);
  return outer != nullptr ? outer->find(key) : nullptr;
}

// Takes both letter cases: 'b' gives 98 - 97 + 10 = 11. Any other character gives -1, which
// decode_hex must test before shifting.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<provider::Audio> decode_hex(std::string_view text) {
  // Two characters make one byte, so an odd length means a cut or damaged text.
  if (text.size() % 2 != 0) return std::nullopt;
  provider::Audio bytes(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = hex_digit(text[2 * i]);
    const int low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first character is the upper half: "4F" gives 4 << 4 | 15 = 79.
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return bytes;
}

// Expects a message already in lower case, since the markers are. It matches anywhere in the text,
// so "quota exceeded" and "your balance is low" both count.
bool names_exhaustion(std::string_view message) {
  for (std::string_view marker : {"insufficient balance", "insufficient_balance", "arrears", "balance", "quota"}) {
    if (message.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

// The body is written piece by piece to fix the order of its keys. The literals hold no quotation
// marks for the variable strings; json::append_string supplies them.
std::string speech_payload(const domain::model::speech::SpeechSettings& speech, std::string_view language,
                           std::string_view text) {
  std::string body = "{\"model\":";
  json::append_string(body, speech.model);
  body += ",\"text\":";
  json::append_string(body, text);
  body += ",\"stream\":false,\"output_format\":\"hex\",\"language_boost\":\"auto\",\"voice_setting\":{\"voice_id\":";
  json::append_string(body, speech.voice_id);
  body += ",\"speed\":";
  // Rounding after widening hides the float's error: 1.1f widens to about 1.10000002, becomes 110
  // after scaling and rounding, and is written as 1.1.
  json::append_json_f64(body, std::round(static_cast<double>(speech.speed) * 100) / 100);
  body += ",\"vol\":1,\"pitch\":";
  json::append_i64(body, speech.pitch);
  body += "},\"audio_setting\":{\"sample_rate\":32000,\"bitrate\":128000,\"format\":\"mp3\",\"channel\":1}";
  // The member is left out when the language has no entries, rather than sent with an empty list.
  const std::vector<std::string> tone = speech.pronunciation_dict.tone_for_language(language);
  if (!tone.empty()) {
    body += ",\"pronunciation_dict\":{\"tone\":[";
    for (std::size_t i = 0; i < tone.size(); ++i) {
      if (i > 0) body += ',';
      json::append_string(body, tone[i]);
    }
    body += "]}";
  }
  body += '}';
  return body;
}

SpeechResult decode_minimax_response(const json::Value& answer) {
  const json::Value* status_value = at(answer, "base_resp", "status_code");
  // A status that is not an integer is treated like a missing one. It is read before the audio so
  // that a refused request is reported by its cause and not as empty audio.
  const std::optional<std::int64_t> status =
      status_value != nullptr && status_value->is_integer() ? status_value->as_i64() : std::nullopt;
  if (!status) return std::unexpected(SpeechError::transient("MiniMax response is missing its business status"));
  if (*status != 0) {
    const json::Value* message_value = at(answer, "base_resp", "status_msg");
    // A missing or non-text message becomes an empty string, which matches no marker, so the
    // status alone decides.
    const std::string message =
        message_value != nullptr && message_value->as_string() != nullptr ? text::ascii_lower(*message_value->as_string())
                                                                          : std::string();
    // Either of the two statuses or a marker in the message is enough: status 1 with "Quota
    // exceeded" gives Quota, status 1 with "busy" gives Transient.
    if (*status == 1008 || *status == 2056 || names_exhaustion(message)) {
      return std::unexpected(SpeechError::quota(fmt::format("MiniMax 语音余额或额度不足（状态码 {}）", *status)));
    }
    return std::unexpected(SpeechError::transient(fmt::format("MiniMax synthesis failed (business status {})", *status)));
  }
  const json::Value* result_state = at(answer, "data", "status");
  // Anything but the integer 2 is refused, a missing state included, before the audio is looked
  // at.
  if (result_state == nullptr || !result_state->is_integer() || result_state->as_i64() != 2) {
    return std::unexpected(SpeechError::transient("MiniMax did not return a completed non-streaming audio result"));
  }
  const json::Value* format = at(answer, "extra_info", "audio_format");
  // A missing or non-text format is let through; opens_as_mp3 below still judges the bytes
  // themselves.
  if (format != nullptr && format->as_string() != nullptr && *format->as_string() != "mp3") {
    return std::unexpected(SpeechError::permanent("MiniMax returned a format other than the requested MP3"));
  }
  const json::Value* audio_value = at(answer, "data", "audio");
  const std::string* audio = audio_value != nullptr ? audio_value->as_string() : nullptr;
  if (audio == nullptr || audio->empty()) return std::unexpected(SpeechError::transient("MiniMax returned empty audio"));
  // Checked before decoding, so an oversized text costs no second buffer. Exactly 41,943,040
  // characters pass and decode to 20,971,520 bytes.
  if (audio->size() > kMaxHexChars) return std::unexpected(SpeechError::transient("MiniMax audio exceeded 20 MB"));
  auto bytes = decode_hex(*audio);
  if (!bytes) return std::unexpected(SpeechError::transient("MiniMax returned malformed audio encoding"));
  // Well-formed hexadecimal says nothing about the content, so the decoded bytes must also open as
  // MP3.
  if (!opens_as_mp3(*bytes)) return std::unexpected(SpeechError::transient("MiniMax returned invalid MP3 audio"));
  return std::move(*bytes);
}

boost::asio::awaitable<SpeechResult> send(const provider::Settings& settings, std::string_view key,
                                          std::string_view language, std::string_view text,
                                          http::ClientHandle client) {
  // A view into the caller's text. The parameters are views and references and an asio awaitable
  // starts suspended, so the caller must keep them alive while awaiting this.
  const std::string_view trimmed = text::trim(text);
  const auto characters = spoken_characters(trimmed);
  if (!characters) co_return std::unexpected(characters.error());
  const auto& speech = settings.speech;
  if (text::trim(speech.model).empty() || text::trim(speech.voice_id).empty()) {
    co_return std::unexpected(SpeechError::permanent("MiniMax model and voice ID are required"));
  }
  // The finiteness test is needed because NaN compares false with both bounds and would pass as in
  // range. The limits themselves are allowed.
  if (!std::isfinite(speech.speed) || speech.speed < 0.5f || speech.speed > 2.0f || speech.pitch < -12 ||
      speech.pitch > 12) {
    co_return std::unexpected(SpeechError::permanent("MiniMax speed must be 0.5–2 and pitch must be -12–12"));
  }
  auto url = http::endpoint(speech.base_url, "t2a_v2");
  if (!url) co_return std::unexpected(SpeechError::permanent(url.error().message));
  auto shared = client_or_shared(std::move(client));
  if (!shared) co_return std::unexpected(shared.error());
  // The response limit lies 65,536 bytes above the audio text limit, which leaves room for the
  // JSON around audio of the largest size.
  auto answer = co_await http::request_json_text(std::move(*shared), std::move(*url),
                                                 speech_payload(speech, language, trimmed), std::string(key),
                                                 kResponseLimit);
  if (!answer) {
    const http::SummaryFailure& failure = answer.error();
    // The HTTP status is recognised only by the failure text, so this depends on the wording used
    // by the HTTP layer. It comes before the kinds below, which would otherwise make it Transient
    // or Permanent.
    if (failure.message.find("HTTP 402") != std::string::npos) {
      co_return std::unexpected(SpeechError::quota("MiniMax 语音余额或额度不足（HTTP 402）"));
    }
    using Kind = http::SummaryFailureKind;
    // Only these four kinds are Transient; every other failure kind becomes Permanent.
    const bool transient = failure.kind == Kind::timeout || failure.kind == Kind::connection ||
                           failure.kind == Kind::rate_limited || failure.kind == Kind::unavailable;
    co_return std::unexpected(transient ? SpeechError::transient(failure.message)
                                        : SpeechError::permanent(failure.message));
  }
  auto audio = decode_minimax_response(*answer);
  // An answer that arrived but failed to decode reports no usage.
  if (audio) report_speech_usage("minimax", *characters);
  co_return audio;
}

boost::asio::awaitable<SpeechResult> MiniMaxProvider::synthesize(const provider::Settings& settings,
                                                                 std::string_view language,
                                                                 std::string_view text) const {
  // The slot follows from the service address, so changing the base URL to another origin selects
  // another stored key.
  auto slot = storage::secrets::minimax_origin_slot(settings.speech.base_url);
  if (!slot) co_return std::unexpected(SpeechError::permanent(slot.error().message));
  auto secret = storage::secrets::get_secret(*slot);
  if (!secret) co_return std::unexpected(SpeechError::permanent(secret.error().message));
  if (!*secret) co_return std::unexpected(SpeechError::permanent("MiniMax API key is not configured"));
  // The secret lives in this coroutine's frame. Awaiting send here, rather than passing its
  // awaitable on, keeps the view of the key valid until the end.
  co_return co_await send(settings, **secret, language, text, client_);
}

boost::asio::awaitable<SpeechResult> MiniMaxProvider::synthesize_with_secret(const provider::Settings& settings,
                                                                             std::string_view secret,
                                                                             std::string_view language,
                                                                             std::string_view text) const {
  co_return co_await send(settings, secret, language, text, client_);
}

}  // namespace tovu::integrations::services::speech::minimax
