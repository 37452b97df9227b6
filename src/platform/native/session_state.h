// The native session state the service asks for on demand: whether the
// user's session is locked (the snapshot that check-and-speak reads) and
// the switch that lets verification-code alerts come from text messages.
//
// This build has no native desktop layer: the snapshot reports logind's
// view of the session ({"locked": bool}, unlocked without logind) and the
// switch is a process-wide flag the code-alert panel will read.
#ifndef TOVU_PLATFORM_NATIVE_SESSION_STATE_H_
#define TOVU_PLATFORM_NATIVE_SESSION_STATE_H_

#include "base/json/value.h"

namespace tovu::platform::native {

// {"locked": bool}. Reads a small file: run it on the blocking pool.
json::Value snapshot();

void set_sms_code_alerts_allowed(bool allowed);
bool sms_code_alerts_allowed();

}  // namespace tovu::platform::native

#endif  // TOVU_PLATFORM_NATIVE_SESSION_STATE_H_
