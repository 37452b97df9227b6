#include "domain/reminders/times.h"

#include <string>

#include "base/time/rfc3339.h"

namespace tovu::domain::reminders {

namespace {

constexpr std::string_view kInstantFormatMessage = "时间需要包含日期、时刻和时区，例如 2026-11-14T08:00:00+08:00";
constexpr std::string_view kDailyTimeFormatMessage = "每日时刻请使用 HH:mm 格式";
constexpr std::string_view kDailyTimeInvalidMessage = "每日时刻无效";

}  // namespace

Result<std::int64_t> parse_instant(std::string_view text) {
  auto value = timefmt::parse_rfc3339(text);
  if (!value) return fail(std::string(kInstantFormatMessage));
  return value->milliseconds();
}

Result<timefmt::TimeOfDay> parse_daily_time(std::string_view text) {
  if ((text.size() != 4 && text.size() != 5) || text.find(':') == std::string_view::npos) {
    return fail(std::string(kDailyTimeFormatMessage));
  }
  auto time = timefmt::parse_time_of_day(text, timefmt::Digits::one_or_two);
  if (!time) return fail(std::string(kDailyTimeInvalidMessage));
  return *time;
}

}  // namespace tovu::domain::reminders
