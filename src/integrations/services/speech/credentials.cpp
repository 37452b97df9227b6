/*
 * Finds the API key of the active speech provider and derives the fingerprint of the account.
 * resolve_credentials prepares a synthesis and is strict: a failed read or a missing OpenAI or
 * MiniMax key ends it with an error. active_account_fingerprint takes the same inputs but carries
 * on without a key. Both build the fingerprint from the same two helpers, so equal settings and an
 * equal key give equal fingerprints on either path.
 */
#include "integrations/services/speech/credentials.h"

#include "base/digest.h"
#include "base/text/unicode.h"
#include "integrations/services/speech/openai.h"
#include "integrations/services/speech/registry.h"

namespace tovu::integrations::services::speech {

using provider::SpeechError;
namespace speech_model = domain::model::speech;

namespace {

// A key of blanks counts as absent. Only the test trims; the key itself is used and hashed with
// any blanks around it.
bool counts(const std::optional<std::string>& key) { return key && !text::trim(*key).empty(); }

// The base URL the fingerprint names, trimmed.
std::string fingerprint_base_url(const provider::Settings& settings) {
  const auto& speech = settings.speech;
  // With reuse on, the summary URL is the one in use, so changing it changes the fingerprint. Only
  // outer blanks are dropped: the same URL with and without a trailing slash gives two
  // fingerprints.
  if (speech.provider == "openai") {
    return std::string(text::trim(speech.openai.reuse_summary_credentials ? settings.summary.base_url
                                                                           : speech.openai.base_url));
  }
  return std::string(text::trim(speech.base_url));
}

}  // namespace

std::optional<std::string_view> speech_credential_slot(const provider::Settings& settings) {
  const std::string& name = settings.speech.provider;
  if (name == "openai" || name == "minimax") return settings.speech.active_credential();
  return std::nullopt;
}

std::string account_fingerprint(std::string_view provider, std::string_view base_url,
                                const std::optional<std::string>& key) {
  // Without a key the digest part stays empty but its colon remains: provider "minimax" with base
  // URL "u" hashes "minimax:u:".
  const std::string key_digest = counts(key) ? digest::sha256_hex(*key) : std::string();
  std::string composed;
  composed.reserve(provider.size() + base_url.size() + key_digest.size() + 2);
  composed.append(provider).append(":").append(base_url).append(":").append(key_digest);
  return digest::sha256_hex(composed);
}

std::expected<provider::ResolvedSpeech, SpeechError> resolve_credentials(const provider::Settings& settings,
                                                                         const SpeechSecretReader& read_secret) {
  const std::string& name = settings.speech.provider;
  // Tested first, so no secret is read for an unregistered provider.
  if (!process_registry().resolve(name)) {
    return std::unexpected(SpeechError::permanent("Unsupported speech provider: " + name));
  }
  std::optional<std::string> key;
  if (name == "openai") {
    // The target is resolved before the key is read, so a bad URL or a changed origin is reported
    // without touching the secret.
    auto target = openai::resolve_openai_target(settings);
    if (!target) return std::unexpected(target.error());
    auto read = read_secret(settings, target->credential_slot);
    if (!read) return std::unexpected(SpeechError::permanent(read.error().message));
    if (!counts(*read)) {
      return std::unexpected(SpeechError::permanent(settings.speech.openai.reuse_summary_credentials
                                                        ? "AI 摘要 API Key 尚未配置，无法复用给 OpenAI TTS"
                                                        : "OpenAI TTS API Key 尚未配置"));
    }
    key = std::move(*read);
  } else if (name == "minimax") {
    auto read = read_secret(settings, settings.speech.active_credential());
    if (!read) return std::unexpected(SpeechError::permanent(read.error().message));
    if (!counts(*read)) return std::unexpected(SpeechError::permanent("请先为当前 MiniMax 服务地址保存 API Key"));
    key = std::move(*read);
  } else if (const auto slot = speech_credential_slot(settings)) {
    auto read = read_secret(settings, *slot);
    if (!read) return std::unexpected(SpeechError::permanent(read.error().message));
    if (counts(*read)) key = std::move(*read);
  }
  // value_or copies the key here because the fingerprint below still needs it. A provider without
  // a key gets an empty string.
  provider::ResolvedSpeech resolved{settings, key.value_or(std::string()), {}};
  resolved.fingerprint = account_fingerprint(name, fingerprint_base_url(settings), key);
  return resolved;
}

std::string active_account_fingerprint(const provider::Settings& settings, const SpeechSecretReader& read_secret) {
  std::optional<std::string> key;
  if (const auto slot = speech_credential_slot(settings)) {
    auto read = read_secret(settings, *slot);
    // A failed read leaves the key empty, which gives the same fingerprint as having no key.
    if (read) key = std::move(*read);
  }
  return account_fingerprint(settings.speech.provider, fingerprint_base_url(settings), key);
}

}  // namespace tovu::integrations::services::speech
