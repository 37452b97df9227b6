/*
 * Takes one ready job through the start of its next speech part: plan and claim in storage, take
 * the player, get the audio, look at everything once more, mark the job playing and prefetch the
 * part after it. Each wait lets other actions change the runtime, so the code compares the
 * revision and job id again after waiting and leaves the player alone when they differ. The audio
 * comes from the cache, a prefetch in flight, a streamed system voice or a provider. Failures
 * interrupt the job, show a caption in its place or, for storage errors, reach the caller.
 */
#include "app/scheduler/delivery/speak.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/core.h"
#include "app/host/screen_lock.h"
#include "app/core/gates.h"
#include "app/core/player_calls.h"
#include "app/scheduler/delivery/job_edits.h"
#include "app/scheduler/delivery/prefetch.h"
#include "app/scheduler/delivery/rules.h"
#include "app/core/playback/player.h"
#include "app/scheduler/delivery/storage_steps.h"
#include "app/scheduler/job_writes.h"
#include "base/json/write.h"
#include "base/runtime/oneshot.h"
#include "domain/content/chunks.h"
#include "domain/model/clock.h"
#include "integrations/services/speech/registry.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/connection.h"
#include "storage/db/jobs_store.h"
#include "storage/db/notification_policy.h"
#include "storage/db/notification_startup.h"
#include "storage/db/sources.h"
#include "storage/db/speech_audio.h"
#include "storage/db/tokens.h"

