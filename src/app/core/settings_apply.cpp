// Carrying a settings change into the running service: the new document is
// built from the stored one and the patch, checked, saved against the
// revision, put in force, and its consequences follow in a fixed order.
//
// Writers are serialised by configuration_lock (every caller holds it); the
// settings in force are replaced only once the save has committed, so a
// reader sees either the old or the new document, never a half-built one.
// Once the document is saved every later step runs: a failing consequence
// is logged with its category and the next step goes on, so the answer is
// always the saved settings and the change signal always follows a save.
#include <string>

#include "app/core/core.h"
#include "app/core/playback/player.h"
#include "app/core/sources.h"
#include "app/diagnostics.h"
#include "base/log.h"
#include "domain/calendar_ics/address.h"
#include "domain/model/clock.h"
#include "domain/model/settings/merge.h"
#include "integrations/calendar_ics/cache.h"
#include "platform/native/language.h"
#include "base/text/unicode.h"
#include "app/core/legacy_calendar.h"
#include "storage/config/overrides.h"
#include "storage/config/patch.h"
#include "storage/config/validate.h"
#include "storage/config_file.h"
#include "storage/env_file/store.h"
#include "storage/secrets/secrets.h"

namespace tovu::app::core {

using domain::model::settings::Settings;
using domain::model::speech::OpenAiSpeechSettings;
using domain::model::speech::SpeechSettings;

namespace {

inline constexpr std::string_view kPatchNotObject = "设置更改必须是 JSON 对象";
inline constexpr std::string_view kRulesChanged = "播报规则已改变，等待条件满足";

// Follows the keys down from the value and gives nullptr as soon as one is absent or its parent is
// no object, so callers can ask for a deep path without testing each level.
const json::Value* at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* here = &value;
  for (auto key : path) {
    if (!here->is_object()) return nullptr;
    here = here->find(key);
    if (here == nullptr) return nullptr;
  }
  return here;
}

// What the patch names, whether or not the value differs from the stored one. It is read before
// the merge, since the merged document no longer shows which fields came from the patch.
struct PatchFlags {
  bool shortcuts = false;
  bool theme = false;
  std::optional<std::string> language;  // the patch's output_language
  bool voice = false, speed = false, pitch = false;
  std::vector<std::string> profile_keys;
  bool rules = false, tone = false;
  bool clear_timed_mute = false;
};

PatchFlags flags_of(const json::Value& patch) {
  PatchFlags flags;
  flags.shortcuts = patch.find("shortcuts") != nullptr;
  flags.theme = patch.find("theme") != nullptr;
  if (const auto* language = patch.find("output_language"); language && language->is_string()) {
    flags.language = std::string(*language->as_string());
  }
  flags.voice = at(patch, {"speech", "voice_id"}) != nullptr;
  flags.speed = at(patch, {"speech", "speed"}) != nullptr;
  flags.pitch = at(patch, {"speech", "pitch"}) != nullptr;
  if (const auto* profiles = at(patch, {"speech", "profiles"}); profiles && profiles->is_object()) {
    for (const auto& [key, value] : *profiles->as_object()) flags.profile_keys.push_back(key);
  }
  flags.rules = at(patch, {"speech", "pronunciation_dict", "rules"}) != nullptr;
  flags.tone = at(patch, {"speech", "pronunciation_dict", "tone"}) != nullptr;
  const auto* muted = patch.find("muted");
  // A plain {"muted": false} also ends a timed mute. When muted_until comes along, as in the patch
  // of mute_for_minutes, the timed mute is what the caller wants and stays.
  flags.clear_timed_mute = muted && muted->as_bool() == std::optional<bool>(false) &&
                           patch.find("muted_until") == nullptr;
  return flags;
}

// The lambda holds its own copy of the env handle, so it stays usable after this function returns.
// Without config files the lookup is empty, and callers test for that to choose the process-wide
// variant.
storage::config::Lookup lookup_for(const storage::db::Database& db) {
  if (const auto& files = db.config_files()) {
    auto env = files->env();
    return [env](std::string_view variable) { return env->get(variable); };
  }
  return {};
}

// Works on its own copy: the caller's document stays free of overrides and can still be saved as
// it is.
Settings with_environment(Settings settings, const storage::config::Lookup& lookup) {
  if (lookup) {
    storage::config::apply_overrides(settings, lookup);
  } else {
    storage::config::apply_environment(settings);
  }
  return settings;
}

// The voice settings follow the patch and the output language.
void settle_voice(Settings& next, const PatchFlags& flags, bool language_changed) {
  auto& speech = next.speech;
  const std::string& language = next.output_language;
  speech.ensure_profiles(language);
  const bool named = flags.voice || flags.speed || flags.pitch;
  // A new language brings its own profile, unless the patch also names a voice, speed or pitch;
  // those would be overwritten by the profile.
  if (language_changed && !named) {
    speech.apply_language_profile(language);
  } else if (std::find(flags.profile_keys.begin(), flags.profile_keys.end(), language) !=
             flags.profile_keys.end()) {
    // The patch edited the profile of the language in use, so the active fields must follow it. A
    // field the patch also names directly wins: with a profile and a speed in one patch, voice and
    // pitch come from the profile and speed from the patch.
    const auto profile = speech.profile_for(language);
    if (!flags.voice) speech.voice_id = profile.voice_id;
    if (!flags.speed) speech.speed = profile.speed;
    if (!flags.pitch) speech.pitch = profile.pitch;
    speech.sync_from_active(language);
  } else if (named) {
    speech.sync_from_active(language);
  }
}

// Credential origins never come from a patch; a moved URL keeps the old
// origin while a key is stored for it, so the key is not used elsewhere.
void keep_origins(const Settings& old, Settings& next) {
  // All three origins are put back first, which discards whatever the merge brought in; only then
  // may pin fill one that is empty.
  next.speech.openai.credential_origin = old.speech.openai.credential_origin;
  next.summary.credential_origin = old.summary.credential_origin;
  next.summary.fallback_credential_origin = old.summary.fallback_credential_origin;
  auto pin = [](std::string_view old_url, std::string_view new_url, std::string_view slot,
                std::optional<std::string>& field) {
    const auto before = OpenAiSpeechSettings::origin_of_url(old_url);
    if (before == OpenAiSpeechSettings::origin_of_url(new_url)) return;
    // An origin already recorded stays. Moving from A to B with a stored key records A; a further
    // move from B to C finds the field filled and still leaves A.
    if (field && !field->empty()) return;
    auto secret = storage::secrets::get_secret(slot);
    if (secret && *secret) field = before;
  };
  pin(old.speech.openai.base_url, next.speech.openai.base_url, "tts_openai", next.speech.openai.credential_origin);
  pin(old.summary.base_url, next.summary.base_url, "summary", next.summary.credential_origin);
  pin(old.summary.effective_fallback_base_url(), next.summary.effective_fallback_base_url(), "summary_fallback",
      next.summary.fallback_credential_origin);
}

bool calendar_differs(const Settings& a, const Settings& b) {
  return a.calendar_enabled != b.calendar_enabled || a.calendar_ics_url != b.calendar_ics_url ||
         a.calendar_meeting_guard != b.calendar_meeting_guard ||
         a.calendar_pre_meeting_minutes != b.calendar_pre_meeting_minutes ||
         a.morning_briefing_enabled != b.morning_briefing_enabled;
}

bool presence_differs(const Settings& a, const Settings& b) {
  return a.presence_enabled != b.presence_enabled || a.camera_assist_enabled != b.camera_assist_enabled ||
         a.idle_seconds != b.idle_seconds || a.camera_device_id != b.camera_device_id;
}

// Compares the serialised form, so every speech field that is written to JSON counts without being
// listed here.
bool speech_differs(const Settings& a, const Settings& b) {
  return a.speech.to_json_value() != b.speech.to_json_value();
}

// Whether the voice changed other than to the new output language's own:
// a change of language alone leaves what is being spoken to its end in
// its language, and applies to what is spoken next.
bool voice_differs(const Settings& old, const Settings& applied) {
  if (old.output_language == applied.output_language) return speech_differs(old, applied);
  // Works out what the old settings would become through the language switch alone and compares
  // that with the result. If only the language changed, both sides carry the new language's
  // profile and playback goes on; if the patch also set another speed, they differ and it is
  // interrupted.
  SpeechSettings before = old.speech;
  before.sync_from_active(old.output_language);
  before.apply_language_profile(applied.output_language);
  return before.to_json_value() != applied.speech.to_json_value();
}

// Only turning a restriction on counts. Turning one off cannot make the current playback
// forbidden, so it goes on.
bool switched_on(bool before, bool after) { return !before && after; }

bool rules_changed(const Settings& old, const Settings& applied, bool mute_changed) {
  const std::int64_t now = domain::model::now_ms();
  // A timed mute starts only when none was running: extending one from 10 to 20 minutes is no
  // start, while replacing one that has expired is.
  const bool timed_mute_starts = (!old.muted_until || *old.muted_until <= now) &&
                                 applied.muted_until && *applied.muted_until > now;
  // Mute counts only in the direction of silence, so unmuting alone does not interrupt. The test
  // of old.muted is needed beside mute_changed because update_settings may have muted the runtime
  // before the save, and then mute_changed is false.
  return voice_differs(old, applied) || old.caption_mode != applied.caption_mode ||
         (!applied.muted && timed_mute_starts) ||
         (applied.muted && (mute_changed || timed_mute_starts || !old.muted)) ||
         presence_differs(old, applied) || old.quiet_schedule_enabled != applied.quiet_schedule_enabled ||
         old.quiet_start != applied.quiet_start || old.quiet_end != applied.quiet_end ||
         old.output_device != applied.output_device ||
         switched_on(old.pause_during_meetings, applied.pause_during_meetings) ||
         switched_on(old.pause_during_camera, applied.pause_during_camera) ||
         switched_on(old.respect_system_focus, applied.respect_system_focus) ||
         switched_on(old.require_headphones, applied.require_headphones);
}

// A consequence of a save that failed: logged, and the apply goes on.
void log_after_save(std::string_view step, const Error& error) {
  // Only the step and the category of the error reach the log; the message itself is left out.
  log::warn("SETTINGS_APPLY_STEP_FAILED step=" + std::string(step) +
            " category=" + std::string(diagnostics::category(error.message)) + "; detail=redacted");
}

template <class F>
Result<void> run_hook(const F& hook, auto&&... args) {
  if (!hook) return {};
  return hook(std::forward<decltype(args)>(args)...);
}

// The same for a hook that blocks (the session host's shortcut and
// login-item calls): it runs on the pool for blocking work, awaited.
template <class F, class... Args>
boost::asio::awaitable<Result<void>> run_blocking_hook(::tovu::runtime::Runtime& runtime, const F& hook,
                                                       Args... args) {
  if (!hook) co_return Result<void>{};
  // The arguments are copied into the call and the hook is taken by reference. The hook must
  // therefore outlive the await, which holds for the members of settings_hooks_ passed here.
  auto call = [&hook, args...] { return hook(args...); };
  co_return co_await runtime.spawn_blocking(std::move(call));
}

}  // namespace

