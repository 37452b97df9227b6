#include "domain/reminders/schedule.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "base/time/civil.h"
#include "base/time/civil_text.h"
#include "base/time/zone.h"
#include "domain/reminders/times.h"

namespace tovu::domain::reminders {

namespace {

constexpr std::string_view kIntervalMessage = "重复间隔应在 1 分钟到 365 天之间";
constexpr std::string_view kTimeRangeMessage = "时间超出范围";
constexpr std::string_view kDateRangeMessage = "日期超出范围";
constexpr std::string_view kZoneMessage = "时区无效，请使用 Asia/Shanghai 等 IANA 时区";
constexpr std::string_view kStartDateMessage = "开始日期无效";
constexpr std::string_view kTimesCountMessage = "每天需要 1 到 24 个提醒时刻";

constexpr std::uint32_t kMaxEveryMinutes = 525'600;  // 365 days
constexpr std::size_t kMaxDailyTimes = 24;
constexpr int kSearchDays = 370;

using Occurrence = Result<std::optional<std::int64_t>>;

Occurrence next_once(const Schedule::Once& once, std::int64_t now) {
  auto at = parse_instant(once.at);
  if (!at) return fail(at.error());
  if (*at >= now) return *at;
  return std::nullopt;
}

// The first of start + k * period (k >= 0) at or after now. The distance from
// the start is taken exactly (it always fits in 64 unsigned bits), so a start
// and a now far apart never give an occurrence before now; only a result past
// the signed 64-bit range is refused.
Occurrence next_interval(const Schedule::Interval& interval, std::int64_t now) {
  if (interval.every_minutes < 1 || interval.every_minutes > kMaxEveryMinutes) {
    return fail(std::string(kIntervalMessage));
  }
  auto start = parse_instant(interval.start_at);
  if (!start) return fail(start.error());
  const std::uint64_t period = std::uint64_t{interval.every_minutes} * 60'000;
  if (now <= *start) return *start;
  const std::uint64_t behind = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(*start);
  const std::uint64_t steps = behind / period + (behind % period != 0 ? 1 : 0);
  const __int128 next = static_cast<__int128>(*start) + static_cast<__int128>(steps) * period;
  if (next > std::numeric_limits<std::int64_t>::max()) return fail(std::string(kTimeRangeMessage));
  return static_cast<std::int64_t>(next);
}

Occurrence next_daily(const Schedule::Daily& daily, std::int64_t now) {
  auto zone = timefmt::zone(daily.timezone);
  if (!zone) return fail(std::string(kZoneMessage));
  auto starts_on = timefmt::parse_date(daily.starts_on);
  if (!starts_on) return fail(std::string(kStartDateMessage));
  if (daily.times.empty() || daily.times.size() > kMaxDailyTimes) return fail(std::string(kTimesCountMessage));
  std::vector<timefmt::TimeOfDay> times;
  times.reserve(daily.times.size());
  for (const std::string& text : daily.times) {
    auto time = parse_daily_time(text);
    if (!time) return fail(time.error());
    times.push_back(*time);
  }
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());

  if (!timefmt::to_civil(now)) return fail(std::string(kTimeRangeMessage));
  auto local_now = timefmt::to_local(*zone, now);
  if (!local_now) return fail(std::string(kTimeRangeMessage));
  const timefmt::CivilDate first_day = std::max(local_now->local.date, *starts_on);

  for (int i = 0; i < kSearchDays; ++i) {
    auto day = timefmt::add_days(first_day, i);
    if (!day) return fail(std::string(kDateRangeMessage));
    for (const timefmt::TimeOfDay& time : times) {
      auto instants = timefmt::from_local(*zone, {*day, time.hour, time.minute, 0, 0});
      if (!instants) return fail(std::string(kDateRangeMessage));
      if (instants->kind == timefmt::LocalTimeKind::nonexistent) continue;
      if (instants->earlier >= now) return instants->earlier;
    }
  }
  return std::nullopt;
}

Result<bool> same_instant(const std::string& a, const std::string& b) {
  auto first = parse_instant(a);
  if (!first) return fail(first.error());
  auto second = parse_instant(b);
  if (!second) return fail(second.error());
  return *first == *second;
}

}  // namespace

Result<std::optional<std::int64_t>> Schedule::next(std::int64_t now) const {
  if (const auto* once = std::get_if<Once>(&kind)) return next_once(*once, now);
  if (const auto* interval = std::get_if<Interval>(&kind)) return next_interval(*interval, now);
  return next_daily(std::get<Daily>(kind), now);
}

Result<bool> Schedule::same_timing(const Schedule& other) const {
  if (kind.index() != other.kind.index()) return false;
  if (const auto* once = std::get_if<Once>(&kind)) return same_instant(once->at, std::get<Once>(other.kind).at);
  if (const auto* interval = std::get_if<Interval>(&kind)) {
    const auto& theirs = std::get<Interval>(other.kind);
    if (interval->every_minutes != theirs.every_minutes) return false;
    return same_instant(interval->start_at, theirs.start_at);
  }
  return std::get<Daily>(kind) == std::get<Daily>(other.kind);
}

}  // namespace tovu::domain::reminders
