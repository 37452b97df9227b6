/* The application loop of the service's main thread, its main-queue
 * dispatch and the session actions (termination requests).
 *
 * tovu_session_run serves the main queue on the calling (main) thread until
 * tovu_session_stop; jobs submitted with tovu_session_dispatch and the stop
 * run in submission order. The first tovu_session_set_actions installs the
 * signal handling: from then on SIGTERM and SIGINT no longer end the process
 * but reach the action callback, on the main thread, with code 4. Before it
 * both keep their default action. */
#ifndef TOVU_NATIVE_SESSION_H_
#define TOVU_NATIVE_SESSION_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*tovu_session_action_fn)(int32_t code);
typedef void (*tovu_dispatch_fn)(void* context);

void tovu_session_run(void);
void tovu_session_stop(void);
void tovu_session_dispatch(tovu_dispatch_fn fn, void* context);
void tovu_session_set_actions(tovu_session_action_fn callback);

/* The native observers of the desktop session. On Linux there is nothing to
 * observe without a desktop shell; kept for the calling order. */
void tovu_native_initialize(void);

/* Non-zero when the user session is locked or inactive (logind's view of
 * the session this process belongs to); 0 without logind. */
int32_t tovu_user_session_blocked(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_SESSION_H_ */
