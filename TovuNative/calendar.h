/* The system calendar: its permission, the request for access and today's
 * events.
 *
 * Linux has no system calendar store the user could grant access to: the
 * permission is {"status":"restricted"}, today's events are "[]" and the
 * request does nothing. Texts are released with tovu_native_free and are
 * never null. */
#ifndef TOVU_NATIVE_CALENDAR_H_
#define TOVU_NATIVE_CALENDAR_H_

#ifdef __cplusplus
extern "C" {
#endif

char* tovu_calendar_permission(void);
void tovu_request_calendar_permission(void);
char* tovu_calendar_today_events(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_CALENDAR_H_ */
