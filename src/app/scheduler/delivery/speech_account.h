// The speech account delivery speaks with, read from the settings in force
// and the core's secrets: the credentials of the active provider and the
// fingerprint that scopes cached audio. The settings are copied under
// their lock and the lock released before any secret is read.
#ifndef TOVU_APP_SCHEDULER_DELIVERY_SPEECH_ACCOUNT_H_
#define TOVU_APP_SCHEDULER_DELIVERY_SPEECH_ACCOUNT_H_

#include <expected>
#include <string>

#include "integrations/services/speech/provider.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler::delivery {

std::expected<integrations::services::speech::provider::ResolvedSpeech,
              integrations::services::speech::provider::SpeechError>
speech_credentials(core::Core& core);

std::string speech_account_fingerprint(core::Core& core);

}  // namespace tovu::app::scheduler::delivery

#endif  // TOVU_APP_SCHEDULER_DELIVERY_SPEECH_ACCOUNT_H_
