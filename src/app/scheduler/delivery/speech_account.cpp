/*
 * Pairs a copy of the current settings with a callback that reads secrets through the core, and
 * hands both to the speech integration, which works out the result.
 */
#include "app/scheduler/delivery/speech_account.h"

#include "app/core/core.h"
#include "integrations/services/speech/credentials.h"

namespace tovu::app::scheduler::delivery {
namespace {

namespace speech = integrations::services::speech;

// The temporary lock lasts until the return statement ends, so the copy is complete before it
// goes.
domain::model::settings::Settings settings_now(core::Core& core) { return *core.settings().lock_anyway(); }

// The returned reader holds the core by reference and must not outlive it.
speech::SpeechSecretReader reader(core::Core& core) {
  return [&core](const speech::provider::Settings& settings, std::string_view slot) {
    return core.read_speech_secret(settings, slot);
  };
}

}  // namespace

std::expected<speech::provider::ResolvedSpeech, speech::provider::SpeechError> speech_credentials(core::Core& core) {
  return speech::resolve_credentials(settings_now(core), reader(core));
}

std::string speech_account_fingerprint(core::Core& core) {
  return speech::active_account_fingerprint(settings_now(core), reader(core));
}

}  // namespace tovu::app::scheduler::delivery
