#include "app/history.h"
#include "control/actions/actions.h"
#include "control/dispatch.h"
#include "control/dispatch/table.h"

namespace tovu::control::actions {

Answer unavailable() { return failed(dispatch::kUnavailable); }

Answer failed(std::string_view text) { return std::unexpected<Error>(std::in_place, std::string(text)); }

Answer failed(Error error) { return std::unexpected(std::move(error)); }

Answer refused_params(std::string_view detail, std::string_view fixed_text) {
  return failed(dispatch::invalid_params(fixed_text, detail));
}

std::optional<Answer> guard(Core& core) {
  auto unlocked = app::history::require_unlocked(core);
  if (!unlocked) return failed(unlocked.error());
  return std::nullopt;
}

}  // namespace tovu::control::actions
