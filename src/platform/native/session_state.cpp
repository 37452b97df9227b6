#include "platform/native/session_state.h"

#include <atomic>

#include "TovuNative/code_alert.h"
#include "TovuNative/session.h"
#include "TovuNative/snapshot.h"
#include "platform/native/bridge_json.h"

namespace tovu::platform::native {

namespace {

std::atomic<bool> sms_code_alerts{false};

}  // namespace

json::Value snapshot() {
  auto taken = take_json(tovu_native_snapshot());
  if (taken) return std::move(*taken);
  json::Object fallback;
  fallback["locked"] = true;
  fallback["idle_seconds"] = 0.0;
  fallback["input_source_pid"] = -1;
  fallback["input_is_synthetic"] = true;
  fallback["accessibility"] = false;
  fallback["input_monitoring"] = false;
  fallback["input_tap_active"] = false;
  fallback["camera_permission"] = "unavailable";
  fallback["camera_busy"] = false;
  fallback["microphone_busy"] = false;
  fallback["microphone_status"] = "unknown";
  fallback["microphone_detail"] = "Native bridge unavailable";
  fallback["error"] = taken.error().message;
  return json::Value(std::move(fallback));
}

void set_sms_code_alerts_allowed(bool allowed) {
  sms_code_alerts.store(allowed, std::memory_order_release);
  tovu_code_alert_set_sms_allowed(allowed ? 1 : 0);
}

bool sms_code_alerts_allowed() { return sms_code_alerts.load(std::memory_order_acquire); }

launch::GuiOpener gui_opener() {
  return {.session_blocked = [] { return tovu_user_session_blocked() != 0; }};
}

}  // namespace tovu::platform::native
