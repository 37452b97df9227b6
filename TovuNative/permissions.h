/* The permissions presence detection needs, as one JSON object:
 * {"camera": status word, "accessibility": bool, "input_monitoring": bool};
 * and the requests for them, which on Linux have nothing to ask (there is no
 * prompt), so they return at once and change nothing. */
#ifndef TOVU_NATIVE_PERMISSIONS_H_
#define TOVU_NATIVE_PERMISSIONS_H_

#ifdef __cplusplus
extern "C" {
#endif

/* A JSON text released with tovu_native_free; null when it cannot be made. */
char* tovu_permissions_snapshot(void);

void tovu_request_camera_permission(void);
void tovu_request_accessibility_permission(void);
void tovu_request_input_monitoring_permission(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_PERMISSIONS_H_ */
