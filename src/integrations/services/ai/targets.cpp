/*
 * Turns the summary settings and the stored keys into the address, model and key that a chat
 * request uses. Both resolvers take the fallback's address and key slot from the settings, work
 * out which origin that key is bound to and build the target through one helper. They differ in
 * what a problem does: summary_target drops the fallback and goes on, fallback_target returns the
 * error text. fingerprint_of also serves credentials_fingerprint, which makes the two digests
 * comparable.
 */
#include "integrations/services/ai/targets.h"

#include <fmt/format.h>

#include "base/digest.h"
#include "base/text/unicode.h"
#include "domain/model/speech/openai.h"

namespace tovu::integrations::services {

namespace {

using domain::model::settings::Settings;
using domain::summary_retry::SummaryFailureKind;
namespace slot = domain::model::settings::slot;

SummaryFailure configuration_failure(std::string message) {
  return SummaryFailure{std::nullopt, std::move(message), SummaryFailureKind::configuration};
}

bool usable(const std::optional<std::string>& key) { return key && !text::trim(*key).empty(); }

// The slot's usable key; nothing for a missing, blank or unreadable one.
std::optional<std::string> usable_key(const SecretReader& secrets, std::string_view name) {
  // A read error and a blank key become the same empty result here, so a caller that must report
  // the read error calls `secrets` itself, as summary_target does for the main key.
  auto key = secrets(name);
  if (!key || !usable(*key)) return std::nullopt;
  return std::move(**key);
}

std::optional<std::string_view> non_blank(const std::optional<std::string>& text) {
  // The view points into `text`, which must outlive it, and is still untrimmed;
  // fallback_bound_origin therefore trims it again.
  if (!text || text::trim(*text).empty()) return std::nullopt;
  return std::string_view(*text);
}

// Debug notation of an optional text: None, or Some("...") with quotes,
// backslashes and control characters escaped.
std::string debug_notation(const std::optional<std::string>& value) {
  // Keeps an absent text apart from an empty one: None against Some("").
  if (!value) return "None";
  std::string out = "Some(\"";
  for (const char c : *value) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out += c;
        }
    }
  }
  out += "\")";
  return out;
}

std::string key_digest(const std::optional<std::string>& key) {
  return key ? digest::sha256_hex(*key) : std::string();
}

std::string fingerprint_of(const Settings& settings, const std::optional<std::string>& main_key,
                           const std::optional<std::string>& fallback_key) {
  const SummarySettings& s = settings.summary;
  // Field order, separators and notation are part of the digest: altering any of them makes
  // unchanged settings look changed to whoever compares fingerprints. Trimming the addresses and
  // models keeps an added outer blank from counting as a change.
  const std::string joined = fmt::format(
      "{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", settings.output_language, text::trim(s.base_url),
      text::trim(s.model), s.style, s.context_tokens, debug_notation(s.credential_origin),
      s.fallback_enabled ? "true" : "false", text::trim(s.fallback_base_url), text::trim(s.fallback_model),
      s.fallback_reuse_key ? "true" : "false", debug_notation(s.fallback_credential_origin), key_digest(main_key),
      key_digest(fallback_key));
  return digest::sha256_hex(joined);
}

// The origin a fallback key is bound to (step 5a).
std::optional<std::string> fallback_bound_origin(const SummarySettings& summary, std::string_view key_slot) {
  if (key_slot == slot::summary) {
    // Without a recorded origin the main key is bound to the origin of the main address, so
    // reusing it for a fallback on another host fails the check.
    if (auto bound = non_blank(summary.credential_origin)) return std::string(text::trim(*bound));
    return domain::model::speech::OpenAiSpeechSettings::origin_of_url(summary.base_url);
  }
  if (auto bound = non_blank(summary.fallback_credential_origin)) return std::string(text::trim(*bound));
  return std::nullopt;
}

