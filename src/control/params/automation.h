// Parameter records of the automation methods (delete_automation takes an
// IdParams, common.h).
//
// The `rule` of save_automation is read by the AutomationRule record's own
// table; the save check ("请填写名称、有效事件、脚本绝对路径和 1–120 秒超时")
// is the handler's, after the read.
#ifndef TOVU_CONTROL_PARAMS_AUTOMATION_H_
#define TOVU_CONTROL_PARAMS_AUTOMATION_H_

#include <optional>

#include "control/params/common.h"
#include "domain/model/jobs/automation.h"

namespace tovu::control::params {

// save_automation.
struct SaveAutomationParams {
  domain::model::jobs::AutomationRule rule;
  bool operator==(const SaveAutomationParams&) const = default;
};

// get_automation_runs.
struct AutomationRunsParams {
  std::optional<Cursor> cursor;  // answer the runs after this position
  bool operator==(const AutomationRunsParams&) const = default;
};

const record::Table<SaveAutomationParams>& save_automation_params_table();
const record::Table<AutomationRunsParams>& automation_runs_params_table();

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_AUTOMATION_H_
