/*
 * Maps provider ids to shared provider objects and runs speech calls on them. The free functions
 * look their provider up in the process-wide registry on each call. A failed lookup becomes an
 * error value in provider_for and minimax_provider, while system_voice hands the null on to its
 * caller.
 */
#include "integrations/services/speech/registry.h"

#include "integrations/services/speech/minimax.h"
#include "integrations/services/speech/openai.h"
#include "integrations/services/speech/system.h"

namespace tovu::integrations::services::speech::registry {

TtsRegistry TtsRegistry::with_builtin_providers() {
  return TtsRegistry({std::make_shared<const minimax::MiniMaxProvider>(),
                      std::make_shared<const openai::OpenAiCompatibleProvider>(),
                      std::make_shared<const system::SystemVoice>()});
}

std::shared_ptr<const provider::TtsProvider> TtsRegistry::resolve(std::string_view id) const {
  // With two entries of the same id the earlier one wins. The returned pointer shares ownership
  // with the list.
  for (const auto& entry : providers_) {
    if (entry->id() == id) return entry;
  }
  return nullptr;
}

}  // namespace tovu::integrations::services::speech::registry

namespace tovu::integrations::services::speech {

const registry::TtsRegistry& process_registry() {
  static const registry::TtsRegistry instance = registry::TtsRegistry::with_builtin_providers();
  return instance;
}

// The coroutine keeps only a reference and two views, so the caller must keep what they refer to
// alive until the awaited call has finished.
boost::asio::awaitable<provider::SpeechResult> provider_for(const provider::ResolvedSpeech& speech,
                                                            std::string_view language, std::string_view text) {
  const auto found = process_registry().resolve(speech.settings.speech.provider);
  if (!found) {
    co_return std::unexpected(
        provider::SpeechError::permanent("Unsupported TTS provider: " + speech.settings.speech.provider));
  }
  co_return co_await found->synthesize_with_secret(speech.settings, speech.key, language, text);
}

std::shared_ptr<const system::SystemVoice> system_voice() {
  // Null comes back both when no entry has the id and when the entry is of another type.
  return std::dynamic_pointer_cast<const system::SystemVoice>(process_registry().resolve("system"));
}

boost::asio::awaitable<Result<std::string>> minimax_provider(const provider::ResolvedSpeech& speech,
                                                             std::string_view language) {
  const auto found = process_registry().resolve("minimax");
  if (!found) co_return fail("MiniMax TTS provider is not registered");
  co_return co_await found->connection_test(speech.settings, speech.key, language);
}

}  // namespace tovu::integrations::services::speech
