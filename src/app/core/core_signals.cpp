// The core's credential signals and its secret and origin readers.
#include <sys/socket.h>

#include <algorithm>
#include <cctype>

#include "app/core/core.h"
#include "base/text/unicode.h"
#include "integrations/services/speech/credentials.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/names.h"
#include "storage/secrets/secrets.h"

namespace tovu::app::core {

namespace {

bool blank(std::string_view value) { return text::trim(value).empty(); }

}  // namespace

void Core::credentials_changed(bool revoke) {
  if (revoke) {
    check_generation_.fetch_add(1, std::memory_order_acq_rel);
    {
      auto registry = imap_refresh_registry_.lock_anyway();
      for (const auto& [key, descriptor] : *registry) ::shutdown(descriptor, SHUT_RDWR);
    }
    credentials_revoked_.notify();
  }
  changed();
}

void Core::set_audio(std::shared_ptr<AudioOutput> audio) {
  if (audio) audio_ = std::move(audio);
}

Result<std::optional<std::string>> Core::read_managed_secret(std::string_view slot) const {
  const auto& files = db_.config_files();
  if (!files) return storage::secrets::get_secret(slot);
  auto variable = storage::secrets::environment_name(slot);
  if (!variable) return fail("未知凭据类型");
  auto value = files->env()->get(*variable);
  if (!value || blank(*value)) return std::optional<std::string>{};
  return value;
}

Result<std::optional<std::string>> Core::read_speech_secret(const domain::model::settings::Settings& settings,
                                                            std::string_view slot) const {
  if (settings.speech.provider == "minimax") {
    if (db_.config_files()) return db_.minimax_secret(settings.speech.base_url);
    auto origin_slot = storage::secrets::minimax_origin_slot(settings.speech.base_url);
    if (!origin_slot) return fail(origin_slot.error());
    return storage::secrets::get_secret(*origin_slot);
  }
  return read_managed_secret(slot);
}

std::optional<std::string> Core::credential_origin(std::string_view kind) {
  using domain::model::speech::OpenAiSpeechSettings;
  auto settings = settings_.lock_anyway();
  if (kind == "summary") return OpenAiSpeechSettings::origin_of_url(settings->summary.base_url);
  if (kind == "tts_openai") return OpenAiSpeechSettings::origin_of_url(settings->speech.openai.base_url);
  if (kind == "summary_fallback") {
    return OpenAiSpeechSettings::origin_of_url(settings->summary.effective_fallback_base_url());
  }
  return std::nullopt;
}

// configuration_lock, then a copy of the settings (the settings lock is
// released at once); the secrets are read without any lock of the core.
boost::asio::awaitable<std::expected<integrations::services::speech::provider::ResolvedSpeech,
                                     integrations::services::speech::provider::SpeechError>>
Core::speech_credentials() {
  auto held = co_await configuration_lock_.lock();
  const domain::model::settings::Settings settings = *settings_.lock_anyway();
  co_return integrations::services::speech::resolve_credentials(settings, speech_reader());
}

boost::asio::awaitable<std::string> Core::speech_account_fingerprint() {
  auto held = co_await configuration_lock_.lock();
  const domain::model::settings::Settings settings = *settings_.lock_anyway();
  co_return integrations::services::speech::active_account_fingerprint(settings, speech_reader());
}

integrations::services::speech::SpeechSecretReader Core::speech_reader() const {
  return [this](const domain::model::settings::Settings& settings, std::string_view slot) {
    return read_speech_secret(settings, slot);
  };
}

std::string_view minimax_credential_slot(const domain::model::speech::SpeechSettings& speech) {
  namespace slot = domain::model::speech::slot;
  if (!speech.original_endpoint || *speech.original_endpoint == speech.base_url) return slot::minimax;
  if (speech.base_url == domain::model::speech::MINIMAX_CN_URL) return slot::minimax_cn;
  if (speech.base_url == domain::model::speech::MINIMAX_GLOBAL_URL) return slot::minimax_global;
  return slot::minimax_custom;
}

void Core::request_mute(bool muted) {
  auto request = mute_request_.lock_anyway();
  *request = muted;
  if (muted) audio_->set_muted(true);
}

void Core::sync_mute_state() {
  {
    auto state = runtime_.lock_anyway();
    auto request = mute_request_.lock_anyway();
    if (*request && !state->muted) {
      state->muted = true;
      ++state->revision;
      state->manual_grant.reset();
      state->grant_pending = false;
      state->granted_jobs.clear();
    }
  }
  changed();
}

}  // namespace tovu::app::core
