/* The computer's camera for the whole service: the camera list, a polled
 * JPEG preview named by a token that closes itself when nobody polls it for
 * more than 3 seconds, and bursts of raw BGRA frames.
 *
 * Status codes: 0 success, -1 camera access not authorized, -2 the camera is
 * in use by another application, -3 no camera (only for "default"), -4 the
 * camera cannot be started (or a burst's frames differ in size), -5 a burst
 * got fewer than 3 frames within 6 seconds, -6 the burst's buffer could not
 * be allocated, -7 a burst on the main thread, -8 the user session is
 * blocked or the capture did not keep running, -9 the camera with that
 * identifier is not connected.
 *
 * Texts are JSON released with tovu_native_free; null when the JSON cannot
 * be made. */
#ifndef TOVU_NATIVE_CAMERA_H_
#define TOVU_NATIVE_CAMERA_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* [{"id", "name", "is_default"}] in discovery order; the first is the
 * system's default. Needs no authorization. */
char* tovu_camera_devices(void);

/* Opens a preview on the camera `device_id` (or "default"):
 * {"status": 0, "session_id", "device_id", "device_name"} or {"status": code}. */
char* tovu_camera_preview_start(const char* device_id);

/* The newest frame of the preview `session_id`:
 * {"active", "image" (a JPEG data URL or null), "sequence", "error"}. */
char* tovu_camera_preview_frame(const char* session_id);

/* Stops the preview `session_id`; null stops every camera activity and
 * returns at once. */
void tovu_camera_preview_stop(const char* session_id);

/* Up to 8 frames (at least 3) of the camera `device_id`, oldest first, in
 * one malloc'd buffer of count * width * height * 4 bytes. Sets the pixel
 * pointer to null and the count to 0 first; width and height are written
 * only on success. Refuses the main thread (-7). */
int32_t tovu_camera_burst(const char* device_id, void** out_pixels, int32_t* out_width, int32_t* out_height,
                          int32_t* out_count);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_CAMERA_H_ */
