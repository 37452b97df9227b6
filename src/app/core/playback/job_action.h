// The job actions: the one way anything outside the delivery worker changes
// a single job for the user (the control method job_action, the caption
// panel's actions, the local API's cancel). Each call names one job and one
// action; after the change, a briefing being delivered whose members no
// longer hold is stopped, and the core's watchers are told.
//
//   co_await playback::job_action(core, job_id, "skip");
#ifndef TOVU_APP_CORE_PLAYBACK_JOB_ACTION_H_
#define TOVU_APP_CORE_PLAYBACK_JOB_ACTION_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core::playback {

inline constexpr std::string_view kUnknownJobAction = "未知任务操作";
inline constexpr std::string_view kInTimeline = "消息已归入返回简报，请播放该简报";

// "caption-time:…", "play", "replay", "play_original", "pause", "skip",
// "retry", "snooze", "cancel", "archive", "restore", "delete", "handled" or
// "unhandled", compared byte for byte; anything else is kUnknownJobAction.
boost::asio::awaitable<Result<void>> job_action(Core& core, std::string job_id, std::string action);

}  // namespace tovu::app::core::playback

#endif  // TOVU_APP_CORE_PLAYBACK_JOB_ACTION_H_
