/* The conventions every tovu_ function of the native bridge shares.
 *
 * Plain C linkage; text arguments are NUL-terminated UTF-8; integers and
 * statuses are signed 32-bit (0 success, -1 refused by the bridge, other
 * negative values the operating system's own status). A result the bridge
 * hands out (a JSON text, a byte buffer) is allocated with malloc and is
 * owned by the caller, who releases it with tovu_native_free. */
#ifndef TOVU_NATIVE_BRIDGE_H_
#define TOVU_NATIVE_BRIDGE_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Releases a text or buffer that a bridge function handed out; a null
 * pointer does nothing. */
void tovu_native_free(void* pointer);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_BRIDGE_H_ */
