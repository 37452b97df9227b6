#include "domain/reminders/records.h"

#include <utility>
#include <vector>

#include "base/digest.h"
#include "domain/record/record.h"
#include "domain/record/tagged.h"

namespace tovu::domain::reminders {

namespace {

using record::defaulted;
using record::optional;
using record::required;

const record::Table<Schedule::Once>& once_table() {
  static const record::Table<Schedule::Once> table{
      record::Name::struct_variant("Schedule", "Once"), record::Unknown::refuse,
      {required("at", &Schedule::Once::at)}};
  return table;
}

const record::Table<Schedule::Daily>& daily_table() {
  static const record::Table<Schedule::Daily> table{
      record::Name::struct_variant("Schedule", "Daily"), record::Unknown::refuse,
      {required("timezone", &Schedule::Daily::timezone), required("starts_on", &Schedule::Daily::starts_on),
       required("times", &Schedule::Daily::times)}};
  return table;
}

const record::Table<Schedule::Interval>& interval_table() {
  static const record::Table<Schedule::Interval> table{
      record::Name::struct_variant("Schedule", "Interval"), record::Unknown::refuse,
      {required("start_at", &Schedule::Interval::start_at),
       required("every_minutes", &Schedule::Interval::every_minutes)}};
  return table;
}

using ScheduleVariant = decltype(Schedule::kind);

const record::Tagged<ScheduleVariant>& schedule_tagged() {
  static const record::Tagged<ScheduleVariant> kind{"Schedule", "kind", record::variant("once", once_table()),
                                                    record::variant("daily", daily_table()),
                                                    record::variant("interval", interval_table())};
  return kind;
}

// The fields of a stored plan around its PlanInput: the first three come
// before the PlanInput's keys in the text form, the others after them.
constexpr std::size_t kFieldsBeforeInput = 3;

const record::Table<Plan>& plan_table() {
  static const record::Table<Plan> table{
      "Plan",
      record::Unknown::skip,
      {defaulted("revision", &Plan::revision), required("id", &Plan::id), required("source_id", &Plan::source_id),
       required("emitted", &Plan::emitted), optional("next_at", &Plan::next_at), required("paused", &Plan::paused),
       required("cancelled", &Plan::cancelled), required("created_at", &Plan::created_at)},
      {.positional = false}};
  return table;
}

}  // namespace

Result<void> ScheduleRecord::read(record::Source& source, Schedule& out) const {
  return schedule_tagged().read(source, out.kind);
}

void ScheduleRecord::write_text(const Schedule& schedule, std::string& out) const {
  schedule_tagged().write_text(schedule.kind, out);
}

json::Value ScheduleRecord::to_value(const Schedule& schedule) const { return schedule_tagged().to_value(schedule.kind); }

const ScheduleRecord& schedule_record() {
  static const ScheduleRecord kind;
  return kind;
}

const record::Table<End>& end_table() {
  static const record::Table<End> table{
      "End", record::Unknown::refuse, {optional("count", &End::count), optional("until", &End::until)}};
  return table;
}

const record::Table<PlanInput>& plan_input_table() {
  static const record::Table<PlanInput> table{
      "PlanInput",
      record::Unknown::refuse,
      {required("key", &PlanInput::key), required("title", &PlanInput::title), required("text", &PlanInput::text),
       required("schedule", &PlanInput::schedule, schedule_record()),
       defaulted("end", &PlanInput::end, end_table()).null_as_default()}};
  return table;
}

const record::Table<Batch>& batch_table() {
  static const record::Table<Batch> table{
      "Batch",
      record::Unknown::refuse,
      {required("version", &Batch::version), required("batch_id", &Batch::batch_id),
       defaulted("anchors", &Batch::anchors), required("plans", &Batch::plans, record::list_of(plan_input_table()))}};
  return table;
}

// The plan's own keys are read by its table as they come; the PlanInput's
// keys are held and read as one PlanInput once the object is complete (so a
// missing own key is reported first); every other key is dropped.
Result<void> PlanRecord::read(record::Source& source, Plan& out) const {
  out = Plan{};
  auto shape = source.peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != record::Shape::object) return fail(source.invalid_type(plan_table().expected()));
  if (auto entered = source.enter_object(); !entered) return entered;
  std::vector<record::HeldEntry> input;
  auto own = plan_table().read_keys(source, out, [&](std::string_view key, record::Source& from) -> Result<void> {
    if (plan_input_table().find(key) < 0) return record::Table<Plan>::skip_unknown(key, from);
    record::HeldEntry entry{std::string(key), {}};
    from.push_key(key);
    auto held = from.hold();
    if (!held) return fail(std::move(held.error()));
    from.pop();
    entry.value = *held;
    input.push_back(std::move(entry));
    return {};
  });
  if (!own) return own;
  auto inner = record::read_held(source, input, [&](record::Source& held) {
    return plan_input_table().read_object(held, out.input, record::Table<PlanInput>::skip_unknown);
  });
  if (!inner) return inner;
  return source.leave_object();
}

void PlanRecord::write_text(const Plan& plan, std::string& out) const {
  const auto fields = plan_table().fields();
  out.push_back('{');
  for (std::size_t i = 0; i < kFieldsBeforeInput; ++i) {
    if (i > 0) out.push_back(',');
    out += fields[i].key_text;
    fields[i].ops->write_text(plan, out);
  }
  bool first = false;
  plan_input_table().append_fields(plan.input, out, first);
  for (std::size_t i = kFieldsBeforeInput; i < fields.size(); ++i) {
    out.push_back(',');
    out += fields[i].key_text;
    fields[i].ops->write_text(plan, out);
  }
  out.push_back('}');
}

json::Value PlanRecord::to_value(const Plan& plan) const {
  json::Object entries;
  plan_table().insert_fields(plan, entries);
  plan_input_table().insert_fields(plan.input, entries);
  return json::Value(std::move(entries));
}

const PlanRecord& plan_record() {
  static const PlanRecord kind;
  return kind;
}

Result<Batch> batch_from_body(std::string_view body, std::string& failing_path) {
  return record::from_text_tracked(body, batch_table(), failing_path);
}

std::string batch_fingerprint(const Batch& batch) { return digest::sha256_hex(record::to_text(batch, batch_table())); }

}  // namespace tovu::domain::reminders
