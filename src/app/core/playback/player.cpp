/*
 * Keeps the audio player, the runtime state and the stored jobs in step when playback is stopped,
 * paused, resumed or interrupted. player_action changes the first two under the playback lock,
 * notes the affected job ids in Writes, and updates the store after releasing that lock.
 * stop_current silences one job and leaves its stored status to the caller, while
 * interrupt_playback puts the current job back in the queue. The runtime lock is released before
 * each co_await, so state is read afresh after the audio call. Stops and interruptions raise the
 * revision as they clear the playback.
 */
#include "app/core/playback/player.h"

#include <optional>
#include <utility>

#include "app/core/core.h"
#include "app/core/player_calls.h"
#include "domain/model/jobs/job.h"
#include "storage/db/job_actions.h"

namespace tovu::app::core::playback {

namespace {

namespace asio = boost::asio;
namespace edits = storage::db::job_actions;
namespace job_status = domain::model::jobs::job_status;

enum class Word { stop, skip, pause, resume };

std::optional<Word> word_of(std::string_view action) {
  if (action == "stop") return Word::stop;
  if (action == "skip") return Word::skip;
  if (action == "pause") return Word::pause;
  if (action == "resume") return Word::resume;
  return std::nullopt;
}

// The audio player's stop or pause, on the pool.
asio::awaitable<Result<void>> audio_call(Core& core, bool pause) {
  if (pause) co_return co_await player::pause(core);
  co_return co_await player::stop(core);
}

// The job updates that follow a player action, in their order.
struct Writes {
  // The job in playback once the audio call has returned; unset when nothing was playing.
  std::optional<std::string> current;
  std::optional<std::string> other_caption;  // pause: paused as well
  // The paused caption that a resume lets go on.
  std::optional<std::string> resume_target;
  std::optional<std::string> stop_target;    // stop/skip while nothing is current
};

}  // namespace

asio::awaitable<Result<void>> player_action(Core& core, std::string action) {
  const auto word = word_of(action);
  if (!word) co_return fail(std::string(kUnknownPlayerAction));
  const bool stops = *word == Word::stop || *word == Word::skip;

  Writes writes;
  {
    auto order = co_await core.playback_lock().lock();
    if (*word == Word::pause) {
      // The manual pause and the caption it holds are taken at once, so a
      // caption that sees the pause also finds itself recorded as paused;
      // both stay set when the pause fails.
      auto runtime = core.runtime().lock_anyway();
      runtime->paused = true;
      // Only a caption of another job is moved here. With "a" playing and the caption of "b"
      // shown, "b" becomes the paused caption; a caption of "a" itself is covered by the update of
      // the current job.
      if (runtime->caption_job && runtime->caption_job != runtime->playback.job_id) {
        writes.other_caption = runtime->caption_job;
        runtime->caption_job.reset();
        runtime->paused_caption_job = writes.other_caption;
      }
    }
    // A resume makes no audio call here and only lifts the pause; resume_delivery is what resumes
    // the audio player.
    if (*word != Word::resume) {
      auto done = co_await audio_call(core, *word == Word::pause);
      if (!done) co_return fail(std::move(done.error()));
    }
    bool hide = false;
    {
      auto runtime = core.runtime().lock_anyway();
      writes.current = runtime->playback.job_id;
      // Pause is left out because it has already taken its caption above.
      if (*word != Word::pause && runtime->caption_job && runtime->caption_job != writes.current) {
        writes.other_caption = runtime->caption_job;
      }
      if (stops) {
        // A current job is written through `current`, so the target stays unset. With nothing
        // current, the shown caption comes first, then the paused one: caption "b" and paused "c"
        // give "b".
        writes.stop_target = writes.current ? std::nullopt
                             : writes.other_caption ? writes.other_caption
                                                    : runtime->paused_caption_job;
        hide = true;
        runtime->caption_job.reset();
        // With a job current, the paused caption stays recorded, so a later resume can still
        // release it.
        if (!writes.current) runtime->paused_caption_job.reset();
        ++runtime->revision;
        runtime->playback = {};
        runtime->manual_grant.reset();
        runtime->paused = false;
      } else if (*word == Word::pause) {
        hide = true;
        runtime->playback.status = std::string(job_status::paused);
      } else {
        runtime->paused = false;
        // A pause with nothing playing still sets the status to paused; this clears what it left.
        if (!writes.current) runtime->playback = {};
        // Taking the id out empties the slot, so a second resume does not release the same caption
        // again.
        writes.resume_target = std::exchange(runtime->paused_caption_job, std::nullopt);
      }
    }
    if (hide) core.native().hide_caption();
  }

  const auto& db = core.db();
  const std::string stopped_status(*word == Word::skip ? job_status::skipped : job_status::interrupted);
  // The current job is written only while it is still open: a job that
  // ended (or was handled or deleted) meanwhile keeps its status.
  if (writes.current && stops) {
    if (auto done = co_await db.update_job(*writes.current, edits::mark_open_status(stopped_status)); !done) {
      co_return fail(std::move(done.error()));
    }
  }
  if (writes.current && *word == Word::pause) {
    if (auto done = co_await db.update_job(*writes.current, edits::pause_prepared()); !done) {
      co_return fail(std::move(done.error()));
    }
  }
  if (*word == Word::pause && writes.other_caption) {
    if (auto done = co_await db.update_job(*writes.other_caption, edits::pause_prepared()); !done) {
      co_return fail(std::move(done.error()));
    }
  }
  if (writes.resume_target) {
    if (auto done = co_await db.update_job(*writes.resume_target, edits::resume_paused()); !done) {
      co_return fail(std::move(done.error()));
    }
  }
  // This and the update of the current job on a stop exclude each other, so a stop writes at most
  // one job.
  if (writes.stop_target) {
    if (auto done = co_await db.update_job(*writes.stop_target, edits::mark_open_status(stopped_status)); !done) {
      co_return fail(std::move(done.error()));
    }
  }
  core.changed();
  co_return Result<void>{};
}

asio::awaitable<Result<void>> resume_delivery(Core& core, bool duck_other_audio) {
  // Waits its turn, so the audio is not resumed in the middle of a stop or pause.
  auto order = co_await core.playback_lock().lock();
  co_return co_await player::resume(core, duck_other_audio);
}

asio::awaitable<Result<void>> stop_current(Core& core, std::string job_id) {
  auto order = co_await core.playback_lock().lock();
  bool current = false;
  bool hide = false;
  {
    auto runtime = core.runtime().lock_anyway();
    // The caption records are cleared even when the job is not playing; only the current job goes
    // on to the audio stop below.
    if (runtime->caption_job == job_id) {
      runtime->caption_job.reset();
      hide = true;
    }
    if (runtime->paused_caption_job == job_id) runtime->paused_caption_job.reset();
    current = runtime->playback.job_id == job_id;
  }
  if (hide) core.native().hide_caption();
  if (!current) co_return Result<void>{};

  if (auto done = co_await audio_call(core, false); !done) co_return fail(std::move(done.error()));
  {
    auto runtime = core.runtime().lock_anyway();
    // Delivery may have ended the job itself while the player stopped.
    if (runtime->playback.job_id == job_id) {
      ++runtime->revision;
      runtime->playback = {};
      runtime::clear_manual_grant_for(*runtime, job_id);
      runtime->paused = false;
    }
  }
  core.native().hide_caption();
  co_return Result<void>{};
}

asio::awaitable<Result<void>> interrupt_playback(Core& core, std::string reason) {
  // Called without the playback lock, so the sound ends at once instead of waiting behind a player
  // action.
  core.audio().stop_now();
  core.native().hide_caption();
  std::optional<std::string> current;
  {
    auto runtime = core.runtime().lock_anyway();
    runtime->caption_job.reset();
    // The id is taken before the playback is cleared, as the requeue below runs after the guard is
    // gone.
    current = std::move(runtime->playback.job_id);
    ++runtime->revision;
    runtime->playback = {};
    // During a pause the grant is kept, so a job the user chose still holds it when playback
    // resumes.
    if (!runtime->paused) runtime->manual_grant.reset();
  }
  if (current) {
    if (auto done = co_await core.db().update_job(*current, edits::requeue_interrupted(std::move(reason))); !done) {
      co_return fail(std::move(done.error()));
    }
  }
  core.changed();
  co_return Result<void>{};
}

}  // namespace tovu::app::core::playback
