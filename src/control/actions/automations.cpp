// The automation rule actions. Rules are stored by the automation store
// under their configuration revision; the run list has no page of its own
// in this build.
#include "base/context/context.h"
#include "app/core/core.h"
#include "base/uuid.h"
#include "control/actions/actions.h"
#include "domain/model/jobs/automation.h"
#include "integrations/automation/validate_script.h"
#include "storage/db/automation.h"

namespace tovu::control::actions {

// The history guard, the rule's own check, the source lookup and the script validation all have to
// pass before an id is made or the rule is stored. A rule with an empty id is a new one and gets
// its id here; a given id is kept.
Task<Answer> save_automation(Core& core, params::SaveAutomationParams params) {
  if (auto refused = guard(core)) co_return *refused;
  auto& rule = params.rule;
  if (auto checked = domain::model::jobs::save_check(rule); !checked) co_return failed(checked.error());
  if (rule.source_id) {
    auto source = co_await core.db().source(*rule.source_id);
    if (!source) co_return failed(source.error());
    // The outer result holds a failed lookup, the inner one a lookup that found no such source.
    if (!*source) co_return failed("来源不存在");
  }
  if (auto valid = integrations::automation::validate_script(rule); !valid) co_return failed(valid.error());
  if (rule.id.empty()) {
    auto id = uuid::generate_v4_hyphenated();
    if (!id) co_return failed(id.error());
    rule.id = std::move(*id);
  }
  // Looked up by the rule's id, so a new rule needs its id before this line; the next line moves
  // the rule away.
  auto expected = context::expected_configuration("automation_rule", rule.id);
  auto saved = co_await core.db().save_rule(std::move(rule), expected, context::operation_id());
  if (!saved) co_return failed(saved.error());
  core.changed();
  co_return saved->to_json_value();
}

}  // namespace tovu::control::actions

namespace tovu::control::actions {

namespace {

constexpr std::uint32_t kRunPage = 50;

}  // namespace

Task<Answer> delete_automation(Core& core, params::IdParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // Read before params.id is moved into the call below.
  auto expected = context::expected_configuration("automation_rule", params.id);
  auto deleted = co_await core.db().delete_rule(std::move(params.id), expected, context::operation_id());
  if (!deleted) co_return failed(deleted.error());
  core.changed();
  co_return json::Value(nullptr);
}

// Pages on the rows' creation time and id, the order the store keeps.
Task<Answer> get_automation_runs(Core& core, params::AutomationRunsParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // One row more than the page is asked for: 51 rows mean that more follow, while 50 or fewer
  // leave next_cursor null.
  auto runs = co_await core.db().runs_page(std::move(params.cursor), kRunPage + 1);
  if (!runs) co_return failed(runs.error());
  json::Value next(nullptr);
  if (runs->size() > kRunPage) {
    runs->resize(kRunPage);
    // Taken after the resize, so the cursor names the 50th row, the last one answered, and not the
    // extra 51st.
    const auto& last = runs->back();
    next = json::Value(json::Array{json::Value(last.created_at), json::Value(last.run.id)});
  }
  // The history may have been locked while the query was awaited, so the guard is asked again
  // before rows are answered.
  if (auto refused = guard(core)) co_return *refused;
  json::Array items;
  items.reserve(runs->size());
  for (const auto& paged : *runs) items.push_back(paged.run.to_json_value());
  json::Object page;
  page["items"] = std::move(items);
  page["next_cursor"] = std::move(next);
  co_return json::Value(std::move(page));
}

}  // namespace tovu::control::actions
