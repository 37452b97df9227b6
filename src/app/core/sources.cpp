/*
 * Reports the credential state of the sources, decides whether a voice or mail test still holds,
 * and withdraws the jobs of a source that changes or is retired. A passed test is kept in the
 * store as a signature over the configuration and its secret, so a change to either makes the
 * proof fail without anything being deleted. Older forms of these signatures are still recognised,
 * and those for mail are rewritten. Retiring a source first stops what is playing and then cancels
 * its jobs in the store.
 */
#include "app/core/sources.h"

#include <algorithm>
#include <array>

#include "app/core/core.h"
#include "integrations/mail/password.h"
#include "app/history.h"
#include "base/text/unicode.h"
#include "platform/native/session_state.h"
#include "base/digest.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/mail_config.h"
#include "storage/config_file.h"
#include "storage/db/configuration.h"
#include "storage/db/jobs_store.h"
#include "storage/db/notification_startup.h"
#include "storage/env_file/store.h"
#include "storage/legacy_credentials/pending.h"
#include "storage/secrets/minimax.h"
#include "storage/secrets/signatures.h"

namespace tovu::app::core::sources {

namespace {

using domain::model::settings::Settings;
using domain::model::speech::SpeechSettings;
namespace job_status = domain::model::jobs::job_status;

json::Value missing_state() {
  json::Object state;
  state.emplace("configured", false);
  state.emplace("origin", "missing");
  state.emplace("revision", std::uint64_t{0});
  return json::Value(std::move(state));
}

// The config is read into MailConfig and written out again, so the signatures rest on that form
// and not on the raw JSON. A config that cannot be read counts as a default one.
std::string mail_config_text(const json::Value& config) {
  auto parsed = domain::model::jobs::MailConfig::from_value(config);
  const domain::model::jobs::MailConfig mail = parsed ? std::move(*parsed) : domain::model::jobs::MailConfig{};
  return mail.to_text();
}

}  // namespace

boost::asio::awaitable<Result<json::Value>> list_sources(Core& core) {
  // Only the speech part is copied, and the lock is free again before the listing waits for the
  // store.
  SpeechSettings speech = core.settings().lock_anyway()->speech;
  co_return co_await list_sources_with_credentials(core, std::move(speech));
}

boost::asio::awaitable<Result<json::Value>> list_sources_with_credentials(Core& core, SpeechSettings speech) {
  if (!core.db().config_files()) co_return fail(std::string(kManagedStorageUnavailable));
  // Answered while the store takes no writes: a read needs none.
  auto refreshed = co_await core.db().refresh(storage::db::Database::UnstoredStamps::answer);
  if (!refreshed) co_return fail(refreshed.error());
  json::Value states = std::move(*refreshed);
  if (auto* object = states.as_object()) {
    // "_mail_changed" is a mark from the refresh, not a source. It is taken out so that it does
    // not appear in the answer, and raises the credentials signal only when true.
    if (auto found = object->find("_mail_changed"); found != object->end()) {
      const bool changed = found->second.as_bool() == std::optional<bool>(true);
      object->erase(found);
      if (changed) core.credentials_changed(true);
    }
  }
  auto* object = states.as_object();
  if (object == nullptr) co_return states;
  for (std::string_view slot : {"minimax", "minimax_cn", "minimax_global", "minimax_custom"}) {
    auto url = speech.minimax_url_for_slot(slot);
    if (!url) {
      object->insert_or_assign(std::string(slot), missing_state());
      continue;
    }
    // Asked only for its error: a URL that yields no slot fails the whole listing before its state
    // is looked up.
    if (auto key = storage::secrets::minimax_origin_slot(*url); !key) co_return fail(key.error());
    auto state = co_await core.db().minimax_state(*url);
    if (!state) co_return fail(state.error());
    object->insert_or_assign(std::string(slot), std::move(*state));
  }
  for (std::string_view slot : {"minimax", "summary"}) {
    auto found = object->find(slot);
    if (found == object->end() || !found->second.is_object()) continue;
    // Only "missing" is replaced. A credential found in its present place keeps its origin even if
    // an older one is still pending.
    auto* origin = found->second.find("origin");
    if (origin && origin->as_string() && *origin->as_string() == "missing" &&
        storage::legacy_credentials::pending(slot)) {
      *origin = json::Value("legacy_pending");
    }
  }
  co_return states;
}

// The store key under which a passed voice test is kept. For MiniMax it depends on the site of the
// base URL, so each site has its own proof and testing one says nothing of another; other
// providers use the active credential's name.
Result<std::string> voice_proof_key(const Settings& settings) {
  const auto& speech = settings.speech;
  if (speech.provider == "system") return std::string("voice_site_test:system");
  if (speech.provider == "minimax") {
    auto slot = storage::secrets::minimax_origin_slot(speech.base_url);
    if (!slot) return fail(slot.error());
    return "voice_site_test:" + *slot;
  }
  return "voice_site_test:" + std::string(speech.active_credential());
}

boost::asio::awaitable<Result<VoiceTestState>> voice_test_state(Core& core, Settings settings) {
  const SpeechSettings& speech = settings.speech;
  auto key = voice_proof_key(settings);
  if (speech.provider == "system") {
    if (!key) co_return fail(key.error());
    auto stored = co_await core.db().meta_value(*key);
    if (!stored) co_return fail(stored.error());
    // The system voice has no secret, so its signature is made with an empty one.
    co_return VoiceTestState{*stored && **stored == storage::secrets::voice_test_signature(speech, "")};
  }
  auto secret = core.read_speech_secret(settings, speech.active_credential());
  // No readable secret means "not passed" rather than an error. This comes before the check of
  // `key`, so without a secret a bad URL is not reported here.
  if (!secret || !*secret) co_return VoiceTestState{false};
  const std::string sig = storage::secrets::voice_test_signature(speech, **secret);
  if (!key) co_return fail(key.error());
  auto stored = co_await core.db().meta_value(*key);
  if (!stored) co_return fail(stored.error());
  // A proof under the current key decides alone: if it does not match, the older places below are
  // not asked, or an outdated proof there could override a newer test.
  if (*stored) co_return VoiceTestState{**stored == sig};

  const bool minimax = speech.provider == "minimax";
  const std::string legacy_key = "voice_site_test:" + std::string(minimax_credential_slot(speech));
  const std::string legacy0 =
      minimax ? storage::secrets::legacy_minimax_voice_test_signature(speech, **secret, false) : std::string();
  auto legacy = co_await core.db().meta_value(legacy_key);
  if (!legacy) co_return fail(legacy.error());
  // The older key, named after the credential slot, may hold a signature in the current form or,
  // for MiniMax, in an earlier one.
  if (*legacy && (**legacy == sig || (minimax && **legacy == legacy0))) co_return VoiceTestState{true};

  std::string speech_json;
  speech.to_json_text(speech_json);
  const std::string candidate = digest::sha256_hex(speech_json + ":" + **secret);
  const std::string legacy1 =
      minimax ? storage::secrets::legacy_minimax_voice_test_signature(speech, **secret, true) : std::string();
  // These two keys name no site or provider, so their value counts only if it equals a signature
  // worked out from the present settings and secret.
  for (std::string_view meta_key : {"voice_test_signature", "candidate_voice_test"}) {
    auto value = co_await core.db().meta_value(std::string(meta_key));
    if (!value) co_return fail(value.error());
    if (!*value) continue;
    const std::string& v = **value;
    if (v == sig || v == candidate || (minimax && (v == legacy0 || v == legacy1))) co_return VoiceTestState{true};
  }
  co_return VoiceTestState{false};
}

// Keyed with the revision key, unlike the legacy form below, which is a plain SHA-256 over the
// same text and password.
std::string mail_test_signature(std::string_view revision_key, const json::Value& config,
                                std::string_view password) {
  return digest::hmac_sha256_hex(revision_key, mail_config_text(config) + ":" + std::string(password));
}

std::string legacy_mail_test_signature(const json::Value& config, std::string_view password) {
  return digest::sha256_hex(mail_config_text(config) + ":" + std::string(password));
}

// A password that cannot be had becomes an empty string, so the signature functions can be called
// without a separate case.
std::string mail_password(const Core&, const json::Value& config) {
  auto parsed = domain::model::jobs::MailConfig::from_value(config);
  const domain::model::jobs::MailConfig mail = parsed ? std::move(*parsed) : domain::model::jobs::MailConfig{};
  return integrations::mail::password(mail).value_or(std::string());
}

boost::asio::awaitable<Result<void>> upgrade_mail_test_signatures(Core& core) {
  const auto& files = core.db().config_files();
  if (!files) co_return Result<void>{};
  auto all = co_await core.db().sources();
  if (!all) co_return fail(all.error());
  for (const auto& source : *all) {
    if (source.kind != "mail") continue;
    const std::string key = "mail_test:" + source.id;
    auto stored = co_await core.db().meta_value(key);
    if (!stored) co_return fail(stored.error());
    if (!*stored) continue;
    const std::string password = mail_password(core, source.config);
    // Only a signature that still proves the present config and password in the old form is
    // rewritten. One already upgraded, or outdated by a change, does not match and is left alone,
    // so running this again does no harm.
    if (**stored != legacy_mail_test_signature(source.config, password)) continue;
    auto written = co_await core.db().set_meta_value(
        key, mail_test_signature(files->revision_key(), source.config, password));
    if (!written) co_return fail(written.error());
  }
  co_return Result<void>{};
}

boost::asio::awaitable<Result<domain::model::jobs::Source>> save_sms_topics(Core& core, std::string source_id,
                                                                           std::vector<std::string> topics) {
  if (auto open = history::require_unlocked(core); !open) co_return fail(open.error());
  constexpr std::size_t kMaxTopics = 50;
  constexpr std::size_t kMaxTopicBytes = 200;
  // Counted before duplicates are dropped: 51 topics are refused even if two of them are the same.
  if (topics.size() > kMaxTopics) co_return fail(std::string(kInvalidSmsTopics));
  json::Array kept;
  std::vector<std::string> lowered;
  for (const std::string& topic : topics) {
    const std::string_view trimmed = text::trim(topic);
    // One bad topic refuses the whole list. The limit is in bytes and includes surrounding spaces:
    // at three bytes each in UTF-8, 66 Chinese characters make 198 and fit, 67 make 201 and do
    // not.
    if (topic.size() > kMaxTopicBytes || trimmed.empty() || text::has_control(topic)) {
      co_return fail(std::string(kInvalidSmsTopics));
    }
    std::string lower = text::to_lower(trimmed);
    // Duplicates are found without regard to case or outer spaces, and the first spelling is kept:
    // "Bank" and " bank " leave only "Bank".
    if (std::find(lowered.begin(), lowered.end(), lower) != lowered.end()) continue;
    lowered.push_back(std::move(lower));
    kept.emplace_back(std::string(trimmed));
  }
  // Taken once the input has passed, then held from reading the source to saving it, so no other
  // change made under this lock can fall between and be overwritten.
  auto changing = co_await core.source_change_lock().lock();
  auto stored = co_await core.db().source(std::move(source_id));
  if (!stored) co_return fail(stored.error());
  if (!*stored) co_return fail(std::string(kSourceMissing));
  domain::model::jobs::Source source = std::move(**stored);
  if (source.kind != "sms") co_return fail(std::string(kNotSmsSource));
  if (!source.config.is_object()) source.config = json::Value::object();
  source.config["exclude_keywords"] = json::Value(std::move(kept));
  platform::native::set_sms_code_alerts_allowed(false);
  auto saved = co_await core.db().save_source(std::move(source), std::nullopt);
  if (!saved) co_return fail(saved.error());
  core.changed();
  co_return std::move(*saved);
}

// The runtime lock is a blocking lock and never held across a storage call:
// the grant and the playing job are read under it, checked in the store
// without it, and cleared under it again only while they are still the ones
// that were checked.
boost::asio::awaitable<Result<void>> cancel_source_jobs(Core& core, std::string source_id) {
  namespace policy = storage::db::notification_policy;
  std::optional<std::string> grant;
  std::optional<std::string> playing;
  {
    auto state = core.runtime().lock_anyway();
    grant = state->manual_grant;
    playing = state->playback.job_id;
  }
  if (grant) {
    bool clear = false;
    auto job = co_await core.db().job(*grant);
    // A granted job that cannot be read loses its grant, whereas the same failure for the playing
    // job further down is returned as an error.
    if (!job || job->source_id == source_id) {
      clear = true;
    } else {
      auto allowed = co_await policy::job_allowed(core.db(), *job);
      if (!allowed) co_return fail(allowed.error());
      clear = !*allowed;
    }
    if (clear) {
      auto state = core.runtime().lock_anyway();
      if (state->manual_grant == grant) state->manual_grant.reset();
    }
  }
  if (!playing) co_return Result<void>{};
  auto job = co_await core.db().job(*playing);
  if (!job) co_return fail(job.error());
  auto allowed = co_await policy::job_allowed(core.db(), *job);
  if (!allowed) co_return fail(allowed.error());
  bool stop = !*allowed || job->source_id == source_id;
  // A briefing can pass both tests above and still be built on items that no longer hold, so the
  // store is asked about its content as well.
  if (!stop && job->kind == "briefing") {
    auto valid = co_await core.db().validate_briefing(job->id);
    if (!valid) co_return fail(valid.error());
    stop = !*valid;
  }
  if (!stop) co_return Result<void>{};
  {
    auto state = core.runtime().lock_anyway();
    // Another job may have begun while the store was asked; it was not checked and must not be
    // stopped. The audio is stopped under the same lock, so playback cannot change between this
    // test and the stop.
    if (state->playback.job_id != playing) co_return Result<void>{};
    core.audio().stop_now();
    ++state->revision;
    state->playback = {};
    state->manual_grant.reset();
    state->paused = false;
  }
  auto requeued = co_await core.db().update_job(*playing, [](domain::model::jobs::Job& stopped) -> Result<void> {
    const std::string& status = stopped.status;
    // The job may have ended in the meantime. A finished or handled one is left as it is, or it
    // would be spoken again.
    if (status == job_status::completed || status == job_status::cancelled || status == job_status::skipped ||
        status == job_status::expired || stopped.handled) {
      return {};
    }
    // A job with no text yet goes back to the summary step; one that has its text can wait in the
    // queue directly. Being ready from now, it is not held back by an earlier ready time.
    stopped.status = std::string(stopped.text.empty() ? job_status::pending_summary : job_status::queued);
    stopped.wait_reason = std::string(kSourceRulesChanged);
    stopped.ready_at = domain::model::now_ms();
    return {};
  });
  if (!requeued) co_return fail(requeued.error());
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> retire_source(Core& core, std::string source_id) {
  // Must come first: it can put the playing job back in the queue, and the cancel that follows
  // then finds it there. If it fails, nothing is cancelled in the store.
  if (auto stopped = co_await cancel_source_jobs(core, source_id); !stopped) co_return stopped;
  co_return co_await storage::db::configuration::cancel_retired_source_jobs(core.db(), std::move(source_id));
}

}  // namespace tovu::app::core::sources
