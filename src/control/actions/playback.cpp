// The job and player actions: straight to the core's playback actions.
#include "app/core/playback/job_action.h"
#include "app/core/playback/player.h"
#include "control/actions/actions.h"

namespace tovu::control::actions {

namespace {

Answer answer(const Result<void>& outcome) {
  if (!outcome) return failed(outcome.error().message);
  return json::Value(nullptr);
}

}  // namespace

// confirm_private is read and has no effect of its own.
Task<Answer> job_action(Core& core, params::JobActionParams params) {
  if (auto refused = guard(core)) co_return *refused;
  co_return answer(co_await app::core::playback::job_action(core, std::move(params.id), std::move(params.action)));
}

Task<Answer> player_action(Core& core, params::ActionParams params) {
  co_return answer(co_await app::core::playback::player_action(core, std::move(params.action)));
}

}  // namespace tovu::control::actions
