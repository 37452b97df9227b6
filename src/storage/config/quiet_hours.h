// The quiet schedule: whether the user's quiet hours are in force now.
//
// `quiet_start` and `quiet_end` are local times of day: an hour 0 to 23 and
// a minute 0 to 59, one or two digits each, joined by ":" and nothing else
// ("7:05" and "07:05" are the same time; "23:00:00" is none). They compare
// as minutes since midnight. A start before the end is a window within one
// day, [start, end); otherwise the window runs across midnight. Equal times,
// a switched-off schedule or a time that does not read give no quiet hours.
// `in_quiet_hours` reads the current local time.
#ifndef TOVU_STORAGE_CONFIG_QUIET_HOURS_H_
#define TOVU_STORAGE_CONFIG_QUIET_HOURS_H_

#include <optional>
#include <string_view>

#include "base/time/civil_text.h"
#include "domain/model/settings/settings.h"

namespace tovu::storage::config {

std::optional<timefmt::TimeOfDay> parse_quiet_time(std::string_view text);

bool in_quiet_hours_at(const domain::model::settings::Settings& settings, timefmt::TimeOfDay now);
bool in_quiet_hours(const domain::model::settings::Settings& settings);

}  // namespace tovu::storage::config

#endif  // TOVU_STORAGE_CONFIG_QUIET_HOURS_H_
