/*
 * Takes one job through a whole caption: gate checks, a start edit in storage, the runtime's
 * caption slot, the native panel, a polling wait, then an ending. Storage and runtime state are
 * changed in separate steps with awaits between them, so each step tests its conditions afresh
 * instead of relying on the previous one. The job edits are built as small closures that leave a
 * job alone once it has moved on. The caption slot must be taken before the panel shows and given
 * up on every way out after that.
 */
#include "app/scheduler/delivery/subtitle.h"

#include <memory>
#include <utility>

#include "app/core/core.h"
#include "app/core/gates.h"
#include "app/host/screen_lock.h"
#include "base/runtime/timer.h"
#include "base/text/utf8.h"
#include "app/scheduler/delivery/rules.h"
#include "app/scheduler/delivery/storage_steps.h"
#include "domain/model/clock.h"
#include "domain/spoken/job_state.h"
#include "storage/db/briefing_delivery.h"
#include "storage/db/connection.h"
#include "storage/db/job_actions.h"
#include "storage/db/usage.h"

namespace tovu::app::scheduler::delivery::subtitle {

namespace {

namespace asio = boost::asio;
namespace gates = core::gates;
namespace job_status = domain::model::jobs::job_status;
using domain::model::jobs::Job;
using storage::db::jobs_store::JobEdit;

// Both closing edits ask this first, because the job may have been completed, cancelled, handled
// or deleted while the caption was up; such a job keeps its state.
bool caption_live(const Job& job) {
  return (job.status == job_status::synthesizing || job.status == job_status::playing) && !job.handled &&
         !job.deleted;
}

// The start edit: playing in caption-only form, while the job is as the
// pass read it; `held` tells whether it was.
JobEdit start_edit(std::string text, std::string notice, std::shared_ptr<bool> held) {
  // The edit succeeds even when it declines, so the caller has to read `held` and not just the
  // result. The flag is shared because the closure is moved into the storage call while `show`
  // still needs the answer.
  return [text = std::move(text), notice = std::move(notice), held](Job& job) -> Result<void> {
    // Comparing the text keeps a job whose text was rewritten after the pass read it from going up
    // with the old words. Expiry is exclusive: with `expires_at` 1000, a start at 999 holds and
    // one at 1000 does not.
    const std::int64_t now = domain::model::now_ms();
    *held = (job.status == job_status::synthesizing || job.status == job_status::queued) && !job.handled &&
            !job.deleted && job.text == text && (!job.expires_at || now < *job.expires_at);
    if (!*held) return {};
    job.status = std::string(job_status::playing);
    job.delivery_mode = "subtitle_only";
    job.error.reset();
    job.wait_reason = notice;
    return {};
  };
}

JobEdit paused_edit() {
  return [](Job& job) -> Result<void> {
    if (!caption_live(job)) return {};
    job.status = std::string(job_status::paused);
    job.wait_reason = std::string(storage::db::job_actions::kManualPause);
    return {};
  };
}

JobEdit requeue_edit() {
  return [](Job& job) -> Result<void> {
    if (!caption_live(job)) return {};
    job.status = std::string(job_status::queued);
    job.wait_reason = std::string(kCaptionInterrupted);
    return {};
  };
}

host::Caption payload(const Job& job, const std::string& notice, bool muted) {
  // `duration_ms` is not the time `show` waits: a muted caption passes 1000 here while the wait
  // defaults to `kMutedDisplayMs`, 6000.
  return host::Caption{.id = job.id,
                       .source = job.source_name,
                       .text = job.text,
                       .subtitle_only = true,
                       .notice = notice,
                       .is_reminder = job.kind == "reminder",
                       .duration_ms = muted ? 1000 : 0};
}

void clear_caption_job(core::Core& core, const std::string& job_id) {
  auto runtime = core.runtime().lock_anyway();
  // Compared first, so that a slot another job has taken meanwhile is not emptied.
  if (runtime->caption_job == job_id) runtime->caption_job.reset();
}

bool screen_locked(core::Core& core) { return !host::screen_unlocked(core.native().snapshot()); }

}  // namespace

asio::awaitable<void> finish(core::Core& core, std::string job_id) {
  (void)co_await core.db().update_job(std::move(job_id), requeue_edit());
}

asio::awaitable<Result<bool>> show(core::Core& core, domain::model::settings::Settings settings, Job job,
                                   std::string notice, CaptionTiming timing) {
  // 1.-4. May a caption go up now?
  auto blocked_now = [&] {
    // Settings are locked before the runtime, as everywhere in this file where both are held. Keep
    // that order: two threads taking them in opposite orders could block each other for good.
    auto current = core.settings().lock_anyway();
    auto runtime = core.runtime().lock_anyway();
    return current->caption_mode != settings.caption_mode ||
           gates::caption_block_reason(*current, *runtime, job).has_value();
  };
  if (blocked_now() || screen_locked(core)) co_return false;

  // 5. The start edit. The locks are blocking locks and are not held across
  // the storage call, so the conditions are checked again after it.
  auto held = std::make_shared<bool>(false);
  // From here on the stored job says playing, so each later way out has to requeue, pause or
  // settle it.
  if (auto started = co_await core.db().update_job(job.id, start_edit(job.text, notice, held)); !started) {
    co_return std::unexpected(std::move(started.error()));
  }
  if (!*held) co_return false;

  // 6. The caption job, and whether the delivery is muted.
  bool muted = false;
  bool refused = false;
  {
    auto current = core.settings().lock_anyway();
    auto runtime = core.runtime().lock_anyway();
    // The gates are asked again and the slot is taken under the same hold of both locks, so no
    // pause or settings change can slip in between the answer and the claim.
    refused = current->caption_mode != settings.caption_mode ||
              gates::caption_block_reason(*current, *runtime, job).has_value();
    if (!refused) {
      runtime->caption_job = job.id;
      muted = gates::audio_muted(*current, *runtime);
    }
  }
  // Handled outside the block above because `finish` suspends, and the blocking locks must not be
  // held across an await.
  if (refused) {
    co_await finish(core, job.id);
    core.changed();
    co_return false;
  }

  // 7. The display time.
  const auto display = timing.display.value_or(std::chrono::milliseconds(
      muted ? kMutedDisplayMs : subtitle_duration_ms(settings.output_language, job.text)));
  // The steady clock keeps a change of the wall clock from stretching or cutting the display time.
  // It starts before the panel call, so time spent there and on the usage row counts towards it.
  const auto started_at = std::chrono::steady_clock::now();

  // 8. The panel.
  if (!core.native().show_caption(payload(job, notice, muted))) {
    clear_caption_job(core, job.id);
    co_await finish(core, job.id);
    co_return false;
  }

  // 9. The usage row; its failure is dropped.
  storage::db::usage::UsageEvent use{.provider = "caption",
                                     .kind = "subtitle_only",
                                     .input_chars = static_cast<std::int64_t>(text::scalar_count(job.text))};
  (void)co_await core.db().record_usage(std::move(use), domain::model::now_ms());
  core.changed();

  // 10. The caption stays up.
  bool interrupted = false;
  // The time is tested only between checks, so the caption may overrun by one check plus its
  // storage read: a display of 500 ms checked every 200 ms ends after the third sleep, at about
  // 600 ms.
  while (std::chrono::steady_clock::now() - started_at < display) {
    co_await runtime::sleep_for(timing.check);
    bool blocked = false;
    {
      auto current = core.settings().lock_anyway();
      auto runtime = core.runtime().lock_anyway();
      // A pause is left out of this test on purpose: this branch would requeue the job, while a
      // pause has to reach the end section, which stores it as paused.
      blocked = !runtime->paused && gates::caption_block_reason(*current, *runtime, job).has_value();
    }
    // The answer is true although the job goes back to the queue, since a caption did appear.
    if (core.shutting_down() || blocked || screen_locked(core)) {
      core.native().hide_caption();
      clear_caption_job(core, job.id);
      co_await finish(core, job.id);
      core.changed();
      co_return true;
    }
    {
      auto runtime = core.runtime().lock_anyway();
      // Another job in the slot, or an empty one, means that this caption was replaced or
      // dismissed from elsewhere.
      interrupted = runtime->caption_job != job.id || runtime->paused;
    }
    if (!interrupted) {
      // A failed read is not taken as an interruption; the caption stays up and the next check
      // reads again.
      auto stored = co_await core.db().job(job.id);
      if (stored) {
        interrupted = domain::spoken::is_final_state(stored->status) || stored->handled || stored->deleted ||
                      (stored->status != job_status::synthesizing && stored->status != job_status::playing);
      }
    }
    if (interrupted) {
      core.native().hide_caption();
      break;
    }
  }

  // 11. The end.
  bool paused = false;
  {
    auto runtime = core.runtime().lock_anyway();
    paused = release_subtitle_runtime(*runtime, job.id, interrupted);
  }
  // Tested before `interrupted` because a pause noticed in the loop sets both, and the job must
  // then end up paused and not queued.
  if (paused) {
    (void)co_await core.db().update_job(job.id, paused_edit());
    core.changed();
    co_return true;
  }
  if (interrupted) {
    co_await finish(core, job.id);
    core.changed();
    co_return true;
  }
  if (!muted) core.native().finish_caption(job.id);
  // The caption was a playback run of its job, one seen without sound: the
  // job's run (a replay's own) is kept, or one is started, and completed.
  auto settle = [id = job.id](storage::db::Connection& connection) {
    // Run and completion share one transaction, so the completion is worked out from the run just
    // kept or started.
    return storage::db::transaction(connection, [&]() -> Result<bool> {
      const std::int64_t now = domain::model::now_ms();
      // A job that ended or was deleted during the display is no failure here: only this message
      // is let through, and the settling below still runs.
      if (auto run = playback_run_in(connection, id, now); !run && run.error().message != kPlaybackEnded) {
        return std::unexpected(std::move(run.error()));
      }
      return storage::db::briefings::finish_briefing_playback(connection, id, now);
    });
  };
  auto completed = co_await core.db().call(std::move(settle));
  if (!completed) co_return std::unexpected(std::move(completed.error()));
  core.changed();
  co_return true;
}

}  // namespace tovu::app::scheduler::delivery::subtitle
