// The speech-provider interface: every spoken text becomes audio through a
// TtsProvider.
//
// A provider is a stateless object with five operations, in this order: its
// identifier, its display name, `synthesize` (reads the key itself),
// `synthesize_with_secret` (the caller's key) and `connection_test`. Audio
// is one complete MP3 or WAV file in memory, never above 20 MiB; every
// failure is a SpeechError whose kind tells the delivery what to do next.
// `ResolvedSpeech` carries the settings, key and account fingerprint of one
// request (credentials.h makes it).
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_PROVIDER_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_PROVIDER_H_

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "domain/model/settings/settings.h"

namespace tovu::integrations::services::speech::provider {

using Settings = domain::model::settings::Settings;

// One audio file (MP3 or WAV) in memory.
using Audio = std::vector<std::uint8_t>;

inline constexpr std::size_t kMaxAudioBytes = 20 * 1024 * 1024;  // 20,971,520
// The network providers speak 1 to 10,000 characters after trimming.
inline constexpr std::size_t kMaxTextChars = 10'000;

enum class SpeechErrorKind : std::uint8_t {
  Quota = 0,      // the account has no balance or quota left
  Transient = 1,  // may work when tried again later
  Permanent = 2,  // fails again until settings, key or text change
};

struct SpeechError {
  std::string message;  // shown to the user as it stands
  SpeechErrorKind kind = SpeechErrorKind::Permanent;

  static SpeechError permanent(std::string message) { return {std::move(message), SpeechErrorKind::Permanent}; }
  static SpeechError transient(std::string message) { return {std::move(message), SpeechErrorKind::Transient}; }
  static SpeechError quota(std::string message) { return {std::move(message), SpeechErrorKind::Quota}; }

  bool operator==(const SpeechError&) const = default;
};

using SpeechResult = std::expected<Audio, SpeechError>;

// The speech configuration of one request.
struct ResolvedSpeech {
  Settings settings;       // copied when the credentials were resolved
  std::string key;         // the active provider's key, empty when it needs none
  std::string fingerprint;  // 64 lower-case hex digits
};

inline constexpr std::string_view kConnectionTestPhrase = "TOVU connection test.";

class TtsProvider {
 public:
  virtual ~TtsProvider() = default;

  virtual std::string_view id() const = 0;
  virtual std::string_view display_name() const = 0;
  virtual boost::asio::awaitable<SpeechResult> synthesize(const Settings& settings, std::string_view language,
                                                          std::string_view text) const = 0;
  virtual boost::asio::awaitable<SpeechResult> synthesize_with_secret(const Settings& settings,
                                                                      std::string_view secret,
                                                                      std::string_view language,
                                                                      std::string_view text) const = 0;
  // Speaks the test phrase through synthesize_with_secret (the system voice
  // ignores the secret there): "{display name} returned valid MP3 audio ({n}
  // bytes)" (MP3 whatever the audio is), or the failure's message.
  virtual boost::asio::awaitable<Result<std::string>> connection_test(const Settings& settings,
                                                                      std::string_view secret,
                                                                      std::string_view language) const;
};

}  // namespace tovu::integrations::services::speech::provider

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_PROVIDER_H_
