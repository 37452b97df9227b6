/*
 * Does the work around a provider's request: measures the text before it, picks the client, and
 * reports usage after a success. The functions share no state; the count from the first is passed
 * to the last.
 */
#include "integrations/services/speech/network.h"

#include <string>

#include "base/text/utf8.h"
#include "integrations/services/usage_hook.h"

namespace tovu::integrations::services::speech {

std::expected<std::size_t, provider::SpeechError> spoken_characters(std::string_view trimmed) {
  // Counts Unicode scalars, not bytes, so 10,000 Chinese characters pass although they take 30,000
  // bytes in UTF-8.
  const std::size_t characters = text::scalar_count(trimmed);
  if (characters == 0 || characters > provider::kMaxTextChars) {
    return std::unexpected(
        provider::SpeechError::permanent("Speech text must contain between 1 and 10,000 characters"));
  }
  return characters;
}

std::expected<http::ClientHandle, provider::SpeechError> client_or_shared(http::ClientHandle given) {
  if (given) return given;
  auto shared = http::client();
  if (!shared) return std::unexpected(provider::SpeechError::transient(shared.error().message));
  return std::move(*shared);
}

void report_speech_usage(std::string_view provider_id, std::size_t characters) {
  UsageReport usage;
  usage.provider = std::string(provider_id);
  usage.kind = "tts";
  usage.input_chars = static_cast<std::int64_t>(characters);
  emit_usage(std::move(usage));
}

}  // namespace tovu::integrations::services::speech
