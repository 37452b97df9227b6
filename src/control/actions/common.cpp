/*
 * Builds the failures that the action handlers answer with, and turns the history lock into such
 * an answer. The refusals compose their text and end in failed, which wraps a text or passes an
 * Error on whole.
 */
#include "app/history.h"
#include "control/actions/actions.h"
#include "control/dispatch.h"
#include "control/dispatch/table.h"
#include "control/params/common.h"
#include "domain/model/jobs/mail_config.h"
#include "domain/record/record.h"

namespace tovu::control::actions {

Answer unavailable() { return failed(dispatch::kUnavailable); }

Answer failed(std::string_view text) { return std::unexpected<Error>(std::in_place, std::string(text)); }

Answer failed(Error error) { return std::unexpected(std::move(error)); }

Answer refused_params(std::string_view detail, std::string_view fixed_text) {
  return failed(dispatch::invalid_params(fixed_text, detail));
}

Answer refused_mail_config(std::string_view field, const json::Value& config) {
  std::string place;
  auto read = domain::record::from_value_tracked(config, domain::model::jobs::mail_config_table(), place);
  if (read) return refused_params(std::string(field) + ": must be a mail configuration");
  // A place of "." is the configuration itself, so field source.config stays as it is, while place
  // port gives source.config.port.
  const std::string at = place == "." ? std::string(field) : std::string(field) + "." + place;
  return refused_params(params::read_failure(at, read.error().message));
}

std::optional<Answer> guard(Core& core) {
  auto unlocked = app::history::require_unlocked(core);
  if (!unlocked) return failed(unlocked.error());
  return std::nullopt;
}

}  // namespace tovu::control::actions
