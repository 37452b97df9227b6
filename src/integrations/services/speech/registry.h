// The speech-provider registry and the entry points that synthesise with
// the configured provider.
//
// A TtsRegistry is a fixed, ordered list of shared providers; `resolve`
// finds one by its identifier, byte for byte. One registry exists per
// process (`process_registry`, built on first use from
// `with_builtin_providers`: MiniMax, OpenAI-compatible, system voice, in
// the order of domain/model/speech/registered.h). `provider_for` speaks a
// text with the provider a ResolvedSpeech names; `minimax_provider` runs
// the MiniMax connection test.
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_REGISTRY_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_REGISTRY_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "integrations/services/speech/provider.h"
#include "integrations/services/speech/system.h"

namespace tovu::integrations::services::speech::registry {

class TtsRegistry {
 public:
  explicit TtsRegistry(std::vector<std::shared_ptr<const provider::TtsProvider>> providers)
      : providers_(std::move(providers)) {}

  static TtsRegistry with_builtin_providers();

  // The provider whose id equals `id` exactly, or null.
  std::shared_ptr<const provider::TtsProvider> resolve(std::string_view id) const;
  const std::vector<std::shared_ptr<const provider::TtsProvider>>& providers() const { return providers_; }

 private:
  std::vector<std::shared_ptr<const provider::TtsProvider>> providers_;
};

}  // namespace tovu::integrations::services::speech::registry

namespace tovu::integrations::services::speech {

// The process-wide registry; built once, safely against concurrent first use.
const registry::TtsRegistry& process_registry();

// Synthesises `text` with the provider of `speech.settings.speech.provider`
// and the record's key; "Unsupported TTS provider: {id}" (Permanent) when
// no provider has that identifier.
boost::asio::awaitable<provider::SpeechResult> provider_for(const provider::ResolvedSpeech& speech,
                                                            std::string_view language, std::string_view text);

// The process registry's system voice (for speech that plays while it is
// made), or null when it has none.
std::shared_ptr<const system::SystemVoice> system_voice();

// The MiniMax provider's connection test with the record's settings and key.
boost::asio::awaitable<Result<std::string>> minimax_provider(const provider::ResolvedSpeech& speech,
                                                             std::string_view language);

}  // namespace tovu::integrations::services::speech

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_REGISTRY_H_
