/* Notification banners captured while capture is on: every notification
 * another application sends to the desktop's notification server becomes
 * one record {"id", "source", "title", "body", "timestamp"} in a queue of
 * the newest 128 until the service drains it.
 *
 * tovu_notifications_enable switches capture on (non-zero) or off; it
 * returns at once and the work runs on the main queue. Switching off drops
 * the queue. tovu_notifications_drain answers the queued records as a JSON
 * array, oldest first ("[]" when there are none), and empties the queue;
 * null only when the JSON cannot be made. */
#ifndef TOVU_NATIVE_BANNERS_H_
#define TOVU_NATIVE_BANNERS_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void tovu_notifications_enable(int32_t enabled);
char* tovu_notifications_drain(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_BANNERS_H_ */
