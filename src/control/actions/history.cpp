// The history lock actions. Setting the password and the password unlock
// belong to the core's history flows, which hash and verify; until the core
// offers them the two rows answer the unavailable text.
#include "app/context.h"
#include "app/core/core.h"
#include "control/actions/actions.h"

namespace tovu::control::actions {

Task<Answer> configure_history_password(Core& core, params::HistoryPasswordParams) {
  if (auto refused = guard(core)) co_return *refused;
  co_return unavailable();
}

Task<Answer> unlock_history(Core&, params::HistoryPasswordParams) { co_return unavailable(); }

Task<Answer> lock_history(Core& core) {
  {
    auto runtime = core.runtime().lock_anyway();
    auto session = app::context::active_session_id();
    if (session) {
      runtime->history.revoke_connection(*session);
    } else {
      runtime->history.lock();
    }
  }
  core.changed();
  co_return json::Value(nullptr);
}

// No face check exists in this build, so no "owner" outcome can grant.
Task<Answer> unlock_history_face(Core&) {
  co_return failed("未完成本人识别，请重试或使用密码");
}

Task<Answer> clear_history(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  // Stopping playback is a no-op until the player exists.
  auto cleared = co_await core.db().clear_history();
  if (!cleared) co_return failed(cleared.error().message);
  core.changed();
  co_return json::Value(nullptr);
}

}  // namespace tovu::control::actions
