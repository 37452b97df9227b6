#include "integrations/services/speech/provider.h"

#include <fmt/format.h>

namespace tovu::integrations::services::speech::provider {

Result<std::string> connection_test_answer(const TtsProvider& provider, const SpeechResult& outcome) {
  if (!outcome) return fail(outcome.error().message);
  return fmt::format("{} returned valid MP3 audio ({} bytes)", provider.display_name(), outcome->size());
}

}  // namespace tovu::integrations::services::speech::provider
