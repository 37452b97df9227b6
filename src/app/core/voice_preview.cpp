/*
 * Speaks a short sample with the chosen voice and, once it has played to its end, stores the proof
 * that these speech settings and their secret work. play resolves the credentials, puts its player
 * in the shared slot, synthesizes, loads, starts and then polls. stop or a newer play takes the
 * slot entry away, and the running play finds that out by comparing ids. The calls to speech
 * services, audio output and session state go through PreviewSpeech, which system_speech fills
 * with the real ones.
 */
#include "app/core/voice_preview.h"

#include <chrono>
#include <optional>

#include "TovuNative/session.h"
#include "app/core/core.h"
#include "app/core/lock_order.h"
#include "app/core/sources.h"
#include "app/history.h"
#include "base/runtime/timer.h"
#include "base/sync/guarded.h"
#include "storage/secrets/signatures.h"
#include "integrations/services/speech/credentials.h"
#include "integrations/services/speech/registry.h"
#include "platform/speech/audio_player.h"

namespace tovu::app::core::voice_preview {

namespace {

using domain::model::settings::Settings;

struct Entry {
  uuid::Uuid id;
  std::shared_ptr<PreviewPlayer> player;
};

// The preview slot. There is one core per service process, so the slot is
// the process's; it is only ever held for a few instructions, on its own.
sync::Guarded<std::optional<Entry>>& slot() {
  static sync::Guarded<std::optional<Entry>> preview(lock_order::kVoicePreview);
  return preview;
}

// False both when the slot is empty and when a newer preview has taken it; play treats the two
// alike, as having been stopped.
bool holds(const uuid::Uuid& id) {
  auto entry = slot().lock_anyway();
  return *entry && (*entry)->id == id;
}

// Ends the preview: the slot entry goes when it is still this preview's.
struct Registration {
  uuid::Uuid id;
  // Runs on every way out of play once registered, errors included. The id check keeps a replaced
  // preview from clearing its successor's entry.
  ~Registration() {
    auto entry = slot().lock_anyway();
    if (*entry && (*entry)->id == id) entry->reset();
  }
};

bool caption_only(Core& core) { return core.settings().lock_anyway()->caption_mode == "only"; }
bool runtime_muted(Core& core) { return core.runtime().lock_anyway()->muted; }

}  // namespace

// Works on its own copy of the settings, so the core's stay untouched. "lang_en" gives the
// language "en" and that language's speech settings, "lang_fr" fails, "active" changes nothing,
// and any other target is looked up as a site.
Result<std::pair<Settings, std::string>> apply_target(Settings settings, std::string_view target) {
  std::string language = settings.output_language;
  if (target == "lang_zh" || target == "lang_en") {
    language = std::string(target.substr(5));
    settings.speech = settings.speech.for_language(language);
  } else if (target.starts_with("lang_")) {
    return fail(std::string(kUnsupportedLanguage));
  } else if (target != "active") {
    // for_site replaces the whole speech settings, so the provider selected before is kept here
    // and put back afterwards.
    const std::string provider = settings.speech.provider;
    auto site = settings.speech.for_site(target);
    if (!site) return fail(site.error());
    settings.speech = std::move(*site);
    settings.speech.provider = provider;
  }
  return std::pair{std::move(settings), std::move(language)};
}

std::string_view phrase_for(std::string_view language) {
  return language == "en" ? "Hello, this is TOVU." : "你好，我是 TOVU。";
}

// The player is moved out under the slot lock but stopped after its release, so the lock is not
// held during the audio call. An id that is no longer current stops nothing and still answers
// kStopped.
std::string stop(Core&, const uuid::Uuid& id) {
  std::shared_ptr<PreviewPlayer> player;
  {
    auto entry = slot().lock_anyway();
    if (*entry && (*entry)->id == id) {
      player = std::move((*entry)->player);
      entry->reset();
    }
  }
  if (player) player->stop_now();
  return std::string(kStopped);
}

boost::asio::awaitable<Result<std::string>> play(Core& core, const PreviewSpeech& speech, uuid::Uuid id,
                                                 std::string target) {
  std::optional<PreviewSpeech::Credentials> credentials;
  std::string language;
  Settings settings;
  {
    // Held over both the settings copy and the credential lookup, so the two are read in one hold,
    // and released before the slow synthesis.
    auto held = co_await core.configuration_lock().lock();
    auto applied = apply_target(*core.settings().lock_anyway(), target);
    if (!applied) co_return fail(applied.error());
    settings = std::move(applied->first);
    language = std::move(applied->second);
    if (settings.caption_mode == "only") co_return fail(std::string(kCaptionOnly));
    // Written as a negated comparison so that a NaN volume is refused along with zero and negative
    // ones.
    if (settings.muted || !(settings.speech.volume > 0.0f)) co_return fail(std::string(kMutedOrSilent));
    auto resolved = speech.resolve_credentials(settings);
    if (!resolved) co_return fail(resolved.error());
    credentials = std::move(*resolved);
  }

  auto created = speech.new_player();
  if (!created) co_return fail(created.error());
  std::shared_ptr<PreviewPlayer> player = std::move(*created);
  std::shared_ptr<PreviewPlayer> replaced;
  {
    // The entry is in place before synthesis begins, so stop can already end a preview that has
    // made no sound. A preview still in the slot loses it here and is stopped once the lock is
    // released.
    auto entry = slot().lock_anyway();
    if (*entry) replaced = std::move((*entry)->player);
    *entry = Entry{id, player};
  }
  if (replaced) replaced->stop_now();
  Registration registration{id};

  // Taken from the credentials that the synthesis uses, before any waiting, so settings changed
  // during playback cannot end up in the proof.
  const std::string signature = storage::secrets::voice_test_signature(credentials->speech, credentials->secret);
  std::string phrase(phrase_for(language));
  auto audio = co_await speech.synthesize(*credentials, language, std::move(phrase));
  if (!audio) co_return fail(audio.error());
  auto load = [player, audio = std::move(*audio), device = settings.output_device,
               volume = settings.speech.volume]() mutable {
    return player->prepare(std::move(audio), std::move(device), volume);
  };
  auto loaded = co_await core.runtime_handle().spawn_blocking(std::move(load));
  if (!loaded) co_return fail(loaded.error());

  // Synthesis and loading may have taken a while, so the conditions for making sound are checked
  // now, just before playback. A missing screen_locked function counts as a locked screen.
  if (auto open = history::require_unlocked(core); !open) co_return fail(open.error());
  if (core.shutting_down() || caption_only(core) || runtime_muted(core) || !speech.screen_locked ||
      speech.screen_locked()) {
    co_return fail(std::string(kCannotPlay));
  }
  {
    // A stop or a newer preview during synthesis ends this one here, before any sound.
    auto entry = slot().lock_anyway();
    if (!*entry || (*entry)->id != id) co_return fail(std::string(kPreviewStopped));
  }
  auto resume = [player, duck = settings.duck_other_audio] { return player->resume(duck); };
  if (auto started = co_await core.runtime_handle().spawn_blocking(std::move(resume)); !started) {
    co_return fail(started.error());
  }
  // A stop may arrive while resume is still running on the blocking pool, and its stop_now may
  // then come before playback starts. Checking again and stopping once more keeps such a preview
  // from playing on.
  if (!holds(id)) {
    player->stop_now();
    co_return fail(std::string(kPreviewStopped));
  }
  // Every 100 ms the reasons to stop are checked before the player is asked whether it has
  // finished. A stop seen in a round therefore wins over the end of the audio, and no proof is
  // written for it.
  for (;;) {
    co_await ::tovu::runtime::sleep_for(std::chrono::milliseconds(100));
    if (core.shutting_down() || caption_only(core) || runtime_muted(core) || !holds(id)) {
      player->stop_now();
      co_return fail(std::string(kPreviewStopped));
    }
    // Named, not a temporary inside the co_await (GCC 12 destroys such a
    // temporary twice).
    auto ask = [player] { return player->finished(); };
    auto finished = co_await core.runtime_handle().spawn_blocking(std::move(ask));
    if (!finished) co_return fail(finished.error());
    if (*finished) break;
  }

  // The proof's key is derived from the same speech settings as its signature, the resolved ones,
  // not from those the core holds by now.
  Settings tested = settings;
  tested.speech = credentials->speech;
  auto key = sources::voice_proof_key(tested);
  if (!key) co_return fail(key.error());
  // Reached only after the player reported its end. A failed write makes the preview fail although
  // the sample was heard.
  if (auto written = co_await core.db().set_meta_value(*key, signature); !written) co_return fail(written.error());
  if (auto written = co_await core.db().set_meta_value("sample_completed", "true"); !written) {
    co_return fail(written.error());
  }
  core.changed();
  co_return std::string(kCompleted);
}

namespace {

// A preview player on the system's audio output.
class SystemPlayer final : public PreviewPlayer {
 public:
  explicit SystemPlayer(platform::speech::AudioPlayer player) : player_(std::move(player)) {}
  Result<void> prepare(std::vector<std::uint8_t> audio, std::string output_device, float volume) override {
    return player_.prepare(std::move(audio), std::move(output_device), volume);
  }
  Result<void> resume(bool duck_other_audio) override { return player_.resume(duck_other_audio); }
  void stop_now() override { player_.stop_now(); }
  Result<bool> finished() override {
    auto status = player_.status();
    if (!status) return fail(std::move(status.error()));
    return status->finished;
  }

