/*
 * Maps automation rules and runs to and from JSON, and checks a rule before it is saved. One table
 * per record serves all four of its conversions, so reading and writing agree on the keys. The
 * readers do not call save_check, so a rule that has been read may still fail it.
 */
#include "domain/model/jobs/automation.h"

#include <algorithm>

#include "base/text/unicode.h"
#include "domain/record/record.h"

namespace tovu::domain::model::jobs {

namespace record = domain::record;

const record::Table<AutomationRule>& automation_rule_table() {
  // Keep the entries in the order of the struct's members: the text form writes its keys in that
  // order.
  static const record::Table<AutomationRule> table{
      "AutomationRule",
      record::Unknown::skip,
      {record::defaulted("revision", &AutomationRule::revision),
       record::required("id", &AutomationRule::id),
       record::required("name", &AutomationRule::name),
       record::required("trigger", &AutomationRule::trigger),
       record::optional("source_id", &AutomationRule::source_id),
       record::required("enabled", &AutomationRule::enabled),
       record::required("executable", &AutomationRule::executable),
       record::required("args", &AutomationRule::args),
       record::required("timeout_seconds", &AutomationRule::timeout_seconds)}};
  return table;
}

const record::Table<AutomationRun>& automation_run_table() {
  // Each entry ties a key to its member. A member added to AutomationRun without an entry here
  // would be lost on a round trip through JSON, while operator== would still compare it.
  static const record::Table<AutomationRun> table{
      "AutomationRun",
      record::Unknown::skip,
      {record::required("id", &AutomationRun::id),
       record::optional("operation_id", &AutomationRun::operation_id),
       record::defaulted("state", &AutomationRun::state),
       record::optional("event_id", &AutomationRun::event_id),
       record::optional("rule_version", &AutomationRun::rule_version),
       record::required("rule_id", &AutomationRun::rule_id),
       record::required("rule_name", &AutomationRun::rule_name),
       record::required("event", &AutomationRun::event),
       record::required("started_at", &AutomationRun::started_at),
       record::optional("finished_at", &AutomationRun::finished_at),
       record::required("success", &AutomationRun::success),
       record::required("output", &AutomationRun::output),
       record::optional("error", &AutomationRun::error)}};
  return table;
}

Result<AutomationRule> AutomationRule::from_json(std::string_view text) {
  return record::from_text(text, automation_rule_table());
}
Result<AutomationRule> AutomationRule::from_json_value(const json::Value& value) {
  return record::from_value(value, automation_rule_table());
}
std::string AutomationRule::write_json() const {
  return record::to_text(*this, automation_rule_table());
}
json::Value AutomationRule::to_json_value() const {
  return record::to_value(*this, automation_rule_table());
}

Result<AutomationRun> AutomationRun::from_json(std::string_view text) {
  return record::from_text(text, automation_run_table());
}
Result<AutomationRun> AutomationRun::from_json_value(const json::Value& value) {
  return record::from_value(value, automation_run_table());
}
std::string AutomationRun::write_json() const {
  return record::to_text(*this, automation_run_table());
}
json::Value AutomationRun::to_json_value() const {
  return record::to_value(*this, automation_run_table());
}

bool is_automation_trigger(std::string_view trigger) {
  // Whole strings are compared byte by byte: "summary.ready" matches, "Summary.Ready" or
  // "summary.ready " does not.
  return std::find(kAutomationTriggers.begin(), kAutomationTriggers.end(), trigger) !=
         kAutomationTriggers.end();
}

Result<void> save_check(const AutomationRule& rule) {
  // The name is trimmed for the test alone; the rule is const and keeps its name as given. Of the
  // path, the leading slash is what counts here: "bin/run" fails, "/opt/run" passes whether or not
  // such a file exists. Both timeout bounds are included, so 1 and 120 pass while 0 and 121 fail.
  const bool valid = !text::trim(rule.name).empty() && is_automation_trigger(rule.trigger) &&
                     rule.executable.starts_with('/') && rule.timeout_seconds >= 1 &&
                     rule.timeout_seconds <= 120;
  // One text covers every failed condition, so the caller does not learn which field was wrong.
  if (!valid) return fail("请填写名称、有效事件、脚本绝对路径和 1–120 秒超时");
  return {};
}

}  // namespace tovu::domain::model::jobs
