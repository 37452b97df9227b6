/* Verification-code alerts: a small panel at the top right of the screen
 * that shows a fresh one-time code and puts it on the clipboard at once.
 *
 * tovu_code_alert_present takes {"id", "source", "subject", "code",
 * "expires_at"} (all required; an id starting "sms:" is a text message) and
 * answers 1 when the alert was shown or queued, 0 when it was refused: off
 * the main thread, malformed, a blocked desktop, a text message while those
 * are not allowed, an expired code or one more than 301 s ahead, a repeated
 * id whose code is still valid, or a code that is not 4 to 10 ASCII letters
 * and digits. Main thread only.
 *
 * tovu_code_alert_set_sms_allowed lets text-message alerts through (non-zero)
 * or forbids them, closing one that is shown; any thread (off the main
 * thread it is queued there). */
#ifndef TOVU_NATIVE_CODE_ALERT_H_
#define TOVU_NATIVE_CODE_ALERT_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t tovu_code_alert_present(const char* json);
void tovu_code_alert_set_sms_allowed(int32_t allowed);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_CODE_ALERT_H_ */
