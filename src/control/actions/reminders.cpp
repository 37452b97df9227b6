// The reminder actions. Creating reminders goes through the core's intake,
// and plans through the reminder store; the rows whose part this build lacks
// check their input, then answer the unavailable text before any write.
#include <cstdint>
#include <vector>

#include "app/core/core.h"
#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "base/time/zone.h"
#include "control/actions/actions.h"
#include "domain/model/clock.h"
#include "domain/model/jobs/job.h"
#include "storage/db/jobs_store.h"

namespace tovu::control::actions {

namespace {

constexpr std::int64_t kLatestReminderMs = 31'622'400'000;  // 366 days
constexpr std::size_t kReminderTextMax = 1000;
constexpr std::size_t kDescriptionMax = 6000;
constexpr std::size_t kBatchIdMax = 120;
// The list form answers at most this many reminders.
constexpr std::uint32_t kListLimit = 500;

}  // namespace

Task<Answer> create_reminder(Core& core, params::CreateReminderParams params) {
  if (auto refused = guard(core)) co_return *refused;
  const auto text = text::trim(params.text);
  if (text.empty() || text::scalar_count(text) > kReminderTextMax) {
    co_return failed("请输入 1 到 1000 字的提醒内容");
  }
  const std::int64_t now = domain::model::now_ms();
  if (params.at <= now || params.at > now + kLatestReminderMs) {
    co_return failed("请选择未来一年内的提醒时间");
  }
  auto source = co_await core.db().source("local-ui");
  if (!source) co_return failed(source.error().message);
  if (!*source) co_return failed("来源不存在");
  // The core's intake is not part of this build.
  co_return unavailable();
}

Task<Answer> get_reminders(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  auto page = co_await core.db().reminder_page(kListLimit, 0, false);
  if (!page) co_return failed(page.error().message);
  co_return domain::model::jobs::to_value(page->items);
}

// No reminder plan store exists in this build: the list is empty.
Task<Answer> get_reminder_plans(Core& core) {
  if (auto refused = guard(core)) co_return *refused;
  co_return json::Value(json::Array{});
}

Task<Answer> preview_reminder_batch(Core& core, params::ReminderBatchParams) {
  if (auto refused = guard(core)) co_return *refused;
  co_return unavailable();
}

Task<Answer> preview_reminders_from_text(Core& core, params::RemindersFromTextParams params) {
  if (auto refused = guard(core)) co_return *refused;
  if (!timefmt::zone(params.timezone)) co_return failed("请选择有效的本地时区");
  if (text::trim(params.text).empty() || text::scalar_count(params.text) > kDescriptionMax ||
      text::scalar_count(params.clarification) > kDescriptionMax || params.batch_id.empty() ||
      params.batch_id.size() > kBatchIdMax) {
    co_return failed("请输入不超过 6000 字的提醒描述");
  }
  // The drafting request of the AI service is not part of this build.
  co_return failed("AI 暂时无法整理提醒，尚未创建任何计划，请稍后重试");
}

Task<Answer> create_reminder_batch(Core& core, params::ReminderBatchParams) {
  if (auto refused = guard(core)) co_return *refused;
  co_return unavailable();
}

// No plan exists before the reminder plan store does.
Task<Answer> reminder_plan_action(Core& core, params::ReminderPlanActionParams) {
  if (auto refused = guard(core)) co_return *refused;
  co_return failed("Query returned no rows");
}

Task<Answer> update_reminder_plan(Core& core, params::UpdateReminderPlanParams) {
  if (auto refused = guard(core)) co_return *refused;
  co_return failed("Query returned no rows");
}

}  // namespace tovu::control::actions
