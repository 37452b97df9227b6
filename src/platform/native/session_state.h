// The native session state the service asks for on demand: the native
// bridge's snapshot (lock, sleep, idle time, input, audio output and
// microphone, Focus, permissions), and the switch that lets
// verification-code alerts come from text messages.
//
// When the bridge gives no readable snapshot, the answer is a fixed
// fallback: locked, idle 0, no input source, no permissions, microphone
// unknown, and the reading's error under "error".
#ifndef TOVU_PLATFORM_NATIVE_SESSION_STATE_H_
#define TOVU_PLATFORM_NATIVE_SESSION_STATE_H_

#include "base/json/value.h"
#include "platform/launch/launch.h"

namespace tovu::platform::native {

// The bridge's object unchanged, or the fallback. Never fails; reads a
// small file: run it on the blocking pool or a worker.
json::Value snapshot();

// Lets the bridge show text-message codes (forbidding closes one shown);
// the last value set is kept for the service's own reads. Any thread.
void set_sms_code_alerts_allowed(bool allowed);
bool sms_code_alerts_allowed();

// Opening the GUI from the service: the lock and sleep state the bridge
// watches decide whether the session is blocked.
launch::GuiOpener gui_opener();

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_SESSION_STATE_H_