ChatTarget fallback_chat_target(const SummarySettings& summary, const domain::model::settings::FallbackTarget& where,
                                std::string key) {
  ChatTarget target{summary, std::move(key)};
  // The copy keeps the primary's other settings, such as style and context size; only address,
  // model and the fallback switch differ.
  target.settings.base_url = where.base_url;
  target.settings.model = where.model;
  target.settings.fallback_enabled = false;
  return target;
}

}  // namespace

std::expected<void, SummaryFailure> check_summary_origin(std::optional<std::string_view> bound_origin,
                                                         std::string_view base_url, std::string_view label) {
  if (!bound_origin || text::trim(*bound_origin).empty()) return {};
  const auto origin = domain::model::speech::OpenAiSpeechSettings::origin_of_url(base_url);
  if (!origin) return std::unexpected(configuration_failure(std::string(label) + "服务地址无效"));
  // Only the bound side is trimmed and the rest is an exact text comparison, so a recorded origin
  // must be spelled as origin_of_url spells it.
  if (*origin != text::trim(*bound_origin)) {
    return std::unexpected(
        configuration_failure(std::string(label) + "服务地址已更换，请重新保存新地址对应的 API Key"));
  }
  return {};
}

std::expected<SummaryTargets, SummaryFailure> summary_target(const Settings& settings, const SecretReader& secrets) {
  const SummarySettings& summary = settings.summary;
  if (text::trim(summary.model).empty()) return std::unexpected(configuration_failure(std::string(kModelRequired)));
  // Runs before the first secret is read: a changed address is reported without touching the key.
  if (auto checked = check_summary_origin(non_blank(summary.credential_origin), summary.base_url, kMainLabel);
      !checked) {
    return std::unexpected(checked.error());
  }
  auto main = secrets(slot::summary);
  if (!main) return std::unexpected(SummaryFailure::from(main.error().message));
  if (!usable(*main)) return std::unexpected(configuration_failure(std::string(kKeyNotConfigured)));
  const std::string main_key = std::move(**main);
  const std::optional<std::string> fallback_key = usable_key(secrets, slot::summary_fallback);

  SummaryTargets targets;
  targets.settings = summary;
  targets.output_language = settings.output_language;
  targets.api_key = main_key;
  // Both keys enter the digest even when no fallback is enabled, so saving a fallback key changes
  // the fingerprint in that case too.
  targets.fingerprint = fingerprint_of(settings, main_key, fallback_key);
  if (const auto where = summary.fallback_target()) {
    const bool reuse = where->credential_slot == slot::summary;
    const auto bound = fallback_bound_origin(summary, where->credential_slot);
    // A failed check or a missing key leaves `fallback` empty and its message is dropped; the
    // primary target is still returned.
    const bool origin_ok = check_summary_origin(bound, where->base_url, kFallbackLabel).has_value();
    const std::optional<std::string> key = reuse ? std::optional<std::string>(main_key) : fallback_key;
    if (origin_ok && key) targets.fallback = fallback_chat_target(summary, *where, *key);
  }
  return targets;
}

Result<ChatTarget> fallback_target(const SummarySettings& summary, const SecretReader& secrets) {
  const auto where = summary.fallback_target();
  if (!where) return fail(std::string(kNoFallbackConfigured));
  const bool reuse = where->credential_slot == slot::summary;
  if (auto checked = check_summary_origin(fallback_bound_origin(summary, where->credential_slot), where->base_url,
                                          kFallbackLabel);
      !checked) {
    return fail(checked.error().message);
  }
  auto key = secrets(where->credential_slot);
  if (!key) return fail(key.error().message);
  // The slot decides the text: a reused main key and a separate fallback key are configured in
  // different places.
  if (!usable(*key)) return fail(std::string(reuse ? kNoReusableMainKey : kNoFallbackKey));
  return fallback_chat_target(summary, *where, std::move(**key));
}

std::string credentials_fingerprint(const Settings& settings, const SecretReader& secrets) {
  return fingerprint_of(settings, usable_key(secrets, slot::summary), usable_key(secrets, slot::summary_fallback));
}

}  // namespace tovu::integrations::services
