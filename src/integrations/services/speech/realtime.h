// The realtime speech session: one WebSocket session per utterance with the
// OpenAI Realtime service, used by the OpenAI-compatible provider when its
// target is the OpenAI API endpoint with one of the speech models.
//
// The client sends `session` (audio output, voice, speed, delivery style),
// waits for "session.updated", sends `read_aloud` (one out-of-band
// response), gathers the base64 PCM of the audio deltas up to 20,971,476
// bytes and, at a completed "response.done", answers `wav` of it (24 kHz,
// 16-bit mono). `Exchange` is that event handling without the socket;
// `run` drives it over the connection. The endpoint (scheme, host, port,
// trust store) defaults to the production service; over wss the peer is
// verified against the system's trust store (or the endpoint's own CA
// certificates), its host name checked and sent as SNI. The caller bounds
// the session in time and records usage.
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_REALTIME_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_REALTIME_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"
#include "domain/model/speech/openai.h"
#include "integrations/services/speech/provider.h"

namespace tovu::integrations::services::speech::realtime {

inline constexpr std::string_view kModel = "gpt-realtime-2.1-mini";
inline constexpr std::uint32_t kSampleRate = 24000;
inline constexpr double kMaxSpeed = 1.5;
inline constexpr std::size_t kMaxDeltaChars = 27'962'030;
inline constexpr std::size_t kMaxPcmBytes = 20'971'476;

// Where the session connects. `ca_pem`, when set, replaces the system's
// trust store with these PEM certificates (tests' own CA).
struct Endpoint {
  std::string scheme = "wss";  // "wss", or "ws" (plain, loopback tests)
  std::string host;            // the OpenAI API endpoint's host by default
  std::uint16_t port = 443;
  std::optional<std::string> ca_pem;

  static Endpoint production();
  // The handshake target: "/v1/realtime?model=gpt-realtime-2.1-mini".
  static std::string_view target();
};

// Whether the plain speech request to `target_url` with `model` becomes a
// realtime session: the URL's origin is the OpenAI API endpoint's https
// origin, its path exactly /v1/audio/speech, and the trimmed model one of
// the listed speech models.
bool applies(std::string_view target_url, std::string_view model);

// The "session.update" client event.
json::Value session(const domain::model::speech::OpenAiSpeechSettings& settings, std::string_view language);
// The "response.create" client event that reads `text` aloud.
json::Value read_aloud(std::string_view text);

// The WAV file of gathered PCM; "Invalid Realtime PCM audio" (Transient)
// for an empty or odd-length buffer.
provider::SpeechResult wav(std::vector<std::uint8_t> pcm);

// The session's event handling. Feed each text message to `on_text`; a step
// may carry a text message to send and, once, the session's result.
class Exchange {
 public:
  explicit Exchange(std::string text) : text_(std::move(text)) {}

  struct Step {
    std::optional<std::string> send;             // a client event as compact JSON
    std::optional<provider::SpeechResult> done;  // the session ends with this
  };

  Step on_text(std::string_view message);

  bool request_sent() const { return request_sent_; }
  std::size_t pcm_bytes() const { return pcm_.size(); }

 private:
  Step on_delta(const json::Value& event);

  std::string text_;
  bool request_sent_ = false;
  std::vector<std::uint8_t> pcm_;
};

// The HTTP answer to a refused WebSocket upgrade.
struct DeclinedHandshake {
  std::uint16_t status = 0;
  std::string body;
};

// The failure of a connection or transport step: classify_openai_error of a
// declined handshake, else "OpenAI Realtime connection failed" (Transient).
provider::SpeechError socket_error(const std::optional<DeclinedHandshake>& declined);

// One complete session: "Invalid OpenAI credential" (Permanent) for a key
// that cannot be sent, before any traffic; the connection and event
// failures of Exchange and socket_error otherwise.
boost::asio::awaitable<provider::SpeechResult> run(std::string key, std::string language, std::string text,
                                                   domain::model::speech::OpenAiSpeechSettings settings,
                                                   Endpoint endpoint);

}  // namespace tovu::integrations::services::speech::realtime

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_REALTIME_H_
