// Caption delivery: a job shown as an on-screen caption instead of speech.
// `show` owns the caption from start to end: it checks once more that the
// caption may go up, marks the job playing in caption-only form, shows the
// panel, counts the delivery, keeps the caption up for its display time
// while checking the conditions every 200 ms, and ends the job completed
// (its playback run, or a replay's, completed as one shown without sound),
// paused or back in the queue. `finish` puts a job whose caption broke off
// back in the queue. The end of a caption releases the runtime through
// release_subtitle_runtime (rules.h).
//
//   auto shown = co_await subtitle::show(core, settings, job, notice);
#ifndef TOVU_APP_SCHEDULER_DELIVERY_SUBTITLE_H_
#define TOVU_APP_SCHEDULER_DELIVERY_SUBTITLE_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "domain/model/jobs/job.h"
#include "domain/model/settings/settings.h"

namespace tovu::app::core {
class Core;
}  // namespace tovu::app::core

namespace tovu::app::scheduler::delivery::subtitle {

inline constexpr std::string_view kCaptionInterrupted = "字幕展示被中断，等待恢复";
inline constexpr std::uint64_t kMutedDisplayMs = 6000;

struct CaptionTiming {
  std::chrono::milliseconds check{200};
  // Replaces the display time (tests).
  std::optional<std::chrono::milliseconds> display;
};

// True once a caption delivery took place and ended; false when none took
// place. `settings` is the snapshot the delivery pass decided with.
boost::asio::awaitable<Result<bool>> show(core::Core& core, domain::model::settings::Settings settings,
                                          domain::model::jobs::Job job, std::string notice,
                                          CaptionTiming timing = {});

// Requeues a job still synthesizing or playing; failures are dropped.
boost::asio::awaitable<void> finish(core::Core& core, std::string job_id);

}  // namespace tovu::app::scheduler::delivery::subtitle

#endif  // TOVU_APP_SCHEDULER_DELIVERY_SUBTITLE_H_
