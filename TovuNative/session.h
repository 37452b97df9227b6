/* The application loop of the service's main thread, its main-queue
 * dispatch, the session actions (termination requests) and the desktop
 * session's state (lock, sleep, displays).
 *
 * tovu_session_run runs GLib's default main context on the calling (main)
 * thread until tovu_session_stop; jobs submitted with tovu_session_dispatch
 * and the stop run in submission order, and any GLib loop of the main
 * thread serves them. The first tovu_session_set_actions installs the
 * signal handling: from then on SIGTERM and SIGINT no longer end the process
 * but reach the action callback, on the main thread, with code 4. Before it
 * both keep their default action. A shutdown of the computer, seen while
 * the service delays it, also reaches the callback with code 4; the stop
 * then lets the shutdown go on. */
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

typedef void (*tovu_block_fn)(void);
typedef void (*tovu_activity_fn)(void);

/* Starts watching the desktop session (logind's session and computer, the
 * screen saver, input on the X display) once; returns at once, the watches
 * start when the main loop runs. A second call does nothing. */
void tovu_native_initialize(void);

/* The block callback runs on the main thread whenever the session becomes
 * blocked (screen locked, computer or displays asleep, session not the
 * active one), and at once when it is blocked at registration. Registering
 * again replaces it; null clears it. */
void tovu_set_block_callback(tovu_block_fn callback);

/* Adds an activity callback: the bridge's own windows gained or lost the
 * focus, or the status menu opened. Every registration stays. */
void tovu_set_activity_callback(tovu_activity_fn callback);

/* 1 when the session is blocked, 0 otherwise; without a system bus, logind
 * or a session the session counts as not blocked. Any thread. */
int32_t tovu_user_session_blocked(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_SESSION_H_ */
