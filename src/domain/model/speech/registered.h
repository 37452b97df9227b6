// Which speech providers the service has: the identifiers of the built-in
// providers, in registration order ("minimax", "openai", "system").
//
// The settings check accepts a configured speech provider only when
// `is_registered` knows its identifier. Identifiers compare byte for byte:
// no trimming, no case folding (so neither "MiniMax" nor a credential slot
// such as "tts_openai" is a provider).
#ifndef TOVU_DOMAIN_MODEL_SPEECH_REGISTERED_H_
#define TOVU_DOMAIN_MODEL_SPEECH_REGISTERED_H_

#include <array>
#include <string_view>

namespace tovu::domain::model::speech {

inline constexpr std::array<std::string_view, 3> kBuiltinProviders = {"minimax", "openai", "system"};

bool is_registered(std::string_view id);

}  // namespace tovu::domain::model::speech

#endif  // TOVU_DOMAIN_MODEL_SPEECH_REGISTERED_H_
