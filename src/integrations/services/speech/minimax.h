// The MiniMax speech provider ("minimax", "MiniMax").
//
// One non-streaming POST to the synthesis endpoint (.../t2a_v2) through the
// provider HTTP layer; the JSON answer carries the MP3 as hexadecimal text.
// The key is stored per MiniMax origin. Balance and quota exhaustion are
// `Quota` whether the service says so with HTTP 402 or with a business
// status.
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_MINIMAX_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_MINIMAX_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "domain/model/speech/settings.h"
#include "integrations/services/http/client.h"
#include "integrations/services/speech/provider.h"

namespace tovu::integrations::services::speech::minimax {

inline constexpr std::size_t kResponseLimit = 42'008'576;  // 40 MiB + 64 KiB
inline constexpr std::size_t kMaxHexChars = 41'943'040;    // 20 MiB of audio

// The request body as compact JSON text, keys in the order model, text,
// stream, output_format, language_boost, voice_setting, audio_setting and
// pronunciation_dict (only when the language has pronunciation entries).
std::string speech_payload(const domain::model::speech::SpeechSettings& speech, std::string_view language,
                           std::string_view text);

// The MP3 bytes of a parsed answer, or the SpeechError its business status,
// result state, format or audio text calls for.
provider::SpeechResult decode_minimax_response(const json::Value& answer);

// `client` null: the shared provider client.
boost::asio::awaitable<provider::SpeechResult> send(const provider::Settings& settings, std::string_view key,
                                                    std::string_view language, std::string_view text,
                                                    http::ClientHandle client = nullptr);

class MiniMaxProvider final : public provider::TtsProvider {
 public:
  MiniMaxProvider() = default;
  explicit MiniMaxProvider(http::ClientHandle client) : client_(std::move(client)) {}

  std::string_view id() const override { return "minimax"; }
  std::string_view display_name() const override { return "MiniMax"; }
  boost::asio::awaitable<provider::SpeechResult> synthesize(const provider::Settings& settings,
                                                            std::string_view language,
                                                            std::string_view text) const override;
  boost::asio::awaitable<provider::SpeechResult> synthesize_with_secret(const provider::Settings& settings,
                                                                        std::string_view secret,
                                                                        std::string_view language,
                                                                        std::string_view text) const override;

 private:
  http::ClientHandle client_;
};

}  // namespace tovu::integrations::services::speech::minimax

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_MINIMAX_H_
