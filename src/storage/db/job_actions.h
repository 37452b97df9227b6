// The edits of playback control, applied to one stored job by
// Database::update_job (jobs_store.h): what the job action, the player
// commands, an interruption and a change of a source's rules do to a job.
// Every edit tests its guard against the job as read inside the
// transaction; a guard that fails leaves the job as it was apart from the
// new updated_at (only snooze_reminder and play refuse, writing nothing).
// The two job actions that are storage calls of their own, set_handled and
// request_retry, are in database.h.
//
//   auto edit = db::job_actions::mark_status("skipped");
//   auto done = co_await database.update_job(job_id, std::move(edit));
#ifndef TOVU_STORAGE_DB_JOB_ACTIONS_H_
#define TOVU_STORAGE_DB_JOB_ACTIONS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/db/jobs_store.h"

namespace tovu::storage::db::job_actions {

using jobs_store::JobEdit;

inline constexpr std::string_view kManualPause = jobs_store::kPausedByHand;
inline constexpr std::string_view kOnlyOpenReminders = "仅可延后未完成的提醒";
inline constexpr std::string_view kHandledUseReplay = "事项已处理，请使用重播";
inline constexpr std::string_view kRecheck = "来源规则已改变，等待重新核验";

// Any job: the status (the job action "skip", the player's "skip" and
// "stop" of the playing job), without wait reason.
JobEdit mark_status(std::string status);
// The reminder cancel of the job action: "cancelled" whatever the status
// was, without wait reason.
JobEdit cancel_reminder();
// An open job that is neither handled nor deleted: the status, without
// wait reason (the player's "skip" and "stop" while nothing plays).
JobEdit mark_open_status(std::string status);
// The playing job: "paused" / "手动暂停".
JobEdit pause_playing();
// The prepared job, when open, not handled and not deleted: likewise.
JobEdit pause_prepared();
// A paused job that is neither handled nor deleted: queued, due now.
JobEdit resume_paused();
// A reminder that is not handled, deleted or cancelled: queued at `until`
// with its spoken progress and playback run reset; else refuses with
// kOnlyOpenReminders. Any `until` is taken; its window is the caller's.
JobEdit snooze_reminder(std::int64_t until);
// An open job that is not handled: queued, due now, waiting for `reason`.
JobEdit requeue_interrupted(std::string reason);
// An open job that is not handled, taken off the player after its source's
// rules changed: queued (pending_summary without text), due now, kRecheck.
JobEdit requeue_for_recheck();
// The play of a job in place (the job actions "play" and "replay" of a job
// that can still be spoken): due now, without error, wait reason or
// expiry, queued (pending_summary for a briefing or event without text);
// refuses a handled job with kHandledUseReplay.
JobEdit play();
// The job's event ids, replaced in the given order (the original text of
// a notification played as a new item keeps the events it came from).
JobEdit set_event_ids(std::vector<std::string> event_ids);

}  // namespace tovu::storage::db::job_actions

#endif  // TOVU_STORAGE_DB_JOB_ACTIONS_H_
