/*
 * Reads and writes a plan and its run as one flat object, though they are two structs with a table
 * each. Reading sorts the incoming keys in a single pass: the plan's go straight into the result,
 * the run's are held back and read afterwards. Both writers merge the two tables again, so no key
 * may stand in both.
 */
#include "domain/mail_review/review_plan.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/record/kinds.h"
#include "domain/record/table.h"

namespace tovu::domain::mail_review {
namespace {

using record::optional;
using record::required;

// The run's keys stand after this many of the plan's own.
constexpr std::size_t kFieldsBeforeRun = 2;

// The entry order matters: write_text splits this list by position at kFieldsBeforeRun, so a key
// put in before `reused` moves the place of the run's keys unless that constant changes too.
const record::Table<ReviewPlan>& plan_table() {
  static const record::Table<ReviewPlan> table{
      "ReviewPlan",
      record::Unknown::skip,
      {required("analysis_started", &ReviewPlan::analysis_started), required("scope_id", &ReviewPlan::scope_id),
       required("reused", &ReviewPlan::reused), optional("summary_job", &ReviewPlan::summary_job),
       required("can_summarize", &ReviewPlan::can_summarize),
       optional("summary_status", &ReviewPlan::summary_status)},
      {.positional = false}};
  return table;
}

}  // namespace

// The plan's own keys are read by its table as they come; the run's keys
// are held and read as one ReviewRun once the object is complete, so a
// missing key of the plan is reported before one of the run.
Result<void> ReviewPlanRecord::read(record::Source& source, ReviewPlan& out) const {
  // Clears what an earlier read left in `out`. The plan's keys are then filled in directly, so
  // after a failure `out` may be partly set.
  out = ReviewPlan{};
  auto shape = source.peek();
  if (!shape) return fail(std::move(shape.error()));
  if (*shape != record::Shape::object) return fail(source.invalid_type(plan_table().expected()));
  if (auto entered = source.enter_object(); !entered) return entered;
  std::vector<record::HeldEntry> run;
  auto own = plan_table().read_keys(source, out, [&](std::string_view key, record::Source& from) -> Result<void> {
    // A key neither table knows is skipped; one of the run's is held with its value, unjudged for
    // now.
    if (review_run_table().find(key) < 0) return record::Table<ReviewPlan>::skip_unknown(key, from);
    record::HeldEntry entry{std::string(key), {}};
    // The key is pushed while its value is taken and popped only on success, so a failure returns
    // with the key still in place.
    from.push_key(key);
    auto held = from.hold();
    if (!held) return fail(std::move(held.error()));
    from.pop();
    entry.value = *held;
    run.push_back(std::move(entry));
    return {};
  });
  if (!own) return own;
  auto inner = record::read_held(source, run, [&](record::Source& held) {
    return review_run_table().read_object(held, out.run);
  });
  if (!inner) return inner;
  return source.leave_object();
}

void ReviewPlanRecord::write_text(const ReviewPlan& plan, std::string& out) const {
  const auto fields = plan_table().fields();
  out.push_back('{');
  for (std::size_t i = 0; i < kFieldsBeforeRun; ++i) {
    if (i > 0) out.push_back(',');
    out += fields[i].key_text;
    fields[i].ops->write_text(plan, out);
  }
  // False because two keys are already written, so the run's first key also needs a comma before
  // it.
  bool first = false;
  review_run_table().append_fields(plan.run, out, first);
  // Goes on at index 2, `reused`, and ends with `summary_status`.
  for (std::size_t i = kFieldsBeforeRun; i < fields.size(); ++i) {
    out.push_back(',');
    out += fields[i].key_text;
    fields[i].ops->write_text(plan, out);
  }
  out.push_back('}');
}

json::Value ReviewPlanRecord::to_value(const ReviewPlan& plan) const {
  json::Object entries;
  plan_table().insert_fields(plan, entries);
  review_run_table().insert_fields(plan.run, entries);
  return json::Value(std::move(entries));
}

const ReviewPlanRecord& review_plan_record() {
  static const ReviewPlanRecord kind;
  return kind;
}

}  // namespace tovu::domain::mail_review
