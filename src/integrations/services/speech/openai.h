// The OpenAI-compatible speech provider ("openai", "OpenAI TTS").
//
// A text goes as one POST to the target's /audio/speech (JSON in, MP3 out),
// or, when the target is the OpenAI API endpoint with one of its speech
// models, through a realtime session (WAV out, bounded to 60 s). The key
// comes from the slot "tts_openai", or "summary" when the settings reuse
// the summary credentials, and is only ever sent to the origin recorded for
// it (a key without a recorded origin goes to the configured address).
// Service failures become SpeechErrors through `classify_openai_error`.
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_OPENAI_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_OPENAI_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "integrations/services/http/client.h"
#include "integrations/services/speech/provider.h"
#include "integrations/services/speech/realtime.h"

namespace tovu::integrations::services::speech::openai {

inline constexpr std::size_t kErrorBodyBytes = 8192;

struct OpenAiTarget {
  std::string url;                   // absolute, normalised to .../audio/speech
  std::string_view credential_slot;  // "summary" or "tts_openai"

  bool operator==(const OpenAiTarget&) const = default;
};

// The HTTP client of the plain request (null: the shared provider client),
// where the realtime path connects and how long a session may take.
struct SendOptions {
  http::ClientHandle client;
  realtime::Endpoint realtime = realtime::Endpoint::production();
  std::chrono::steady_clock::duration realtime_bound = std::chrono::seconds(60);
};

// The target URL and slot, or a Permanent SpeechError: an invalid URL, a
// scheme other than https (http only to localhost, 127.0.0.1 and ::1),
// credentials or a fragment, or a key origin that is not the URL's.
std::expected<OpenAiTarget, provider::SpeechError> resolve_openai_target(const provider::Settings& settings);

// The request body as compact JSON text, keys in the order model, input,
// voice, speed (two decimals), response_format, instructions (only for a
// "4o-mini-tts" model with instructions).
std::string openai_speech_payload(const provider::Settings& settings, std::string_view language,
                                  std::string_view text);

provider::SpeechError classify_openai_error(std::uint16_t status, std::string_view body);

boost::asio::awaitable<provider::SpeechResult> send(const provider::Settings& settings, std::string_view key,
                                                    std::string_view language, std::string_view text,
                                                    const SendOptions& options = {});

class OpenAiCompatibleProvider final : public provider::TtsProvider {
 public:
  OpenAiCompatibleProvider() = default;
  explicit OpenAiCompatibleProvider(SendOptions options) : options_(std::move(options)) {}

  std::string_view id() const override { return "openai"; }
  std::string_view display_name() const override { return "OpenAI TTS"; }
  boost::asio::awaitable<provider::SpeechResult> synthesize(const provider::Settings& settings,
                                                            std::string_view language,
                                                            std::string_view text) const override;
  boost::asio::awaitable<provider::SpeechResult> synthesize_with_secret(const provider::Settings& settings,
                                                                        std::string_view secret,
                                                                        std::string_view language,
                                                                        std::string_view text) const override;

 private:
  SendOptions options_;
};

}  // namespace tovu::integrations::services::speech::openai

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_OPENAI_H_
