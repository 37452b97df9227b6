/*
 * Checks a submitted batch and normalises it, stopping at the first failure. Batch::validate tests
 * the batch's own fields, then passes the plans in list order to validate_plan, which trims,
 * checks limits, resolves daily times and finally asks the schedule for its next time. The edits
 * are made on a by-value copy, so a failure leaves the caller's batch untouched.
 */
#include "domain/reminders/batch.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "base/text/unicode.h"
#include "base/text/utf8.h"
#include "domain/reminders/times.h"

namespace tovu::domain::reminders {

namespace {

constexpr std::string_view kBatchMessage = "请提供 version=1、唯一 batch_id 和 1 到 100 项计划";
constexpr std::string_view kKeyMessage = "每项计划需要不同的 key";
constexpr std::string_view kContentMessage = "请填写标题和 1 到 1000 字的提醒内容";
constexpr std::string_view kCountMessage = "提醒次数应在 1 到 10000 次之间";
constexpr std::string_view kOnceCountMessage = "单次提醒不能设置多次结束条件";

constexpr std::size_t kMaxIdBytes = 120;
constexpr std::size_t kMaxPlans = 100;
constexpr std::size_t kMaxTitle = 100;
constexpr std::size_t kMaxText = 1000;
constexpr std::uint32_t kMaxCount = 10'000;

// The byte limit applies to the untrimmed text, and the identifier is kept with its outer spaces,
// so "a" and "a " count as different keys.
bool is_identifier(std::string_view text) { return !text::trim(text).empty() && text.size() <= kMaxIdBytes; }

bool length_between(std::string_view text, std::size_t most) {
  const std::size_t count = text::scalar_count(text);
  return count >= 1 && count <= most;
}

// Replaces "@name" entries by their anchors and checks every entry in list
// order, then sorts the texts and drops repeats.
Result<void> resolve_daily_times(std::vector<std::string>& times, const std::map<std::string, std::string>& anchors) {
  for (std::string& entry : times) {
    if (entry.starts_with('@')) {
      const std::string name = entry.substr(1);
      const auto anchor = anchors.find(name);
      if (anchor == anchors.end()) return fail(fmt::format("请先指定相对时间 @{}，不会自动猜测时刻", name));
      // An anchor's value is parsed like a literal entry but not looked up again, so anchors do
      // not chain.
      entry = anchor->second;
    }
    if (auto time = parse_daily_time(entry); !time) return fail(time.error());
  }
  // std::unique drops only neighbouring repeats, hence the sort first: 21:00, 08:00, 21:00 becomes
  // 08:00, 21:00.
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return {};
}

Result<void> validate_plan(PlanInput& plan, const std::map<std::string, std::string>& anchors, std::int64_t now) {
  plan.title = std::string(text::trim(plan.title));
  plan.text = std::string(text::trim(plan.text));
  // Measured after trimming, so a title of spaces alone is refused as empty.
  if (!length_between(plan.title, kMaxTitle) || !length_between(plan.text, kMaxText)) {
    return fail(std::string(kContentMessage));
  }
  if (plan.end.count && (*plan.end.count < 1 || *plan.end.count > kMaxCount)) return fail(std::string(kCountMessage));
  if (std::holds_alternative<Schedule::Once>(plan.schedule.kind) && plan.end.count && *plan.end.count != 1) {
    return fail(std::string(kOnceCountMessage));
  }
  // Must run before next() below, which would otherwise meet unresolved "@name" entries.
  if (auto* daily = std::get_if<Schedule::Daily>(&plan.schedule.kind)) {
    if (auto resolved = resolve_daily_times(daily->times, anchors); !resolved) return resolved;
  }
  auto next = plan.schedule.next(now);
  if (!next) return fail(next.error());
  std::optional<std::int64_t> until;
  if (plan.end.until) {
    auto parsed = parse_instant(*plan.end.until);
    if (!parsed) return fail(parsed.error());
    until = *parsed;
  }
  // The end is inclusive: a next time of 1000 passes with until 1000 and fails with until 999.
  if (!*next || (until && **next > *until)) {
    return fail(fmt::format("“{}”没有未来的提醒时间，请检查开始和结束条件", plan.title));
  }
  return {};
}

}  // namespace

Result<Batch> Batch::validate(Batch batch, std::int64_t now) {
  if (batch.version != 1 || !is_identifier(batch.batch_id) || batch.plans.empty() ||
      batch.plans.size() > kMaxPlans) {
    return fail(std::string(kBatchMessage));
  }
  // The views point into the plans' keys, so validation must neither change a key nor resize the
  // list while this set is in use.
  std::set<std::string_view> keys;
  for (PlanInput& plan : batch.plans) {
    if (!is_identifier(plan.key) || !keys.insert(plan.key).second) return fail(std::string(kKeyMessage));
    if (auto checked = validate_plan(plan, batch.anchors, now); !checked) return fail(checked.error());
  }
  return batch;
}

}  // namespace tovu::domain::reminders
