// Reminders from playback: the answer of a caption's "remind me later"
// choice (a new reminder item with the job's title and text, or the
// reminder job itself moved), and moving an unfinished reminder to a new
// due time, which also stops it and drops its grants.
//
//   co_await playback::reschedule_reminder(core, id, now + kSnoozeMs);
#ifndef TOVU_APP_CORE_PLAYBACK_REMINDERS_H_
#define TOVU_APP_CORE_PLAYBACK_REMINDERS_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>

#include "app/core/playback/caption_time.h"
#include "base/error.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core::playback {

// `remainder` is the action text after "caption-time:". The selection held
// by the runtime (its caption_time_picker: [job id, token]) must be this
// job's and this token's; "cancel" closes it, a time in the window makes
// the reminder and then closes it.
boost::asio::awaitable<Result<void>> schedule_caption_reminder(Core& core, std::string job_id,
                                                               std::string remainder);
// The same reminder at `at` (ms since the epoch) without a selection: a
// caption's fixed "remind me later" choice. "请选择未来一年内的提醒时间"
// unless now < at <= now + 366 days.
boost::asio::awaitable<Result<void>> schedule_caption_reminder_at(Core& core, std::string job_id, std::int64_t at);

// Stops the job, drops its grants and queues it at `due`; refuses with
// "仅可延后未完成的提醒" anything but an open reminder (the job is stopped
// all the same).
boost::asio::awaitable<Result<void>> reschedule_reminder(Core& core, std::string job_id, std::int64_t due);

}  // namespace tovu::app::core::playback

#endif  // TOVU_APP_CORE_PLAYBACK_REMINDERS_H_
