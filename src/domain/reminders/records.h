// The serialized forms of the reminder records, as kinds of the record
// framework (domain/record), so that other records nest them and every form
// is read and written the one way:
//
//   record::from_value(params["batch"], batch_table())      // a Batch
//   record::from_text(data, plan_record())                  // a stored Plan
//   record::to_text(plan, plan_record())                    // the `data` column
//   record::to_value(plan, plan_record())                   // in control answers
//
// `Schedule` is tagged by `kind` (the key may stand anywhere; also the
// positional [kind, ...]); `End`, `PlanInput`, `Batch` and the schedule
// kinds are closed; an `end` that is null or absent is the End with neither
// limit. A `Plan` is its own keys and the five keys of its PlanInput at one
// level; other keys are dropped and it has no positional form. Text forms
// list keys in declaration order with null for absent values.
#ifndef TOVU_DOMAIN_REMINDERS_RECORDS_H_
#define TOVU_DOMAIN_REMINDERS_RECORDS_H_

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/record/source.h"
#include "domain/record/table.h"
#include "domain/reminders/batch.h"
#include "domain/reminders/plan.h"
#include "domain/reminders/schedule.h"

namespace tovu::domain::reminders {

class ScheduleRecord {
 public:
  using value_type = Schedule;
  using by_reference = void;
  Result<void> read(record::Source& source, Schedule& out) const;
  void write_text(const Schedule& schedule, std::string& out) const;
  json::Value to_value(const Schedule& schedule) const;
};
const ScheduleRecord& schedule_record();

const record::Table<End>& end_table();
const record::Table<PlanInput>& plan_input_table();
const record::Table<Batch>& batch_table();

class PlanRecord {
 public:
  using value_type = Plan;
  using by_reference = void;
  Result<void> read(record::Source& source, Plan& out) const;
  void write_text(const Plan& plan, std::string& out) const;
  json::Value to_value(const Plan& plan) const;
};
const PlanRecord& plan_record();

// A batch from the body of a local HTTP API request: the whole body is the
// batch. On failure `failing_path` names the value that failed to read
// ("plans[0].title"; "." for the body itself).
Result<Batch> batch_from_body(std::string_view body, std::string& failing_path);

// The fingerprint under which a batch is created once: the SHA-256 (64
// lower-case hex digits) of its text form, keys in declared order, so that
// white space and key order of the request do not count.
std::string batch_fingerprint(const Batch& batch);

}  // namespace tovu::domain::reminders

#endif  // TOVU_DOMAIN_REMINDERS_RECORDS_H_
