// The reminder actions. Creating reminders goes through the core's intake,
// and plans through the reminder store; drafting from text needs the AI
// request this build does not make yet.
#include <cstdint>
#include <vector>

#include "app/core/core.h"
#include "base/context/context.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/time/zone.h"
#include "control/actions/actions.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "domain/model/jobs/incoming.h"
#include "domain/record/record.h"
#include "domain/reminders/batch.h"
#include "domain/reminders/records.h"
#include "storage/db/intake.h"
#include "storage/db/jobs_store.h"
#include "storage/db/reminders.h"

namespace tovu::control::actions {

namespace {

// Added to the current time as an inclusive limit, while the lower limit is exclusive: with now at
// 1,000 a time of 1,000 is refused, and 1,001 up to 31,622,401,000 is accepted.
constexpr std::int64_t kLatestReminderMs = 31'622'400'000;  // 366 days
constexpr std::size_t kReminderTextMax = 1000;
constexpr std::size_t kDescriptionMax = 6000;
// Counted in bytes, unlike the two limits above, which count Unicode scalars: an id of 40
// three-byte characters already fills it.
constexpr std::size_t kBatchIdMax = 120;
// The list form answers at most this many reminders.
constexpr std::uint32_t kListLimit = 500;
constexpr std::size_t kTitleCharacters = 80;

// Both the plan list and the batch creation answer through this helper, so a client reads one
// shape; no plans give an empty array, not null.
json::Value plan_values(const std::vector<domain::reminders::Plan>& plans) {
  json::Array values;
  values.reserve(plans.size());
  for (const auto& plan : plans) values.push_back(domain::record::to_value(plan, domain::reminders::plan_record()));
  return json::Value(std::move(values));
}

}  // namespace

Task<Answer> create_reminder(Core& core, params::CreateReminderParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // Trimming comes before counting, so blanks around the text cost nothing: 1000 characters
  // between spaces still pass, and blanks alone are refused as empty.
  const auto text = text::trim(params.text);
  if (text.empty() || text::scalar_count(text) > kReminderTextMax) {
    co_return failed("请输入 1 到 1000 字的提醒内容");
  }
  // One clock reading serves both bounds.
  const std::int64_t now = domain::model::now_ms();
  if (params.at <= now || params.at > now + kLatestReminderMs) {
    co_return failed("请选择未来一年内的提醒时间");
  }
  // The result has two layers: an error means the store failed, an empty optional means it has no
  // such source.
  auto source = co_await core.db().source("local-ui");
  if (!source) co_return failed(source.error());
  if (!*source) co_return failed("来源不存在");
  domain::model::jobs::Incoming item;
  item.text = std::string(text);
  // The title is a shortened copy of the trimmed text; the full text stays in the item.
  item.title = std::string(text::truncate_scalars(text, kTitleCharacters));
  item.ready_at_override = params.at;
  auto made = co_await core.ingest(std::move(**source), std::move(item), "reminder", std::nullopt);
  if (!made) co_return failed(made.error());
  co_return made->job.to_value();
}

Task<Answer> get_reminders(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto page = co_await core.db().reminder_page(kListLimit, 0, false);
  if (!page) co_return failed(page.error());
  co_return domain::model::jobs::to_value(page->items);
}

Task<Answer> get_reminder_plans(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto plans = co_await core.db().reminder_plans(std::nullopt);
  if (!plans) co_return failed(plans.error());
  co_return plan_values(*plans);
}

// An invalid batch is a successful answer holding validation_error, so a client can tell a batch
// to mend from a failed call. Nothing is stored here.
Task<Answer> preview_reminder_batch(Core& core, params::ReminderBatchParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // Validation and preview share this instant, so a plan accepted as future cannot become past
  // between the two steps.
  const std::int64_t now = domain::model::now_ms();
  auto valid = domain::reminders::Batch::validate(std::move(params.batch), now);
  if (!valid) {
    json::Object invalid;
    invalid["validation_error"] = valid.error().message;
    co_return json::Value(std::move(invalid));
  }
  // From here on the validated batch counts; params.batch has been moved from.
  auto entries = storage::db::reminders::previews(valid->plans, now);
  if (!entries) co_return failed(entries.error());
  json::Object preview;
  preview["batch"] = domain::record::to_value(*valid, domain::reminders::batch_table());
  preview["preview"] = json::Value(json::Array(std::move(*entries)));
  co_return json::Value(std::move(preview));
}

Task<Answer> preview_reminders_from_text(Core& core, params::RemindersFromTextParams params) {
  if (auto refused = guard(core)) co_return *refused;
  constexpr std::string_view kDescription = "Invalid reminder description";
  if (!timefmt::zone(params.timezone)) {
    co_return refused_params("timezone: unknown time zone `" + params.timezone + "`", kDescription);
  }
  // Only the blank test trims. The length test below counts the raw text, blanks included, unlike
  // create_reminder.
  if (text::trim(params.text).empty()) co_return refused_params("text: must not be blank", kDescription);
  if (text::scalar_count(params.text) > kDescriptionMax) {
    co_return refused_params("text: must be at most 6000 characters", kDescription);
  }
  // Only the length is checked, so an empty clarification passes.
  if (text::scalar_count(params.clarification) > kDescriptionMax) {
    co_return refused_params("clarification: must be at most 6000 characters", kDescription);
  }
  if (params.batch_id.empty() || params.batch_id.size() > kBatchIdMax) {
    co_return refused_params("batch_id: must be 1 to " + std::to_string(kBatchIdMax) + " bytes", kDescription);
  }
  // The drafting request of the AI service is not part of this build.
  co_return failed("AI 暂时无法整理提醒，尚未创建任何计划，请稍后重试");
}

Task<Answer> create_reminder_batch(Core& core, params::ReminderBatchParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // The fingerprint needs its own statement before the call: the batch is moved into an argument
  // there, and the order in which arguments are evaluated is not fixed.
  std::string fingerprint = domain::reminders::batch_fingerprint(params.batch);
  auto plans = co_await core.db().create_batch("local-ui", std::move(params.batch), std::move(fingerprint),
                                               context::operation_id(), domain::model::now_ms());
  if (!plans) co_return failed(plans.error());
  // Reached only once the store has accepted the batch, so a refused one announces no change.
  core.changed();
  co_return plan_values(*plans);
}

Task<Answer> reminder_plan_action(Core& core, params::ReminderPlanActionParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // The action's name is not checked here; whatever the store refuses comes back as its error.
  auto plan = co_await core.db().plan_action(std::move(params.id), std::move(params.action), std::nullopt,
                                             domain::model::now_ms());
  if (!plan) co_return failed(plan.error());
  core.changed();
  co_return domain::record::to_value(*plan, domain::reminders::plan_record());
}

Task<Answer> update_reminder_plan(Core& core, params::UpdateReminderPlanParams params) {
  if (auto refused = guard(core)) co_return *refused;
  // The client's revision goes to the store with the edit, and no plan is read here first.
  auto plan = co_await core.db().update_plan(std::move(params.id), std::move(params.plan), params.revision,
                                             std::nullopt, domain::model::now_ms(), context::operation_id());
  if (!plan) co_return failed(plan.error());
  core.changed();
  co_return domain::record::to_value(*plan, domain::reminders::plan_record());
}

}  // namespace tovu::control::actions
