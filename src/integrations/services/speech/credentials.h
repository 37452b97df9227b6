// Speech credentials: which slot the active provider's key lives in, the
// ResolvedSpeech of a request, and the account fingerprint that scopes
// cached speech audio.
//
// The account fingerprint is the lower-case hex SHA-256 of
// "{provider}:{base URL}:{key digest}", the key digest being the hex SHA-256
// of the untrimmed key, or empty when there is no key (or only blanks).
// Keys are read through a SpeechSecretReader, the application core's
// `read_speech_secret` (settings and slot in; the key, none, or an error
// text out).
#ifndef TOVU_INTEGRATIONS_SERVICES_SPEECH_CREDENTIALS_H_
#define TOVU_INTEGRATIONS_SERVICES_SPEECH_CREDENTIALS_H_

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "integrations/services/speech/provider.h"

namespace tovu::integrations::services::speech {

using SpeechSecretReader =
    std::function<Result<std::optional<std::string>>(const provider::Settings& settings, std::string_view slot)>;

// "tts_openai" or "summary" for "openai", the MiniMax slot for "minimax",
// none for every other provider.
std::optional<std::string_view> speech_credential_slot(const provider::Settings& settings);

// The settings, key and fingerprint of the active provider, or a Permanent
// SpeechError (unregistered provider, invalid OpenAI target, failed read,
// missing key).
std::expected<provider::ResolvedSpeech, provider::SpeechError> resolve_credentials(
    const provider::Settings& settings, const SpeechSecretReader& read_secret);

std::string account_fingerprint(std::string_view provider, std::string_view base_url,
                                const std::optional<std::string>& key);

// The fingerprint of the active account, also for an incomplete
// configuration; a failed read counts as no key.
std::string active_account_fingerprint(const provider::Settings& settings, const SpeechSecretReader& read_secret);

}  // namespace tovu::integrations::services::speech

#endif  // TOVU_INTEGRATIONS_SERVICES_SPEECH_CREDENTIALS_H_
