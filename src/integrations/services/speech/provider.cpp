/*
 * Checks a provider's settings and key by a real synthesis: the virtual `synthesize_with_secret`
 * runs the derived provider's own request, and the outcome becomes a line of text.
 */
#include "integrations/services/speech/provider.h"

#include <fmt/format.h>

namespace tovu::integrations::services::speech::provider {

boost::asio::awaitable<Result<std::string>> TtsProvider::connection_test(const Settings& settings,
                                                                         std::string_view secret,
                                                                         std::string_view language) const {
  const SpeechResult outcome = co_await synthesize_with_secret(settings, secret, language, kConnectionTestPhrase);
  // Only the message survives; the error's kind is dropped here.
  if (!outcome) co_return fail(outcome.error().message);
  co_return fmt::format("{} returned valid MP3 audio ({} bytes)", display_name(), outcome->size());
}

}  // namespace tovu::integrations::services::speech::provider
