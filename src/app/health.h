// The health report of a running service: whether it is ready, degraded or
// stopping, the state of each optional capability, whether its store takes
// writes (readiness.storage, with readiness.storage_reason while it does
// not), and what the session host says of itself. Reads only what it is
// given; cannot fail.
#ifndef TOVU_APP_HEALTH_H_
#define TOVU_APP_HEALTH_H_

#include <set>
#include <string>

#include "base/json/value.h"

namespace tovu::app::health {

// What the report reads of the core's runtime state and of its store.
struct RuntimeView {
  std::set<std::string> unavailable;  // components: "tray", "shortcuts"
  bool api_running = false;
  bool api_error = false;
  std::string camera_permission;
  bool camera_error = false;
  json::Value notification_access;  // {available, status}
  json::Value sms;                  // {available, status}
  bool stopping = false;
  // Why the store takes no writes ("no space left", "read-only", ...);
  // empty while it does.
  std::string storage_fault;
};

// The three switches of the settings document the report reads.
struct SettingsView {
  bool api_enabled = false;
  bool camera_assist_enabled = false;
  bool notifications_enabled = false;
};

json::Value report(const json::Value& host_status, const RuntimeView& runtime, const SettingsView& settings,
                   bool workers, bool sms_configured);

}  // namespace tovu::app::health

#endif  // TOVU_APP_HEALTH_H_