// Keeps two documents apart: `next` is what gets saved, `applied` is the same with the
// environment's overrides and is what goes in force. Everything that can refuse the change comes
// before the save, and the host effects made by then are undone if a later step fails. The caller
// holds configuration_lock_ for the whole call.
boost::asio::awaitable<Result<Settings>> Core::apply_settings(json::Value patch,
                                                              std::optional<std::uint64_t> expected_revision) {
  // Asked again although update_settings has asked already: the service may have begun to stop
  // while that call waited for the configuration lock.
  if (shutting_down()) co_return fail("Service is stopping");
  if (!patch.is_object()) co_return fail(std::string(kPatchNotObject));
  const auto lookup = lookup_for(db_);
  auto filtered = lookup ? storage::config::filter_settings_patch(std::move(patch), lookup)
                         : storage::config::filter_settings_patch(std::move(patch));
  if (!filtered) co_return fail(filtered.error());
  const PatchFlags flags = flags_of(*filtered);

  // Copied in a single expression, so the settings lock is released before the first co_await.
  const Settings old = *settings_.lock_anyway();
  // With config files the patch goes onto the stored document, not the one in force, because the
  // latter contains environment overrides that would otherwise be written to the file. `old`
  // remains the measure of what changes for the running service.
  Settings base = old;
  if (db_.config_files()) {
    auto stored = co_await db_.load_settings();
    if (!stored) co_return fail(stored.error());
    base = std::move(*stored);
  }
  base.speech.sync_from_active(base.output_language);
  const bool language_changed = flags.language && *flags.language != base.output_language;

  json::Value working = std::move(*filtered);
  working.as_object()->erase("calendar_ics_url");
  json::Value merged = base.to_json_value();
  // The live mute state replaces the stored one before the merge, so a patch that says nothing
  // about mute keeps what is in effect now, while a patch that names it still wins.
  merged.as_object()->insert_or_assign("muted", runtime_.lock_anyway()->muted);
  domain::model::settings::deep_merge(merged, std::move(working));
  // Set after the merge, so that neither the stored document nor the patch can turn these two on.
  merged.as_object()->insert_or_assign("paused", false);
  merged.as_object()->insert_or_assign("quiet", false);
  // Reading the merged JSON back is where a value of the wrong type is refused, before anything
  // outside this function has changed.
  auto read = Settings::from_json_value(merged);
  if (!read) co_return fail(std::string(kSettingsInvalid) + read.error().message);
  Settings next = std::move(*read);

  // The calendar subscription URL is never set through a patch; one that
  // older versions kept here moves to .env (saved with the document below).
  next.calendar_ics_url = old.calendar_ics_url;
  if (db_.config_files() && !text::trim(old.calendar_ics_url).empty()) {
    co_await migrate_legacy_calendar(db_, next, false);
  }
  keep_origins(old, next);
  if (flags.clear_timed_mute) next.muted_until.reset();
  // The merge keeps what a patch leaves out, but these two lists are replaced together: a patch
  // with only rules empties tone, and one with only tone empties rules. A patch with both, or
  // neither, is left as merged.
  if (flags.rules && !flags.tone) next.speech.pronunciation_dict.tone.clear();
  if (flags.tone && !flags.rules) next.speech.pronunciation_dict.rules.clear();
  settle_voice(next, flags, language_changed);
  // The address was set to the old one above, so a difference here can come only from the
  // migration.
  if (next.calendar_ics_url != old.calendar_ics_url) {
    auto normalized = domain::calendar_ics::normalize_ics_url(next.calendar_ics_url);
    if (!normalized) co_return fail(normalized.error());
    next.calendar_ics_url = std::move(*normalized);
    integrations::calendar_ics::clear_cache();
  }
  const bool calendar_changed = calendar_differs(old, next);

  // Validation, the endpoint check and the host calls below look at the values that will really be
  // in force, overrides included.
  Settings applied = with_environment(next, lookup);
  if (auto valid = storage::config::validate(applied); !valid) {
    // The caller's values are at fault when the settings fail alike
    // without the environment's overrides.
    auto own = storage::config::validate(next);
    if (!own && own.error().message == valid.error().message) {
      co_return fail(std::string(kSettingsInvalid) + valid.error().message);
    }
    co_return fail(valid.error());
  }

  // A recorded MiniMax endpoint may only be the one in force, and moving
  // between MiniMax sites needs a passed voice test of the new site.
  const auto& old_endpoint = old.speech.original_endpoint;
  const auto& new_endpoint = applied.speech.original_endpoint;
  // Three cases: the record is unchanged, and a test is needed if there is one and the URL moved;
  // a record appears that names the old URL, and a test is needed if the URL moved; anything else,
  // such as a record removed or rewritten, is refused.
  bool site_check = false;
  if (old_endpoint == new_endpoint) {
    site_check = old_endpoint && applied.speech.base_url != old.speech.base_url;
  } else if (!old_endpoint && new_endpoint && *new_endpoint == old.speech.base_url) {
    site_check = applied.speech.base_url != old.speech.base_url;
  } else {
    co_return fail("Original MiniMax endpoint differs from the active configuration");
  }
  // The custom slot is exempt. For the others the proof is looked up for `applied`, so the test
  // must have been made with the new URL, not the current one.
  if (site_check && minimax_credential_slot(applied.speech) != "minimax_custom") {
    auto state = co_await sources::voice_test_state(*this, applied);
    if (!state) co_return fail(state.error());
    if (!state->passed) co_return fail("MiniMax settings changed. Test the selected site again.");
  }

  if (flags.shortcuts) {
    // The first effect outside the core. It comes before the save so that a refusal by the host
    // can still refuse the whole change.
    auto replaced =
        co_await run_blocking_hook(*runtime_handle_, settings_hooks_.replace_shortcuts, old.shortcuts, applied.shortcuts);
    if (!replaced) co_return fail(replaced.error());
  }
  const bool put_back = flags.shortcuts;

  bool mute_changed = false;
  {
    auto state = runtime_.lock_anyway();
    // Compared with the runtime rather than with the old document, since the runtime can be muted
    // while the stored settings are not.
    mute_changed = state->muted != applied.muted;
  }
  // Muting takes hold before the save, while unmuting waits until the save has succeeded, so sound
  // never returns on account of settings that were not stored. Grants go too, and the new revision
  // marks the state as changed.
  if (mute_changed && applied.muted) {
    audio_->set_muted(true);
    auto state = runtime_.lock_anyway();
    state->muted = true;
    state->grant_pending = false;
    ++state->revision;
    state->granted_jobs.clear();
  }
  const bool autostart_changed = applied.autostart != old.autostart;
  if (autostart_changed) {
    auto set = co_await run_blocking_hook(*runtime_handle_, settings_hooks_.set_autostart, applied.autostart);
    if (!set) {
      // The same hook with its arguments swapped puts the former shortcuts back. Its result is
      // dropped because the caller needs to hear of the autostart failure that caused this.
      if (put_back) {
        (void)co_await run_blocking_hook(*runtime_handle_, settings_hooks_.replace_shortcuts, applied.shortcuts,
                                         old.shortcuts);
      }
      co_return fail(set.error());
    }
  }

  // Saves `next`, without the overrides. An empty expected_revision means the caller named none;
  // the last argument is true only when this change switches notifications on.
  auto saved = co_await db_.save_settings(next, expected_revision, flags.theme,
                                          !old.notifications_enabled && applied.notifications_enabled);
  if (!saved) {
    if (put_back) {
      (void)co_await run_blocking_hook(*runtime_handle_, settings_hooks_.replace_shortcuts, applied.shortcuts,
                                       old.shortcuts);
    }
    if (autostart_changed) (void)co_await run_blocking_hook(*runtime_handle_, settings_hooks_.set_autostart, old.autostart);
    co_return fail(saved.error());
  }

  // Saved: from here on every step runs.
  *settings_.lock_anyway() = applied;
  // Translations are redone when their language or the summary URL, model or context size changes.
  // The interface language follows only the first of these.
  if (old.output_language != applied.output_language || old.summary.base_url != applied.summary.base_url ||
      old.summary.model != applied.summary.model ||
      old.summary.context_tokens != applied.summary.context_tokens) {
    Result<void> requeued;
    if (settings_hooks_.requeue_translations) {
      requeued = settings_hooks_.requeue_translations();
    } else {
      requeued = co_await db_.reset_translations();
    }
    if (!requeued) log_after_save("requeue_translations", requeued.error());
    if (old.output_language != applied.output_language) {
      if (settings_hooks_.set_ui_language) {
        settings_hooks_.set_ui_language(applied.output_language);
      } else {
        platform::native::set_ui_language(applied.output_language);
      }
    }
  }
  if (calendar_changed) calendar_wake_.notify();

  {
    auto state = runtime_.lock_anyway();
    auto request = mute_request_.lock_anyway();
    // Another mute request may have been recorded while this save was under way, since
    // update_settings can record one before it waits for the configuration lock. If this save
    // unmutes but the latest request is to mute, the values differ and the runtime stays muted.
    // Both locks are held so that the comparison and the change are one step.
    if (*request == applied.muted) {
      state->muted = applied.muted;
      audio_->set_muted(applied.muted);
    }
  }
  if (flags.shortcuts) {
    // Reached only after the host accepted the new shortcuts, so an error kept from an earlier
    // attempt no longer applies.
    auto state = runtime_.lock_anyway();
    state->shortcut_error.reset();
    state->host_errors.erase("shortcuts");
  }
  // A billing block was noted under the former speech settings; any change to them lifts it.
  if (speech_differs(old, applied)) runtime_.lock_anyway()->tts_billing_blocked.reset();

  if (rules_changed(old, applied, mute_changed)) {
    // The sound stops first, because putting the job back in the queue may wait for storage.
    audio_->stop_now();
    Result<void> interrupted;
    if (settings_hooks_.interrupt_playback) {
      interrupted = settings_hooks_.interrupt_playback(kRulesChanged);
    } else {
      interrupted = co_await playback::interrupt_playback(*this, std::string(kRulesChanged));
    }
    if (!interrupted) log_after_save("interrupt_playback", interrupted.error());
    if (auto backlog = co_await db_.set_backlog_pending(); !backlog) {
      log_after_save("set_backlog_pending", backlog.error());
    }
  }
  if (presence_differs(old, applied)) {
    // "unknown" is neither "locked" nor "away", so invalidate drops identity and grants without
    // starting an away time. Forgetting the last camera check keeps a result obtained under the
    // old settings from counting.
    auto state = runtime_.lock_anyway();
    runtime::invalidate(*state, "unknown", "在场检测设置已更改");
    state->last_camera_check.reset();
  }
  if (old.camera_device_id != applied.camera_device_id) {
    if (auto reset = run_hook(settings_hooks_.reset_default_binding); !reset) {
      log_after_save("reset_default_binding", reset.error());
    }
  }
  // Signalled last, so that whoever reads the state in answer finds every consequence already
  // carried out or logged.
  changed();
  // The answer is the settings in force, which can differ from the saved document where the
  // environment overrides a field.
  co_return applied;
}

}  // namespace tovu::app::core
