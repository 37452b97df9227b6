// Parameter records of the reminder methods.
//
// get_reminders reads a record named "Query" (RemindersQuery here, beside
// the control server's operations Query); its handler takes an absent
// `limit` as 50 and an absent `offset` as 0. The `batch` and `plan` keys
// are read by the closed Batch and PlanInput tables of domain::reminders and
// validated by their handlers after the read.
#ifndef TOVU_CONTROL_PARAMS_REMINDERS_H_
#define TOVU_CONTROL_PARAMS_REMINDERS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "control/params/common.h"
#include "domain/reminders/batch.h"
#include "domain/reminders/plan.h"

namespace tovu::control::params {

// create_reminder.
struct CreateReminderParams {
  std::string text;
  std::int64_t at = 0;  // due time, ms since the Unix epoch
  bool operator==(const CreateReminderParams&) const = default;
};

// get_reminders.
struct RemindersQuery {
  std::optional<std::uint32_t> offset;  // first entry of the page
  std::optional<std::uint32_t> limit;   // page size
  bool include_plans = false;           // also answer the reminder plans
  bool operator==(const RemindersQuery&) const = default;
};

// create_reminder_batch, preview_reminder_batch.
struct ReminderBatchParams {
  domain::reminders::Batch batch;
  bool operator==(const ReminderBatchParams&) const = default;
};

// preview_reminders_from_text.
struct RemindersFromTextParams {
  std::string text;           // free text to turn into reminders
  std::string clarification;  // the user's answer to a clarifying question
  std::string timezone;       // the user's time zone
  std::string batch_id;       // identifier of the batch to build
  bool operator==(const RemindersFromTextParams&) const = default;
};

// reminder_plan_action.
struct ReminderPlanActionParams {
  std::string id;      // the plan
  std::string action;  // name of the plan action
  bool operator==(const ReminderPlanActionParams&) const = default;
};

// update_reminder_plan.
struct UpdateReminderPlanParams {
  std::string id;  // the plan
  domain::reminders::PlanInput plan;  // the edited plan
  std::uint64_t revision = 0;         // the plan revision the edit was based on
  bool operator==(const UpdateReminderPlanParams&) const = default;
};

const record::Table<CreateReminderParams>& create_reminder_params_table();
const record::Table<RemindersQuery>& reminders_query_table();
const record::Table<ReminderBatchParams>& reminder_batch_params_table();
const record::Table<RemindersFromTextParams>& reminders_from_text_params_table();
const record::Table<ReminderPlanActionParams>& reminder_plan_action_params_table();
const record::Table<UpdateReminderPlanParams>& update_reminder_plan_params_table();

}  // namespace tovu::control::params

#endif  // TOVU_CONTROL_PARAMS_REMINDERS_H_
