// The history lock actions. Setting the password and the password unlock
// are the core's history flows (app/history.h), which hash and verify on
// the blocking pool; these handlers only pass their answers on.
#include "base/context/context.h"
#include "app/core/core.h"
#include "app/core/playback/player.h"
#include "app/history.h"
#include "control/actions/actions.h"

namespace tovu::control::actions {

Task<Answer> configure_history_password(Core& core, params::HistoryPasswordParams params) {
  auto configured = co_await app::history::configure_password(core, std::move(params.password));
  if (!configured) co_return failed(configured.error());
  co_return json::Value(nullptr);
}

Task<Answer> unlock_history(Core& core, params::HistoryPasswordParams params) {
  auto unlocked = co_await app::history::unlock_with_password(core, std::move(params.password));
  if (!unlocked) co_return failed(unlocked.error());
  co_return json::Value(nullptr);
}

Task<Answer> lock_history(Core& core) {
  app::history::lock_history(core);
  co_return json::Value(nullptr);
}

// The core's own face verification names the owner (app/history.h).
Task<Answer> unlock_history_face(Core& core) {
  auto unlocked = co_await app::history::unlock_with_face(core);
  if (!unlocked) co_return failed(unlocked.error());
  co_return json::Value(nullptr);
}

Task<Answer> clear_history(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  if (auto stopped = co_await app::core::playback::player_action(core, "stop"); !stopped) {
    co_return failed(stopped.error());
  }
  auto cleared = co_await core.db().clear_history();
  if (!cleared) co_return failed(cleared.error());
  core.changed();
  co_return json::Value(nullptr);
}

}  // namespace tovu::control::actions