 private:
  platform::speech::AudioPlayer player_;
};

}  // namespace

// The credential resolver keeps a reference to the core, so the returned PreviewSpeech must not
// outlive it.
PreviewSpeech system_speech(Core& core) {
  PreviewSpeech speech;
  speech.resolve_credentials = [&core](const Settings& settings) -> Result<PreviewSpeech::Credentials> {
    auto resolved = integrations::services::speech::resolve_credentials(settings, core.speech_reader());
    if (!resolved) return fail(std::move(resolved.error().message));
    return PreviewSpeech::Credentials{resolved->settings.speech, std::move(resolved->key), resolved->settings};
  };
  // The parameters are taken by value so that they live in the coroutine's frame; id refers into
  // credentials and stays valid across the wait.
  speech.synthesize = [](PreviewSpeech::Credentials credentials, std::string language,
                         std::string phrase) -> boost::asio::awaitable<Result<std::vector<std::uint8_t>>> {
    const std::string& id = credentials.settings.speech.provider;
    auto provider = integrations::services::speech::process_registry().resolve(id);
    if (!provider) co_return fail("Unsupported TTS provider: " + id);
    auto audio = co_await provider->synthesize_with_secret(credentials.settings, credentials.secret, language, phrase);
    if (!audio) co_return fail(std::move(audio.error().message));
    co_return std::move(*audio);
  };
  speech.new_player = []() -> Result<std::shared_ptr<PreviewPlayer>> {
    auto player = platform::speech::AudioPlayer::create();
    if (!player) return fail(std::move(player.error()));
    return std::shared_ptr<PreviewPlayer>(std::make_shared<SystemPlayer>(std::move(*player)));
  };
  speech.screen_locked = [] { return tovu_user_session_blocked() != 0; };
  return speech;
}

}  // namespace tovu::app::core::voice_preview
