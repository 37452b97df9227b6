/*
 * Builds the tables that tie the keys of the reminder requests to struct members, one function per
 * record. Each table is a function-local static: the first call builds it under the language's
 * thread-safe initialization and later calls return the same object, so callers may keep the
 * reference. The pointer to member in an entry decides which field a key fills.
 */
#include "control/params/reminders.h"

#include "domain/record/table.h"
#include "domain/reminders/records.h"

namespace tovu::control::params {

const record::Table<CreateReminderParams>& create_reminder_params_table() {
  using P = CreateReminderParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("text", &P::text),
      record::required("at", &P::at)}};
  return table;
}

const record::Table<RemindersQuery>& reminders_query_table() {
  using P = RemindersQuery;
  // offset and limit stay std::optional, so the handler can tell an absent key from a sent 0;
  // include_plans is a plain bool without such a third state.
  static const record::Table<P> table{"Query", record::Unknown::refuse, {
      record::optional("offset", &P::offset),
      record::optional("limit", &P::limit),
      record::defaulted("include_plans", &P::include_plans)}};
  return table;
}

const record::Table<ReminderBatchParams>& reminder_batch_params_table() {
  using P = ReminderBatchParams;
  // The nested table reads the value under `batch`. Calling batch_table() inside the initializer
  // ensures that it is built before this table refers to it.
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("batch", &P::batch, domain::reminders::batch_table())}};
  return table;
}

const record::Table<RemindersFromTextParams>& reminders_from_text_params_table() {
  using P = RemindersFromTextParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("text", &P::text),
      record::defaulted("clarification", &P::clarification),
      record::required("timezone", &P::timezone),
      record::required("batch_id", &P::batch_id)}};
  return table;
}

const record::Table<ReminderPlanActionParams>& reminder_plan_action_params_table() {
  using P = ReminderPlanActionParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("id", &P::id),
      record::required("action", &P::action)}};
  return table;
}

const record::Table<UpdateReminderPlanParams>& update_reminder_plan_params_table() {
  using P = UpdateReminderPlanParams;
  static const record::Table<P> table{"Params", record::Unknown::refuse, {
      record::required("id", &P::id),
      record::required("plan", &P::plan, domain::reminders::plan_input_table()),
      record::required("revision", &P::revision)}};
  return table;
}

}  // namespace tovu::control::params
