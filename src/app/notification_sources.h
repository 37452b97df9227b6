// The notification sources to store for the applications a user picked
// from the system application list: one new source per newly chosen
// application, or the one source being edited. Pure; storing the plan is
// the caller's.
#ifndef TOVU_APP_NOTIFICATION_SOURCES_H_
#define TOVU_APP_NOTIFICATION_SOURCES_H_

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "domain/model/jobs/source.h"
#include "domain/notification_policy/options.h"

namespace tovu::app::notification_sources {

inline constexpr std::size_t kMaxApplications = 100;

Result<std::vector<domain::model::jobs::Source>> plan(
    const std::vector<domain::model::jobs::Source>& sources, const std::vector<std::string>& bundle_ids,
    const std::optional<std::string>& editing_id, const std::vector<json::Value>& applications,
    const std::optional<domain::notification_policy::NotificationOptions>& options);

}  // namespace tovu::app::notification_sources

#endif  // TOVU_APP_NOTIFICATION_SOURCES_H_
