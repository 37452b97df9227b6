/* The native state snapshot: one JSON object with the session, input,
 * audio, camera, Focus and permission state (19 keys), cheap enough to take
 * every second from any thread; and whether a named output device plays
 * through the machine's built-in speaker. */
#ifndef TOVU_NATIVE_SNAPSHOT_H_
#define TOVU_NATIVE_SNAPSHOT_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A JSON text released with tovu_native_free; null when it cannot be made.
 * Also asks the main thread to refresh the input watch. */
char* tovu_native_snapshot(void);

/* 1 built-in speaker, 0 another output (or headphones), -1 unknown. A null,
 * blank or "default" name means the default device. */
int32_t tovu_output_device_builtin_state(const char* name);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_SNAPSHOT_H_ */
