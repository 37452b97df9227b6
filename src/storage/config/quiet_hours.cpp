/*
 * Decides whether a time of day falls in the configured quiet window, with every failure along the
 * way counting as not quiet.
 */
#include "storage/config/quiet_hours.h"

#include <time.h>

namespace tovu::storage::config {

namespace {

int minutes_of(timefmt::TimeOfDay time) { return time.hour * 60 + time.minute; }

}  // namespace

std::optional<timefmt::TimeOfDay> parse_quiet_time(std::string_view text) {
  auto time = timefmt::parse_time_of_day(text, timefmt::Digits::one_or_two);
  if (!time) return std::nullopt;
  return *time;
}

bool in_quiet_hours_at(const domain::model::settings::Settings& settings, timefmt::TimeOfDay now) {
  if (!settings.quiet_schedule_enabled) return false;
  const auto start = parse_quiet_time(settings.quiet_start);
  const auto end = parse_quiet_time(settings.quiet_end);
  if (!start || !end) return false;
  const int from = minutes_of(*start);
  const int until = minutes_of(*end);
  const int current = minutes_of(now);
  if (from == until) return false;
  // The start minute is inside the window and the end minute is outside.
  if (from < until) return current >= from && current < until;
  // Across midnight either side is enough. For 23:00 to 07:00 (1380 and 420), 23:30 (1410) passes
  // the first test, 06:59 (419) the second, and 12:00 (720) neither.
  return current >= from || current < until;
}

bool in_quiet_hours(const domain::model::settings::Settings& settings) {
  const time_t now = ::time(nullptr);
  struct tm local {};
  // Without a local time there is nothing to compare, so notifications are not held back.
  if (::localtime_r(&now, &local) == nullptr) return false;
  return in_quiet_hours_at(settings, timefmt::TimeOfDay{local.tm_hour, local.tm_min});
}

}  // namespace tovu::storage::config
