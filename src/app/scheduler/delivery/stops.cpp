/*
 * Both routines touch the shared runtime state only under its lock, and release that lock before
 * they wait on the player or the database. Each playback reset raises the revision, which is how a
 * coroutine that has waited can tell that another action has moved the player on.
 */
#include "app/scheduler/delivery/stops.h"

#include <optional>

#include "app/core/core.h"
#include "app/core/player_calls.h"
#include "storage/db/job_actions.h"

namespace tovu::app::scheduler::delivery {

boost::asio::awaitable<Result<void>> stop_current(core::Core& core, std::string job_id) {
  std::optional<std::uint64_t> revision;
  {
    auto state = core.runtime().lock_anyway();
    if (state->caption_job == job_id) {
      state->caption_job.reset();
      core.native().hide_caption();
    }
    if (state->paused_caption_job == job_id) state->paused_caption_job.reset();
    // Stays empty when another job is playing, which ends the call before the audio is touched. If
    // 7 is noted here and the state shows 8 after the wait, the reset is skipped.
    if (state->playback.job_id == job_id) revision = state->revision;
  }
  if (!revision) co_return Result<void>{};
  // When the stop fails, the playback state is left as it was.
  if (auto stopped = co_await core::player::stop(core); !stopped) co_return stopped;
  auto state = core.runtime().lock_anyway();
  // Another action may have taken the player over while the audio stopped.
  if (state->revision != *revision || state->playback.job_id != job_id) co_return Result<void>{};
  core.native().hide_caption();
  state->revision += 1;
  state->playback = domain::model::presence::Playback{};
  core::runtime::clear_manual_grant_for(*state, job_id);
  state->paused = false;
  co_return Result<void>{};
}

boost::asio::awaitable<Result<void>> interrupt_playback(core::Core& core, std::string reason) {
  core.audio().stop_now();
  core.native().hide_caption();
  std::optional<std::string> current;
  {
    auto state = core.runtime().lock_anyway();
    state->caption_job.reset();
    // The id is taken out before the reset below wipes it, because the job is written only after
    // the lock is released.
    current = std::move(state->playback.job_id);
    state->revision += 1;
    state->playback = domain::model::presence::Playback{};
    if (!state->paused) state->manual_grant.reset();
  }
  if (current) {
    auto requeued = co_await core.db().update_job(*current, storage::db::job_actions::requeue_interrupted(reason));
    if (!requeued) co_return requeued;
  }
  core.changed();
  co_return Result<void>{};
}

}  // namespace tovu::app::scheduler::delivery
