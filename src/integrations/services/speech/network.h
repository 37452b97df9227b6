// What the two network providers (OpenAI-compatible and MiniMax) share:
// the bounds of the text they speak, the HTTP client they use, and the
// usage report of a successful synthesis.
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_NETWORK_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_NETWORK_H_

#include <cstddef>
#include <expected>
#include <string_view>

#include "integrations/services/http/client.h"
#include "integrations/services/speech/provider.h"

namespace tovu::integrations::services::speech {

// The character count of an already trimmed text of 1 to 10,000
// characters; "Speech text must contain between 1 and 10,000 characters"
// (Permanent) otherwise.
std::expected<std::size_t, provider::SpeechError> spoken_characters(std::string_view trimmed);

// `given`, or the shared provider client (its failure text, Transient).
std::expected<http::ClientHandle, provider::SpeechError> client_or_shared(http::ClientHandle given);

// Emits the usage of one synthesis: kind "tts", the input characters, no
// output characters or tokens.
void report_speech_usage(std::string_view provider_id, std::size_t characters);

}  // namespace tovu::integrations::services::speech

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_NETWORK_H_
