/* The caption panel: the item being spoken or shown as text, at the top of
 * the screen, revealed character by character, with "稍后提醒我", "跳过",
 * "已处理" and a close button carrying the countdown ring.
 *
 * tovu_caption_present takes {"id", "source", "text", "subtitle_only",
 * "notice" (string, null or absent), "is_reminder", "duration_ms"} and
 * answers 1 when it decoded (the presentation is queued on the main queue),
 * 0 otherwise. tovu_caption_hide queues a hide reported "dismissed";
 * tovu_caption_finished marks the shown caption with that id finished (its
 * countdown starts; with no window to show it in, it is over at once);
 * tovu_caption_set_action_callback queues the callback (null removes it).
 * Every call may come from any thread and none waits.
 *
 * The callback runs on the main thread with (action, caption id): "skip",
 * "handled", "close", "remind:<ms since the epoch>", "choose-reminder-time"
 * or "dismissed" (countdown over, finished without a window, hidden, or the
 * session blocked when it was to be shown). A caption replaced by a newer
 * one is not reported. */
#ifndef TOVU_NATIVE_CAPTION_H_
#define TOVU_NATIVE_CAPTION_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*tovu_caption_action_fn)(const char* action, const char* caption_id);

int32_t tovu_caption_present(const char* json);
void tovu_caption_hide(void);
void tovu_caption_set_action_callback(tovu_caption_action_fn callback);
void tovu_caption_finished(const char* caption_id);

#ifdef __cplusplus
}
#endif

#endif /* TOVU_NATIVE_CAPTION_H_ */
