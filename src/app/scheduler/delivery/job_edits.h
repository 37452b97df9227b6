// The single-job writes of a playing job's delivery, each one storage
// transaction that stamps `updated_at` and keeps briefings in step, and
// the write that settles a job taken off the player so it is never left
// "playing" or "synthesizing" with nobody delivering it.
#ifndef TOVU_APP_SCHEDULER_DELIVERY_JOB_EDITS_H_
#define TOVU_APP_SCHEDULER_DELIVERY_JOB_EDITS_H_

#include <boost/asio/awaitable.hpp>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler::delivery {

inline constexpr std::string_view kOtherLanguageHold =
    "这条播报使用其他语言；切回原语言可继续，邮件回顾也可按当前语言重新检查范围";
inline constexpr std::string_view kNextPartWait = "等待下一语音片段";
inline constexpr std::string_view kPolicyRecheck = "播放条件已改变";

// Paused unless ended; a job already paused is not written at all, so a
// held pause does not rewrite the job at every supervision pass.
boost::asio::awaitable<Result<void>> pause_edit(core::Core& core, std::string job_id);
// A paused job plays again.
boost::asio::awaitable<Result<void>> resume_edit(core::Core& core, std::string job_id);
// Back to the queue for the next part, unless ended or handled.
boost::asio::awaitable<Result<void>> next_part_edit(core::Core& core, std::string job_id);
// Delivery mode "audio".
boost::asio::awaitable<Result<void>> spoken_edit(core::Core& core, std::string job_id);
// "expired" whatever the status was.
boost::asio::awaitable<Result<void>> expire_edit(core::Core& core, std::string job_id);

// Why a job was taken off the player.
enum class Stopped {
  replay_origin,  // the job it replays is gone or changed
  policy,         // the notification policy no longer allows it, or it could not be read
};
// Writes a stopped job on unless it is gone, ended or handled: a replay
// whose origin changed is cancelled; a policy stop queues the job again,
// due now, so the pass applies the policy. The change signal on a write.
boost::asio::awaitable<Result<void>> settle_stopped(core::Core& core, std::string job_id, Stopped why);

}  // namespace tovu::app::scheduler::delivery

#endif  // TOVU_APP_SCHEDULER_DELIVERY_JOB_EDITS_H_
