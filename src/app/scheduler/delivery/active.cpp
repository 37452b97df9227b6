/*
 * Looks once at the job on the player and decides whether it is stopped, paused, resumed or simply
 * followed. watch tests the stored job first, then gathers the runtime facts under one lock and
 * acts on them after releasing it, because the actions are awaited. A job that passes all the
 * tests reaches follow_audio, which records the position and closes a part that has played out.
 * After an await the state may belong to another job, so writes to it compare the job id first,
 * and in some places the revision too.
 */
#include "app/scheduler/delivery/active.h"

#include <optional>
#include <utility>

#include "app/core/core.h"
#include "app/host/screen_lock.h"
#include "app/core/gates.h"
#include "app/core/player_calls.h"
#include "app/scheduler/delivery/job_edits.h"
#include "app/scheduler/delivery/rules.h"
#include "app/core/playback/player.h"
#include "app/scheduler/job_writes.h"
#include "domain/model/clock.h"
#include "domain/spoken/job_state.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/connection.h"
#include "storage/db/job_rows.h"
#include "storage/db/notification_policy.h"
#include "storage/db/notification_startup.h"

namespace tovu::app::scheduler::delivery::active {
namespace {

namespace db = storage::db;
using domain::model::jobs::Job;
using domain::model::jobs::Source;

// Stops the job and, where it has not ended, writes it on.
boost::asio::awaitable<Result<void>> stop_and_settle(core::Core& core, const std::string& job_id,
                                                     std::optional<Stopped> why) {
  // Player first, storage second: when the stop fails, the job is not settled and the error goes
  // up.
  if (auto stopped = co_await core::playback::stop_current(core, job_id); !stopped) co_return stopped;
  if (!why) co_return Result<void>{};
  co_return co_await settle_stopped(core, job_id, *why);
}

bool locked_in(const json::Value& snapshot) { return !host::screen_unlocked(snapshot); }

// The status of the part that plays: position recorded; when it played out,
// the next part is queued or the job completed.
boost::asio::awaitable<Result<void>> follow_audio(core::Core& core, const std::string& job_id,
                                                  std::uint64_t revision) {
  auto status = co_await core::player::status(core);
  if (!status) co_return co_await interrupt_active_job(core, status.error().message, job_id, revision);
  std::optional<std::pair<std::string, std::uint64_t>> part;
  {
    auto state = core.runtime().lock_anyway();
    // The status was awaited without the lock. If the player has another job by now, the sample is
    // not written over that job's position.
    if (state->playback.job_id != job_id) co_return Result<void>{};
    state->playback.elapsed_ms = status->elapsed_ms;
    state->playback.duration_ms = status->duration_ms;
    if (!status->finished) co_return Result<void>{};
    // Moved out under the lock, so the pair can be used after it is released and the state no
    // longer names a part that has ended.
    part = std::exchange(state->current_part, std::nullopt);
  }
  // Stays true when no part was recorded, so such a job counts as wholly spoken. Otherwise
  // finish_playback_run decides, and its false sends the job back to the queue through
  // next_part_edit.
  bool complete = true;
  if (part) {
    auto finished = co_await core.db().finish_playback_run(job_id, part->first, part->second, false);
    if (!finished) co_return co_await interrupt_active_job(core, finished.error().message, job_id, revision);
    complete = *finished;
  }
  {
    auto state = core.runtime().lock_anyway();
    if (state->playback.job_id == job_id) state->playback = domain::model::presence::Playback{};
    // The grants go only with the last part. Between parts they stay, so a job let through by hand
    // is still let through for its next part.
    if (complete) {
      core::runtime::clear_manual_grant_for(*state, job_id);
      state->granted_jobs.erase(job_id);
    }
  }
  Result<void> outcome;
  if (complete) {
    core.native().finish_caption(job_id);
    (void)co_await spoken_edit(core, job_id);
    auto settle = [job_id](db::Connection& connection) {
      return db::transaction(connection, [&] {
        return db::briefings::finish_briefing_playback(connection, job_id,
                                                       std::max<std::int64_t>(domain::model::now_ms(), 0));
      });
    };
    auto settled = co_await core.db().call(std::move(settle));
    if (!settled) outcome = std::unexpected(std::move(settled.error()));
  } else {
    outcome = co_await next_part_edit(core, job_id);
  }
  if (outcome) core.changed();
  co_return outcome;
}

}  // namespace

// The tests run in order and the first that applies ends the pass: unreadable job, policy, replay
// origin, ended or handled, invalid briefing, then pause by hand, hold reason and expiry. Resuming
// alone can go on into follow_audio.
boost::asio::awaitable<Result<void>> watch(core::Core& core, const domain::model::settings::Settings& settings,
                                           std::string job_id, std::uint64_t revision,
                                           const json::Value& snapshot) {
  auto read = co_await core.db().job(job_id);
  if (!read) {
    std::optional<Stopped> why;
    // A missing job has no row left to settle, so it is only stopped. After another read error
    // settle_stopped tries to queue the job again.
    if (read.error().message != db::kJobMissing) why = Stopped::policy;
    co_return co_await stop_and_settle(core, job_id, why);
  }
  Job job = std::move(*read);
  auto allowed = co_await db::notification_policy::job_allowed(core.db(), job);
  // A check that fails is not a "no": the error goes up and the audio is left alone. Only a clear
  // refusal stops the job.
  if (!allowed) co_return std::unexpected(std::move(allowed.error()));
  if (!*allowed) co_return co_await stop_and_settle(core, job_id, Stopped::policy);
  auto origin = co_await core.db().load_playback_job(job);
  if (!origin) co_return std::unexpected(std::move(origin.error()));
  if (!*origin) co_return co_await stop_and_settle(core, job_id, Stopped::replay_origin);
  if (domain::spoken::is_final_state(job.status) || job.handled) {
    co_return co_await stop_and_settle(core, job_id, std::nullopt);
  }
  if (job.kind == "briefing") {
    // An invalid briefing is sent back for rework by the check itself.
    auto valid = co_await core.db().validate_briefing(job_id);
    if (!valid) co_return std::unexpected(std::move(valid.error()));
    if (!*valid) co_return co_await stop_and_settle(core, job_id, std::nullopt);
  }
  std::optional<Source> source;
  if (auto found = co_await core.db().source(job.source_id); found && *found) source = std::move(**found);
  // The job on the player plays to its end in its language, whatever the
  // settings' language changed to (rules.h).
  const std::optional<domain::model::settings::Settings> own = settings_in_its_language(settings, job);
  // Used for the gate alone. `own` must outlive this reference, which is why it is a local of the
  // whole function.
  const domain::model::settings::Settings& spoken = own ? *own : settings;

  bool paused_by_hand = false;
  std::optional<std::string> reason;
  bool expired = false;
  bool resuming = false;
  {
    auto state = core.runtime().lock_anyway();
    paused_by_hand = state->paused;
    // A pause by hand masks the rest, a hold reason masks expiry, and expiry masks resuming. A job
    // past its expiry that the user has paused therefore stays paused, and can expire only once
    // the pause is lifted.
    if (!paused_by_hand) {
      if (!source || !source->enabled) {
        reason = std::string(kSourceGone);
      } else {
        reason = core::gates::gate_for_source(spoken, *state, job, *source);
      }
      const std::int64_t now = domain::model::now_ms();
      // The limit itself counts as expired: with expires_at 5000, a job is still good at 4999 and
      // expired at 5000.
      expired = !reason && job.expires_at && now >= *job.expires_at;
      resuming = !reason && !expired && state->playback.status == "paused";
    }
  }
  if (paused_by_hand) {
    if (auto paused = co_await core::player::pause(core); !paused) co_return paused;
    {
      auto state = core.runtime().lock_anyway();
      // The pause was awaited, so the status is set only if revision and job are still those this
      // pass began with.
      if (state->revision == revision && state->playback.job_id == job_id) state->playback.status = "paused";
    }
    co_return co_await pause_edit(core, job_id);
  }
  if (reason) {
    if (auto interrupted = co_await core::playback::interrupt_playback(core, *reason); !interrupted) co_return interrupted;
    // The delivery pass looks for this mark when it decides whether to build a return briefing.
    co_return co_await core.db().set_backlog_pending();
  }
  if (expired) {
    if (auto stopped = co_await core::playback::stop_current(core, job_id); !stopped) co_return stopped;
    co_return co_await expire_edit(core, job_id);
  }
  if (resuming) {
    // The playback status stays "paused", so a later pass finds the job resuming again and tries
    // once the screen is unlocked.
    if (locked_in(snapshot)) co_return Result<void>{};
    // Stored as "playing" before the player is asked. If the player refuses, interrupt_active_job
    // deals with the job.
    if (auto edited = co_await resume_edit(core, job_id); !edited) co_return edited;
    if (auto resumed = co_await core::playback::resume_delivery(core, settings.duck_other_audio); !resumed) {
      co_return co_await interrupt_active_job(core, resumed.error().message, job_id, revision);
    }
    // This guard ends with the block, before follow_audio takes the same lock.
    auto state = core.runtime().lock_anyway();
    if (state->revision == revision && state->playback.job_id == job_id) state->playback.status = "playing";
  }
  co_return co_await follow_audio(core, job_id, revision);
}

}  // namespace tovu::app::scheduler::delivery::active
