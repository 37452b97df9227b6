/*
 * Builds the tables by which read.cpp turns the params of save_automation and get_automation_runs
 * into records, each made on first use and then shared.
 */
#include "control/params/automation.h"

#include "domain/record/table.h"

namespace tovu::control::params {

const record::Table<SaveAutomationParams>& save_automation_params_table() {
  using P = SaveAutomationParams;
  // The nested table reads `rule`, so its keys are decided there, not here.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("rule", &P::rule, domain::model::jobs::automation_rule_table())}};
  return table;
}

const record::Table<AutomationRunsParams>& automation_runs_params_table() {
  using P = AutomationRunsParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::optional("cursor", &P::cursor)}};
  return table;
}

}  // namespace tovu::control::params
