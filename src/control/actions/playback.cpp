// The job and player actions: straight to the core's playback actions.
#include <optional>
#include <string>
#include <string_view>

#include "app/core/core.h"
#include "app/core/playback/job_action.h"
#include "app/core/playback/manual_play.h"
#include "app/core/playback/player.h"
#include "base/text/unicode.h"
#include "control/actions/actions.h"
#include "storage/db/job_rows.h"

namespace tovu::control::actions {

namespace {

// `unknown`: the core's text for an action word it does not know, which
// is the caller's to mend.
Answer answer(const Result<void>& outcome, std::string_view unknown, std::string_view what,
              std::string_view action) {
  if (!outcome && outcome.error().message == unknown) {
    return refused_params("action: unknown " + std::string(what) + " `" + std::string(action) + "`");
  }
  if (!outcome) return failed(outcome.error());
  return json::Value(nullptr);
}

enum class PlayingFault { none, pausable, endable };

// Whether the core refused a play while another job plays, and whether that
// one can be paused first or must be ended.
PlayingFault playing_fault(const Result<void>& outcome) {
  namespace playback = app::core::playback;
  if (outcome) return PlayingFault::none;
  const std::string_view failure = outcome.error().message;
  if (failure == playback::kOtherPlaying) return PlayingFault::pausable;
  if (failure == playback::kStopBeforeReplay || failure == playback::kStopFirst) return PlayingFault::endable;
  return PlayingFault::none;
}

// The refusal of such a play: the job that plays by its title, as the user
// knows it ("Another job" when it has none or is gone), and what to do first.
Task<Answer> playing_refusal(Core& core, PlayingFault fault) {
  const std::optional<std::string> playing = core.runtime().lock_anyway()->playback.job_id;
  std::string title;
  if (playing) {
    auto job = co_await core.db().job(std::string(*playing));
    if (job) title = text::one_line(text::trim(job->title));
  }
  const std::string named = title.empty() ? std::string("Another job") : "“" + title + "”";
  co_return failed(std::string(kPlayingRefusal) + named + " is playing; " +
                   (fault == PlayingFault::pausable ? "pause or end it first." : "end it first."));
}

}  // namespace

Answer job_failed(Error failure, std::string_view id) {
  if (failure.message == storage::db::kJobMissing) return refused_params("id: unknown job `" + std::string(id) + "`");
  return failed(std::move(failure));
}

// confirm_private is read and has no effect of its own.
Task<Answer> job_action(Core& core, params::JobActionParams params) {
  if (auto refused = guard(core)) co_return *refused;
  const std::string id = params.id;
  const std::string action = params.action;
  auto outcome = co_await app::core::playback::job_action(core, std::move(params.id), std::move(params.action));
  if (!outcome && outcome.error().message == storage::db::kJobMissing) co_return job_failed(outcome.error(), id);
  if (const PlayingFault fault = playing_fault(outcome); fault != PlayingFault::none) {
    co_return co_await playing_refusal(core, fault);
  }
  co_return answer(outcome, app::core::playback::kUnknownJobAction, "job action", action);
}

Task<Answer> player_action(Core& core, params::ActionParams params) {
  const std::string action = params.action;
  auto outcome = co_await app::core::playback::player_action(core, std::move(params.action));
  co_return answer(outcome, app::core::playback::kUnknownPlayerAction, "player action", action);
}

}  // namespace tovu::control::actions