namespace tovu::app::scheduler::delivery {
namespace {

namespace db = storage::db;
namespace speech = integrations::services::speech;
using domain::model::jobs::Job;
using domain::model::jobs::SpeechPart;
using domain::model::settings::Settings;
using Audio = std::vector<std::uint8_t>;

// Clamped so that a clock set before the epoch gives 0, not a negative time.
std::int64_t wall_now() { return std::max<std::int64_t>(domain::model::now_ms(), 0); }

std::string json_text(std::string_view text) { return json::write_compact(json::Value(text)); }

// The runtime still plays this job under this revision.
bool still_ours(core::Core& core, const std::string& job_id, std::uint64_t revision) {
  // The lock is dropped on return, so the answer holds only for that moment; ask again after the
  // next wait.
  auto state = core.runtime().lock_anyway();
  return state->revision == revision && state->playback.job_id == job_id;
}

// The caller holds the runtime lock. Both fields go together, so no part stays recorded for a
// player without a job.
void reset_playback(core::runtime::Runtime& state) {
  state.playback = domain::model::presence::Playback{};
  state.current_part.reset();
}

// Awaits a step that takes the job off this pass's hands and reports it as `worked`; only the
// step's own error passes through.
boost::asio::awaitable<Result<PartOutcome>> handed_on(boost::asio::awaitable<Result<void>> step) {
  auto done = co_await std::move(step);
  if (!done) co_return std::unexpected(std::move(done.error()));
  co_return PartOutcome::worked;
}

// A caption in place of the speech; a caption that is refused fails the job.
boost::asio::awaitable<Result<PartOutcome>> caption_instead(core::Core& core, const ShowCaption& show_caption,
                                                            Job job, std::string notice, std::string failure) {
  // Copied first, because the job is moved into the caption call and the id is still needed if the
  // caption is refused.
  std::string id = job.id;
  auto shown = co_await show_caption(core, std::move(job), std::move(notice));
  if (!shown) co_return std::unexpected(std::move(shown.error()));
  if (!*shown) co_await fail_job(core, std::move(id), std::move(failure));
  co_return PartOutcome::worked;
}

// A snapshot that is no object, a missing key or a non-boolean value answers false whichever value
// is wanted, so an unknown state matches neither true nor false.
bool boolean_is(const json::Value& snapshot, std::string_view key, bool wanted) {
  const json::Value* value = snapshot.is_object() ? snapshot.find(key) : nullptr;
  return value != nullptr && value->as_bool() == std::optional<bool>(wanted);
}

}  // namespace

// Hashes the voice settings, the whole text, the output language and the account fingerprint as
// one JSON array. Changing one of them gives a new key, and with it new part keys, so audio made
// for another voice or text is not found under them. The field order and number format are part of
// the key: altering them orphans the audio already cached.
std::string speech_key(const Settings& settings, std::string_view text, std::string_view fingerprint) {
  const auto& voice = settings.speech;
  std::string array = "[{\"provider\":" + json_text(voice.provider) + ",\"original_endpoint\":" +
                      (voice.original_endpoint ? json_text(*voice.original_endpoint) : std::string("null")) +
                      ",\"base_url\":" + json_text(voice.base_url) + ",\"model\":" + json_text(voice.model) +
                      ",\"voice_id\":" + json_text(voice.voice_id) + ",\"speed\":" + json::format_f32(voice.speed) +
                      ",\"volume\":" + json::format_f32(voice.volume) + "}," + json_text(text) + "," +
                      json_text(settings.output_language) + "," + json_text(fingerprint) + "]";
  return db::token_hash(array);
}

namespace {

// The player still names the job, under the pass's revision, with no part
// started: the start was given up after the claim.
bool left_synthesizing(core::Core& core, const std::string& job_id, std::uint64_t revision) {
  // A part already marked "playing" answers false, so a late error does not cut off speech that
  // has begun.
  auto state = core.runtime().lock_anyway();
  return state->revision == revision && state->playback.job_id == job_id && state->playback.status == "synthesizing";
}

// Runs the whole start. `next_candidate` leaves the pass free to try another job, and is returned
// only before the player is taken; from then on the results are `worked` or an error. `settings`
// must already be in the job's language when the job is between parts, as the audio is made and
// compared under them.
boost::asio::awaitable<Result<PartOutcome>> claim_and_start(std::shared_ptr<core::Core> shared,
                                                            const Settings& settings,
                                                            const domain::model::jobs::Source& source,
                                                            std::string fingerprint, Job job, std::uint64_t revision,
                                                            const json::Value& snapshot,
                                                            const ShowCaption& show_caption,
                                                            const BeforeStart& before_start,
                                                            const SystemVoiceRef& system_voice) {
  core::Core& core = *shared;
  (void)source;  // the pass checked it; the last checks read it again
  // The next part of a speech begun in another language than the settings'
  // now is made and checked in that language (rules.h), as the pass did.
  const bool goes_on = between_parts(job);
  // Applied to every settings value read again below. Without it, a speech begun in English would
  // fail the language comparison once the user switched to another language, and stop halfway.
  const auto in_its_language = [&](Settings& current) {
    if (!goes_on) return;
    if (auto own = settings_in_its_language(current, job)) current = std::move(*own);
  };
  // Made from the full text, not from one part, so all parts of a speech share it and each part
  // key is derived from it.
  const std::string key = speech_key(settings, job.text, fingerprint);
  const std::size_t budget = settings.output_language == "en" ? 1200 : 400;
  auto texts = domain::content::speech_parts(job.text, budget);
  if (!texts) {
    // Text that cannot be split would fail again on each pass, so the job is failed and the pass
    // moves on.
    co_await fail_job(core, job.id, texts.error().message);
    co_return PartOutcome::next_candidate;
  }
  std::vector<SpeechPart> parts;
  for (const std::string& text : *texts) parts.push_back({text, db::speech_audio::part_key(key, text), false});

  std::optional<std::int64_t> welcome_token;
  // A replay gets no greeting, and leaves the token for the next job that is not one.
  if (!job.replay_of) welcome_token = core.runtime().lock_anyway()->welcome_token;
  std::optional<std::string> welcome_text;
  // Without a token the plan below receives 0 and no greeting text.
  if (welcome_token) welcome_text = welcome_greeting(settings);
  // The plan, and then the playback run and the claim of its next part
  // (or, with nothing left to say, the briefing's settlement), share one
  // storage call and one commit. A power cut may take them back (the job
  // is then planned and claimed again), so the commit does not wait for
  // the disk: the next commit that does takes it along.
  auto plan = [id = job.id, key, parts = std::move(parts), token = welcome_token.value_or(0),
               text = std::move(welcome_text)](db::Connection& connection) mutable {
    return db::transaction(connection, db::CommitWait::none, [&]() -> Result<Started> {
      return start_in(connection, id, key, std::move(parts), token, std::move(text), wall_now());
    });
  };
  auto planned = co_await core.db().call(std::move(plan));
  if (!planned) co_return std::unexpected(std::move(planned.error()));
  const auto* progress = &planned->progress;
  // Nothing is left to say, and the storage call has settled that already; the player has not been
  // touched, so there is nothing to reset.
  if (progress->next >= progress->parts.size()) {
    core.changed();
    co_return PartOutcome::next_candidate;
  }
  const std::uint64_t index = progress->next;
  const SpeechPart part = progress->parts[index];
  // The claim did not succeed, so this pass must not take the player for the job.
  if (!planned->claimed) co_return PartOutcome::next_candidate;
  bool taken_over = false;
  {
    auto state = core.runtime().lock_anyway();
    // Checked and taken under one lock, so no other action can slip in between. A new revision or
    // any job already in the player counts as taken over.
    taken_over = state->revision != revision || state->playback.job_id.has_value();
    if (!taken_over) {
      state->playback = domain::model::presence::Playback{};
      state->playback.job_id = job.id;
      state->playback.status = "synthesizing";
      // Key and index together name the part the player is on.
      state->current_part = std::pair(key, index);
    }
  }
  // Another action took the player between the gates and the claim: the
  // claimed job goes back to the queue instead of staying "synthesizing".
  if (taken_over) co_return co_await handed_on(settle_stopped(core, job.id, Stopped::policy));
  core.changed();

  // The slot is looked up before the cache is read. The prefetch task stores its audio before it
  // frees the key, so a task ending between the two steps is still seen; in the opposite order
  // both lookups could miss it and the part would be synthesised twice.
  auto receiver = prefetch::take_inflight_receiver(core, job.id, part.key);
  auto cached = co_await core.db().cached_audio(job.id, part.key);
  if (!cached) co_return std::unexpected(std::move(cached.error()));
  std::optional<Audio> audio = std::move(*cached);
  if (!audio && receiver) {
    audio = co_await prefetch::await_inflight(std::move(receiver));
    if (audio) {
      (void)co_await core.db().store_audio(job.id, part.key, *audio);
    } else {
      // The prefetch gave no audio. The cache is read once more in case the part was stored
      // meanwhile, before paying for a synthesis.
      auto again = co_await core.db().cached_audio(job.id, part.key);
      if (!again) co_return std::unexpected(std::move(again.error()));
      audio = std::move(*again);
    }
  }
  // True for audio from the cache or from a prefetch. It decides below whether unreadable audio is
  // worth making again.
  bool reused = audio.has_value();
  // The system voice's part plays while it is made: its whole audio is
  // awaited, cached and counted only after the start. A start given up on
  // the way drops the synthesis' result, so nothing of it is stored.
  std::optional<runtime::OneShotReceiver<speech::provider::SpeechResult>> streaming;

  // Runs at most twice: the one `continue` needs reused audio, and the second round makes new
  // audio and clears `reused`.
  for (;;) {
    if (!audio) {
      if (!still_ours(core, job.id, revision)) co_return PartOutcome::worked;
      auto credentials = co_await core.speech_credentials();
      if (!credentials) {
        co_return co_await handed_on(interrupt_active_job(core, credentials.error().message, job.id, revision));
      }
      // The credentials carry the settings as they are now, so they are brought to the job's
      // language before being compared with the ones the pass prepared.
      in_its_language(credentials->settings);
      // Voice, language, account or caption mode changed since the pass prepared the job, so audio
      // made now would be out of date.
      if (!speech_cache_scope_matches(settings, fingerprint, *credentials)) {
        co_return co_await handed_on(core::playback::interrupt_playback(core, std::string(kSpeechScopeChanged)));
      }
      std::optional<speech::provider::SpeechResult> made;
      std::shared_ptr<const speech::system::SystemVoice> voice;
      // Streaming needs both the system voice and an audio output that can stream; otherwise
      // `voice` stays null and the provider makes the whole part first.
      if (credentials->settings.speech.provider == "system" && core.audio().streams()) {
        voice = system_voice ? system_voice : speech::system_voice();
      }
      if (voice) {
        auto streamed = voice->stream(settings.output_language, part.text);
        // Waits for the feed only. The complete audio arrives later through `done`, which is what
        // lets the part start early.
        auto feed = co_await streamed.feed.receive();
        if (feed && *feed) {
          // The player may have moved on during the wait for the feed; preparing now would disturb
          // the newer job.
          if (!still_ours(core, job.id, revision)) co_return PartOutcome::worked;
          auto prepared = co_await core::player::prepare_stream(core, std::move(*feed), settings.output_device,
                                                                settings.speech.volume);
          if (!prepared) {
            co_return co_await handed_on(interrupt_active_job(core, prepared.error().message, job.id, revision));
          }
          streaming.emplace(std::move(streamed.done));
          // Leaves the loop with `audio` still empty; from here `streaming` marks that the part's
          // audio is yet to come.
          break;
        }
        // No feed came, so the final result tells why, or brings the whole audio, which is then
        // handled like a provider's.
        auto ended = co_await streamed.done.receive();
        if (ended) {
          made.emplace(std::move(*ended));
        } else {
          // The synthesis ended without sending any result; it is turned into an ordinary error so
          // the handling below has one path.
          made.emplace(
              std::unexpected(speech::provider::SpeechError::transient(std::string(speech::system::kSynthesisLost))));
        }
      } else {
        auto synthesized = co_await speech::provider_for(*credentials, settings.output_language, part.text);
        made.emplace(std::move(synthesized));
      }
      if (*made) {
        // Stored before it is played. A part that cannot be stored interrupts the job instead of
        // playing uncached.
        if (auto stored = co_await core.db().store_audio(job.id, part.key, **made); !stored) {
          co_return co_await handed_on(interrupt_active_job(core, stored.error().message, job.id, revision));
        }
        audio = std::move(**made);
        reused = false;
      } else {
        const std::string failure = made->error().message;
        if (credentials->settings.speech.provider == "system") {
          // The system voice has no quota path: its failure either becomes a caption, when the
          // caption mode and the gates permit one, or interrupts the job.
          bool fallback = false;
          {
            auto state = core.runtime().lock_anyway();
            if (state->revision != revision || state->playback.job_id != job.id) co_return PartOutcome::worked;
            if ((settings.caption_mode == "when_muted_or_unavailable" || settings.caption_mode == "always") &&
                !core::gates::caption_block_reason(settings, *state, job)) {
              // Released under the same lock as the check, so the caption finds the player free
              // and no other action sees a half-made switch.
              reset_playback(*state);
              fallback = true;
            }
          }
          if (fallback) {
            co_return co_await caption_instead(core, show_caption, job, std::string(kSystemVoiceCaption), failure);
          }
          co_return co_await handed_on(interrupt_active_job(core, failure, job.id, revision));
        }
        // Errors other than a spent quota say nothing about the account, so they interrupt this
        // job without blocking later speech.
        if (made->error().kind != speech::provider::SpeechErrorKind::Quota) {
          co_return co_await handed_on(interrupt_active_job(core, failure, job.id, revision));
        }
        // Read again because the user may have changed accounts during the synthesis. The block is
        // recorded only if the account that ran out is still the current one; otherwise the new
        // account would be blocked for the old one's failure.
        const std::string account = co_await core.speech_account_fingerprint();
        bool caption = false;
        {
          auto state = core.runtime().lock_anyway();
          if (state->revision != revision || state->playback.job_id != job.id) co_return PartOutcome::worked;
          if (account == credentials->fingerprint) {
            state->tts_billing_blocked = std::pair(account, failure);
            // Asked after the block is recorded, so the answer already takes it into account.
            if (core::gates::subtitle_fallback_notice(settings, *state, true)) {
              reset_playback(*state);
              caption = true;
            }
          }
        }
        // Handled outside the braces above, since the interruption waits and the runtime lock must
        // not be held across it.
        if (account != credentials->fingerprint) {
          co_return co_await handed_on(core::playback::interrupt_playback(core, std::string(kSpeechAccountChanged)));
        }
        if (caption) co_return co_await caption_instead(core, show_caption, job, failure, failure);
        co_return co_await handed_on(interrupt_active_job(core, failure, job.id, revision));
      }
    }
    // Covers both ways here: audio just synthesised and audio that came from the cache or a
    // prefetch.
    if (!still_ours(core, job.id, revision)) co_return PartOutcome::worked;
    auto prepared = co_await core::player::prepare(core, *audio, settings.output_device, settings.speech.volume);
    if (prepared) break;
    // Stored audio the player cannot read is dropped and made anew once. The same error on fresh
    // audio interrupts the job. The match is on the message text, so the player's wording matters
    // here.
    if (reused && prepared.error().message.find("invalid MP3") != std::string::npos) {
      if (auto dropped = co_await core.db().drop_audio_part(job.id, part.key); !dropped) {
        co_return std::unexpected(std::move(dropped.error()));
      }
      audio.reset();
      continue;
    }
    co_return co_await handed_on(interrupt_active_job(core, prepared.error().message, job.id, revision));
  }

  // A briefing can go out of date while its audio is made, so it is validated again before it is
  // heard.
  if (job.kind == "briefing") {
    auto valid = co_await core.db().validate_briefing(job.id);
    if (!valid) co_return std::unexpected(std::move(valid.error()));
    if (!*valid) co_return co_await handed_on(core::playback::stop_current(core, job.id));
  }
  // A copy of the settings as they are now, taken under a short lock; the gates below judge by it,
  // while the audio keeps the settings it was made with.
  Settings fresh = *core.settings().lock_anyway();
  in_its_language(fresh);
  // The last look at the job, its policy and its source: one storage call.
  struct Recheck {
    // `source` keeps its own error instead of failing the whole look: a source that could not be
    // read, like one that is missing, makes the job not speakable.
    Job job;
    bool allowed = false;
    Result<std::optional<domain::model::jobs::Source>> source = std::nullopt;
  };
  auto look = [id = job.id](db::Connection& connection) -> Result<Recheck> {
    auto stored = db::jobs_store::visible_job(connection, id);
    if (!stored) return std::unexpected(std::move(stored.error()));
    auto allowed = db::notification_policy::allowed(connection, *stored);
    if (!allowed) return std::unexpected(std::move(allowed.error()));
    Recheck out{.job = std::move(*stored), .allowed = *allowed};
    if (out.allowed) out.source = db::sources::stored(connection, out.job.source_id);
    return out;
  };
  auto rechecked = co_await core.db().call(std::move(look));
  if (!rechecked) co_return std::unexpected(std::move(rechecked.error()));
  // The policy forbids the job by now: the player is stopped first, then the claimed job is
  // settled in storage.
  if (!rechecked->allowed) {
    if (auto stopped = co_await core::playback::stop_current(core, job.id); !stopped) co_return std::unexpected(std::move(stopped.error()));
    co_return co_await handed_on(settle_stopped(core, job.id, Stopped::policy));
  }
  const Job* reloaded = &rechecked->job;
  const auto& found = rechecked->source;
  const bool speakable = found && *found && source_allows_speech(**found, reloaded->kind);
  std::optional<std::string> reason;
  bool may_start = false;
  {
    auto state = core.runtime().lock_anyway();
    if (state->revision != revision || state->playback.job_id != job.id) {
      // Drops the prepared sound only if the player is idle or still on this job; when another job
      // has it, stopping would silence that one.
      if (!state->playback.job_id || state->playback.job_id == job.id) core.audio().stop_now();
      co_return PartOutcome::worked;
    }
    // The first reason that applies wins. Changed text comes first, because the prepared audio
    // would then say something the job no longer contains.
    if (reloaded->text != job.text || reloaded->output_language != job.output_language) {
      reason = std::string(kContentChanged);
    } else if (boolean_is(snapshot, "output_muted", true)) {
      reason = std::string(kOutputMuted);
    } else if (!host::screen_unlocked(snapshot)) {
      reason = std::string(kScreenLocked);
    } else if (found && *found) {
      reason = core::gates::gate_for_source(fresh, *state, *reloaded, **found);
    }
    const std::int64_t now = domain::model::now_ms();
    // The job must still be claimed or paused, unhandled, due and unexpired. The expiry itself is
    // excluded: with expires_at = 5000, 4999 may start and 5000 may not.
    may_start = (reloaded->status == "paused" || reloaded->status == "synthesizing") && !reloaded->handled &&
                reloaded->ready_at <= now && speakable && (!reloaded->expires_at || now < *reloaded->expires_at) &&
                !reason;
  }
  if (!may_start) {
    // A job refused without a named reason, such as one that expired or whose source is gone, gets
    // the general recheck reason.
    co_return co_await handed_on(core::playback::interrupt_playback(core, reason.value_or(std::string(kPolicyRecheck))));
  }
  if (before_start) co_await before_start(job.id);
  // Marked playing in a commit that does not wait for the disk, as the claim.
  if (auto marked = co_await core.db().update_job(job.id, db::jobs_store::start_playback, db::CommitWait::none);
      !marked) {
    if (marked.error().message != db::jobs_store::kPlaybackChanged) co_return std::unexpected(std::move(marked.error()));
    // Another action changed the job after the last checks (a "play" by
    // hand put it back in line): the pass lost it, which is no failure. It
    // goes back in line as those checks would have sent it, unless the
    // player has moved on already.
    if (!left_synthesizing(core, job.id, revision)) co_return PartOutcome::worked;
    co_return co_await handed_on(core::playback::interrupt_playback(core, std::string(kPolicyRecheck)));
  }
  // Sound starts after the job is marked playing in storage, so a lost claim is noticed before
  // anything is heard.
  if (auto resumed = co_await core::playback::resume_delivery(core, fresh.duck_other_audio); !resumed) {
    co_return co_await handed_on(interrupt_active_job(core, resumed.error().message, job.id, revision));
  }
  bool caption = false;
  {
    // From "playing" on, left_synthesizing answers false and start_part no longer puts the job
    // back in line after an error.
    auto state = core.runtime().lock_anyway();
    if (state->revision == revision && state->playback.job_id == job.id) state->playback.status = "playing";
    caption = fresh.caption_mode == "always" && !state->presence.locked && state->presence.state == "present";
    // Cleared only if it is still the token this speech was planned with; a newer return of the
    // user keeps its own greeting.
    if (part.welcome && state->welcome_token == progress->welcome_token) state->welcome_token.reset();
  }
  // The run of a part with the greeting is finished in storage right at its start, matching the
  // token cleared above.
  if (part.welcome) {
    auto advanced = co_await core.db().finish_playback_run(job.id, key, index, false);
    if (!advanced) co_return std::unexpected(std::move(advanced.error()));
  }
  if (caption) {
    core.native().show_caption(host::Caption{.id = job.id,
                                             .source = job.source_name,
                                             .text = part.text,
                                             .is_reminder = job.kind == "reminder"});
  }
  // Uses the settings and fingerprint this part was made under. It comes before the wait for a
  // streamed part, so the next part is prepared during playback; with three parts, index 2 starts
  // none.
  if (index + 1 < progress->parts.size()) {
    prefetch::spawn_next_part_prefetch(shared, settings, fingerprint, job.id, revision, progress->parts[index + 1]);
  }
  core.changed();
  if (streaming) {
    // The rest of the part is made while it plays; only the whole of it is
    // cached. A synthesis that failed on the way ends the part: what played
    // of it does not count as played.
    auto ended = co_await streaming->receive();
    std::string failure(speech::system::kSynthesisLost);
    if (ended && *ended) {
      // Counted here, once the synthesis has ended well; a stream that failed on the way adds
      // nothing.
      speech::system::count_usage(part.text);
      auto stored = co_await core.db().store_audio(job.id, part.key, **ended);
      if (stored) co_return PartOutcome::worked;
      failure = stored.error().message;
    } else if (ended) {
      failure = ended->error().message;
    }
    // If the player has moved on, the failure concerns a part nobody is hearing any more and is
    // dropped.
    if (!still_ours(core, job.id, revision)) co_return PartOutcome::worked;
    co_return co_await handed_on(interrupt_active_job(core, failure, job.id, revision));
  }
  co_return PartOutcome::worked;
}

}  // namespace

// Wraps claim_and_start, whose many early returns on storage errors would otherwise leave the
// player holding a job that has no sound.
boost::asio::awaitable<Result<PartOutcome>> start_part(std::shared_ptr<core::Core> shared, const Settings& settings,
                                                       const domain::model::jobs::Source& source,
                                                       std::string fingerprint, Job job, std::uint64_t revision,
                                                       const json::Value& snapshot, const ShowCaption& show_caption,
                                                       const BeforeStart& before_start, const SystemVoiceRef& voice) {
  core::Core& core = *shared;
  // Copied before the job is moved into the call below, as the cleanup needs it afterwards.
  const std::string job_id = job.id;
  auto started = co_await claim_and_start(shared, settings, source, std::move(fingerprint), std::move(job),
                                          revision, snapshot, show_caption, before_start, voice);
  // A failure after the claim (a storage call failed) puts the job back in
  // line with the player reset; the pass still reports the failure.
  if (!started && left_synthesizing(core, job_id, revision)) {
    // If letting go fails too, that later error is reported in place of the first.
    if (auto let_go = co_await core::playback::interrupt_playback(core, std::string(kPolicyRecheck)); !let_go) {
      co_return std::unexpected(std::move(let_go.error()));
    }
  }
  co_return started;
}

}  // namespace tovu::app::scheduler::delivery
