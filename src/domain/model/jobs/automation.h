// Automation rules (run a local program when an event happens) and the
// record of one such run, with their stored forms and the save check.
//
// Both records are open: a key they do not know is skipped. The text form
// (write_json) writes every key in declaration order, an absent value as
// null; the value form (to_json_value) holds the same keys in ascending byte
// order. Readers take JSON text (stored rows) or a JSON value (the `rule`
// parameter of save_automation); automation_rule_table() lets a parameter
// record nest the rule.
#ifndef TOVU_DOMAIN_MODEL_JOBS_AUTOMATION_H_
#define TOVU_DOMAIN_MODEL_JOBS_AUTOMATION_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace tovu::domain::record {
template <class R>
class Table;
}  // namespace tovu::domain::record

namespace tovu::domain::model::jobs {

// The events the service publishes to the automation store; a rule's
// `trigger` must be one of them.
inline constexpr std::array<std::string_view, 4> kAutomationTriggers = {
    "message.received", "summary.ready", "speech.completed", "presence.returned"};

// Texts the store and the runner put into AutomationRun::error.
inline constexpr std::string_view kCancelledBeforeExecution = "Cancelled before execution";
inline constexpr std::string_view kRuleChangedBeforeExecution =
    "Rule changed or was disabled before execution";
inline constexpr std::string_view kExecutionStopped =
    "Execution stopped on request; effects may already have occurred. Inspect linked "
    "resources before retrying";

struct AutomationRule {
  std::uint64_t revision = 0;
  std::string id;
  std::string name;
  std::string trigger;                   // one of kAutomationTriggers once saved
  std::optional<std::string> source_id;  // only events of this source
  bool enabled = false;
  std::string executable;  // absolute path of the program
  std::vector<std::string> args;
  std::uint64_t timeout_seconds = 0;

  static Result<AutomationRule> from_json(std::string_view text);
  static Result<AutomationRule> from_json_value(const json::Value& value);
  std::string write_json() const;
  json::Value to_json_value() const;

  bool operator==(const AutomationRule&) const = default;
};

struct AutomationRun {
  std::string id;  // shared with the run's control operation and dispatch
  std::optional<std::string> operation_id;
  std::string state;  // a control operation state; empty when never set
  std::optional<std::string> event_id;
  std::optional<std::string> rule_version;
  std::string rule_id;
  std::string rule_name;
  std::string event;  // the rule's trigger
  std::int64_t started_at = 0;
  std::optional<std::int64_t> finished_at;  // none while the run goes on
  bool success = false;
  std::string output;
  std::optional<std::string> error;

  static Result<AutomationRun> from_json(std::string_view text);
  static Result<AutomationRun> from_json_value(const json::Value& value);
  std::string write_json() const;
  json::Value to_json_value() const;

  bool operator==(const AutomationRun&) const = default;
};

const record::Table<AutomationRule>& automation_rule_table();
const record::Table<AutomationRun>& automation_run_table();

bool is_automation_trigger(std::string_view trigger);

// The check of save_automation before the program itself is looked at: a
// name that is not blank, a known trigger, an absolute executable and a
// timeout of 1 to 120 seconds, else "请填写名称、有效事件、脚本绝对路径和
// 1–120 秒超时". (integrations::automation::validate_script checks the
// program next.)
Result<void> save_check(const AutomationRule& rule);

}  // namespace tovu::domain::model::jobs

#endif  // TOVU_DOMAIN_MODEL_JOBS_AUTOMATION_H_
