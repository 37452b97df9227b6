// The automation rule actions. Rules are stored by the automation store
// under their configuration revision; the run list has no page of its own
// in this build.
#include "app/context.h"
#include "app/core/core.h"
#include "base/uuid.h"
#include "control/actions/actions.h"
#include "domain/model/jobs/automation.h"
#include "integrations/automation/validate_script.h"

namespace tovu::control::actions {

Task<Answer> save_automation(Core& core, params::SaveAutomationParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto& rule = params.rule;
  if (auto checked = domain::model::jobs::save_check(rule); !checked) co_return failed(checked.error().message);
  if (rule.source_id) {
    auto source = co_await core.db().source(*rule.source_id);
    if (!source) co_return failed(source.error().message);
    if (!*source) co_return failed("来源不存在");
  }
  if (auto valid = integrations::automation::validate_script(rule); !valid) co_return failed(valid.error().message);
  if (rule.id.empty()) {
    auto id = uuid::generate_v4_hyphenated();
    if (!id) co_return failed(id.error().message);
    rule.id = std::move(*id);
  }
  auto expected = app::context::expected_configuration("automation_rule", rule.id);
  auto saved = co_await core.db().save_rule(std::move(rule), expected, app::context::operation_id());
  if (!saved) co_return failed(saved.error().message);
  core.changed();
  co_return saved->to_json_value();
}

}  // namespace tovu::control::actions
