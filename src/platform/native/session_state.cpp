#include "platform/native/session_state.h"

#include <atomic>

#include "TovuNative/session.h"

namespace tovu::platform::native {

namespace {

std::atomic<bool> sms_code_alerts{false};

}  // namespace

json::Value snapshot() {
  json::Object state;
  state["locked"] = tovu_user_session_blocked() != 0;
  return json::Value(std::move(state));
}

void set_sms_code_alerts_allowed(bool allowed) { sms_code_alerts.store(allowed, std::memory_order_release); }

bool sms_code_alerts_allowed() { return sms_code_alerts.load(std::memory_order_acquire); }

}  // namespace tovu::platform::native
