// The player actions of the core: what stops, pauses or resumes whatever is
// being delivered now (the control method player_action), stopping one
// named job, and the interruption that cuts playback off and puts the job
// back in line. The audio player's stop and pause wait for the audio
// thread, so they run on the pool for blocking work; the player actions
// are ordered by the core's playback lock, the runtime lock is held only
// for the in-memory steps and never across a storage call.
//
//   co_await playback::player_action(core, "pause");
#ifndef TOVU_APP_CORE_PLAYBACK_PLAYER_H_
#define TOVU_APP_CORE_PLAYBACK_PLAYER_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::core::playback {

inline constexpr std::string_view kUnknownPlayerAction = "未知播放操作";

// "stop", "skip", "pause" or "resume" (byte for byte) of whatever is being
// delivered; any other word is kUnknownPlayerAction. The job written is the
// current job (an ended, handled or deleted one is left alone), else the
// caption on screen or the paused caption.
boost::asio::awaitable<Result<void>> player_action(Core& core, std::string action);

// Delivery's resume of the audio output, ordered against the player
// actions like them: a stop meets it before or after, never between the
// stop's audio call and its runtime step (the resume would then fail on
// the halted output and end the job as failed rather than stopped).
boost::asio::awaitable<Result<void>> resume_delivery(Core& core, bool duck_other_audio);

// Stops the delivery of that job when it is the one being delivered (and
// drops its caption either way). Writes no job and signals nothing.
boost::asio::awaitable<Result<void>> stop_current(Core& core, std::string job_id);

// Cuts off what is being delivered without waiting for the audio thread;
// the job that was current goes back in line waiting for `reason` (an
// ended or handled job keeps its status).
boost::asio::awaitable<Result<void>> interrupt_playback(Core& core, std::string reason);

}  // namespace tovu::app::core::playback

#endif  // TOVU_APP_CORE_PLAYBACK_PLAYER_H_
