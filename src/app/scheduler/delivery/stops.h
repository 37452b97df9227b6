// The two ways delivery takes a job off the player: stopping one named job
// (nothing happens when another job is being delivered) and cutting off
// whatever is delivered with a reason, which sends that job back to the
// queue. The player's own actions stop jobs the same way.
#ifndef TOVU_APP_SCHEDULER_DELIVERY_STOPS_H_
#define TOVU_APP_SCHEDULER_DELIVERY_STOPS_H_

#include <boost/asio/awaitable.hpp>

#include <string>

#include "base/error.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler::delivery {

// Clears the job's caption and paused caption; when the job is the one
// playing, stops the audio (its failure is answered), hides the caption and
// resets the playback under a new revision, without grant or manual pause.
// Writes no job and signals nothing.
boost::asio::awaitable<Result<void>> stop_current(core::Core& core, std::string job_id);

// Stops the audio at once and hides the caption; resets the playback under
// a new revision (the manual grant goes unless paused by hand); the job
// that was current goes back to the queue, due now, waiting for `reason`
// (unless ended or handled). Signals a change on success.
boost::asio::awaitable<Result<void>> interrupt_playback(core::Core& core, std::string reason);

}  // namespace tovu::app::scheduler::delivery

#endif  // TOVU_APP_SCHEDULER_DELIVERY_STOPS_H_
