#include "app/history.h"
#include "control/actions/actions.h"
#include "control/dispatch/table.h"

namespace tovu::control::actions {

Answer unavailable() { return std::unexpected(std::string(dispatch::kUnavailable)); }

Answer failed(std::string_view text) { return std::unexpected(std::string(text)); }

std::optional<Answer> guard(Core& core) {
  auto unlocked = app::history::require_unlocked(core);
  if (!unlocked) return failed(unlocked.error().message);
  return std::nullopt;
}

}  // namespace tovu::control::actions
