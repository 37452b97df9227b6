#include "app/core/environment_sources.h"

#include <charconv>

#include "app/core/core.h"
#include "base/log.h"
#include "base/text/unicode.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/mail_config.h"
#include "storage/env_file/store.h"
#include "storage/secrets/secrets.h"

namespace tovu::app::core {

namespace {

using domain::model::jobs::Source;
namespace names = domain::model::jobs::service_source_name;
using domain::model::speech::OpenAiSpeechSettings;

using text::trim;

std::optional<std::string> env_get(std::string_view name) {
  auto env = storage::env_file::global();
  if (!env) return std::nullopt;
  return (*env)->get(name);
}

bool switch_on(const std::optional<std::string>& value) { return value == "1" || value == "true"; }

std::uint16_t imap_port(const std::optional<std::string>& value) {
  if (!value || value->empty()) return 993;
  std::string_view digits = *value;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  unsigned port = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || port > 65535) return 993;
  return static_cast<std::uint16_t>(port);
}

bool token_characters_ok(std::string_view token) {
  // Code points below U+0020 and from U+007F to U+009F (C1 as UTF-8 C2 80..C2 9F).
  for (std::size_t i = 0; i < token.size(); ++i) {
    const auto c = static_cast<unsigned char>(token[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == 0xC2 && i + 1 < token.size()) {
      const auto next = static_cast<unsigned char>(token[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

Source new_source(std::string id, std::string name, std::string kind) {
  Source source;
  source.id = std::move(id);
  source.name = std::move(name);
  source.kind = std::move(kind);
  source.sensitivity = "normal";
  source.enabled = true;
  source.summary_enabled = false;
  source.config = json::Value::object();
  source.revision = 0;
  source.created_at = domain::model::now_ms();
  return source;
}

// A webhook source bound to its token variable: the stored record (or a
// new one) with the variable named in its config, the token handed over.
boost::asio::awaitable<Result<void>> write_token_source(Core& core, std::string id, std::string name,
                                                        std::string_view variable, std::string token) {
  auto stored = co_await core.db().source(id);
  Source source = (stored && *stored) ? std::move(**stored) : new_source(id, std::move(name), "webhook");
  if (!source.config.is_object()) source.config = json::Value::object();
  source.config.as_object()->insert_or_assign("token_env", std::string(variable));
  source.config.as_object()->insert_or_assign("token_mode", "reference");
  auto saved = co_await core.db().save_source(std::move(source), std::move(token));
  if (!saved) co_return fail(saved.error());
  co_return Result<void>{};
}

}  // namespace

bool sync_env_file_origins(domain::model::settings::Settings& settings, const storage::env_file::EnvStore& env) {
  struct Slot {
    std::string_view name;
    std::string_view variable;
    std::optional<std::string>* field;
  };
  const Slot slots[] = {
      {"tts_openai", "TOVU_OPENAI_TTS_API_KEY_ORIGIN", &settings.speech.openai.credential_origin},
      {"summary", "TOVU_SUMMARY_API_KEY_ORIGIN", &settings.summary.credential_origin},
      {"summary_fallback", "TOVU_SUMMARY_FALLBACK_API_KEY_ORIGIN", &settings.summary.fallback_credential_origin},
  };
  bool changed = false;
  for (const Slot& slot : slots) {
    const std::string_view origin = storage::secrets::get_secret_origin(slot.name);
    if (origin == "process_env") continue;
    std::optional<std::string> next;
    if (origin != "missing") {
      auto value = env.file_value(slot.variable);
      if (!value || trim(*value).empty()) continue;
      next = std::string(trim(*value));
    }
    if (*slot.field != next) {
      *slot.field = std::move(next);
      changed = true;
    }
  }
  return changed;
}

void pin_legacy_origins_before_env_override(domain::model::settings::Settings& settings) {
  auto value = env_get("TOVU_SUMMARY_BASE_URL");
  if (!value || trim(*value).empty()) return;
  const std::string& env_url = *value;
  auto& summary = settings.summary;
  auto held = [](std::string_view slot) {
    const auto origin = storage::secrets::get_secret_origin(slot);
    return origin != "process_env" && origin != "missing";
  };
  const auto before = OpenAiSpeechSettings::origin_of_url(summary.base_url);
  if (before != OpenAiSpeechSettings::origin_of_url(env_url) && !summary.credential_origin && held("summary")) {
    summary.credential_origin = before;
  }
  const auto fallback_before = OpenAiSpeechSettings::origin_of_url(summary.effective_fallback_base_url());
  const std::string fallback_trimmed(trim(summary.fallback_base_url));
  const std::string fallback_after = fallback_trimmed.empty() ? env_url : fallback_trimmed;
  if (fallback_before != OpenAiSpeechSettings::origin_of_url(fallback_after) &&
      !summary.fallback_credential_origin && held("summary_fallback")) {
    summary.fallback_credential_origin = fallback_before;
  }
}

boost::asio::awaitable<Result<void>> write_builtin_sources(Core& core, const storage::env_file::EnvStore& env) {
  auto env_get = [&env](std::string_view name) { return env.get(name); };
  auto local = co_await core.db().source("local-ui");
  if (!local || !*local) {
    auto saved =
        co_await core.db().save_source(new_source("local-ui", std::string(names::manual), "local"), std::nullopt);
    if (!saved) co_return fail(saved.error());
  }

  if (auto token = env_get("TOVU_LOCAL_API_TOKEN"); token && !token->empty()) {
    if (token->size() < 32) co_return fail(std::string(kLocalApiTokenTooShort));
    auto written =
        co_await write_token_source(core, "env-client", std::string(names::env_client), "TOVU_LOCAL_API_TOKEN", *token);
    if (!written) co_return written;
  }

  if (auto host = env_get("TOVU_IMAP_HOST"); host && !host->empty()) {
    domain::model::jobs::MailConfig mail;
    mail.id = "mail-env";
    mail.host = *host;
    mail.port = imap_port(env_get("TOVU_IMAP_PORT"));
    mail.username = env_get("TOVU_IMAP_USERNAME").value_or(std::string());
    mail.mailbox = env_get("TOVU_IMAP_MAILBOX").value_or(std::string("INBOX"));
    mail.secret_env = "TOVU_IMAP_PASSWORD";
    mail.credential_mode = "reference";
    mail.credential_id.clear();
    mail.auth_mode.clear();
    Source source = new_source("mail-env", std::string(names::env_mail), "mail");
    source.enabled = switch_on(env_get("TOVU_IMAP_ENABLED"));
    source.summary_enabled = switch_on(env_get("TOVU_IMAP_SUMMARY"));
    source.config = mail.to_value();
    auto saved = co_await core.db().save_source(std::move(source), std::nullopt);
    if (!saved) co_return fail(saved.error());
  }
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> write_codex_hook_source(Core& core, const storage::env_file::EnvStore& env) {
  auto token = env.get("TOVU_CODEX_HOOK_TOKEN");
  if (!token || trim(*token).empty()) co_return Result<void>{};
  if (token->size() < 32 || token->size() > 256 || !token_characters_ok(*token)) {
    log::warn(kCodexTokenInvalid);
    co_return Result<void>{};
  }
  co_return co_await write_token_source(core, "codex-hook", std::string(names::codex_hook), "TOVU_CODEX_HOOK_TOKEN",
                                        *token);
}

}  // namespace tovu::app::core
