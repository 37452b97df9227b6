// Whether the system's notification history can be read, as the
// capabilities, the notification worker and a recheck report it:
// {"available", "status", "database_status", "database", "accessibility",
//  "full_disk_access", "apps", "message", "detail"}.
//
//   json::Value status = platform::notifications::access_status(15);   // blocking
//
// Database statuses: "readable", "read_error", "unsupported_schema",
// "permission_required", "not_found"; `status` is "available" when the
// history is readable, else "banner_only" while banners are captured
// (accessibility granted), else the database status. The probe opens each
// candidate in place, read only, and never fails.
#ifndef TOVU_PLATFORM_NOTIFICATIONS_ACCESS_H_
#define TOVU_PLATFORM_NOTIFICATIONS_ACCESS_H_

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/value.h"

namespace tovu::platform::notifications {

json::Value status_value(std::string_view database_status, bool accessibility, bool full_disk_access);

// Whether the native snapshot grants accessibility (banner capture).
bool accessibility_granted();

// What a probe reads: the candidate paths and the accessibility flag.
struct AccessSources {
  std::function<std::vector<std::filesystem::path>()> candidates;
  std::function<bool()> accessibility;
};
// The system's: candidate_paths() and accessibility_granted().
AccessSources system_sources();

// One probe, uncached.
json::Value probe_access(const AccessSources& sources);

// The last status while it is younger than the caller allows (whole
// seconds elapsed below the limit; a clock that went back counts as
// fresh), else a fresh probe. Callers that come meanwhile wait for the one
// probe.
class AccessCache {
 public:
  using Clock = std::chrono::steady_clock;
  explicit AccessCache(AccessSources sources, std::function<Clock::time_point()> now = Clock::now)
      : sources_(std::move(sources)), now_(std::move(now)) {}

  json::Value status(int max_age_seconds);

 private:
  AccessSources sources_;
  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::optional<std::pair<Clock::time_point, json::Value>> slot_;
};

// The process-wide cache over the system's sources. Blocking: run it on
// the blocking pool.
json::Value access_status(int max_age_seconds);

}  // namespace tovu::platform::notifications

#endif  // TOVU_PLATFORM_NOTIFICATIONS_ACCESS_H_
