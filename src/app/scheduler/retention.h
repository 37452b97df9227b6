// The retention task: at start and then once every hour it forgets the
// history that ended before `retention_days` ago (0 keeps everything). The
// sweep's outcome is not reported; a failed sweep is simply tried again
// at the next hour.
//
//   app::scheduler::start_retention_task(core);
#ifndef TOVU_APP_SCHEDULER_RETENTION_H_
#define TOVU_APP_SCHEDULER_RETENTION_H_

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>

#include "app/scheduler/timing.h"
#include "base/runtime/runtime.h"

namespace tovu::app::core {
class Core;
}

namespace tovu::app::scheduler {

// now − days × 86,400,000 ms; none for 0 days.
std::optional<std::int64_t> retention_cutoff(std::uint32_t days, std::int64_t now);

// One sweep under the settings in force (none for 0 days).
boost::asio::awaitable<void> sweep_once(core::Core& core, const Timing& timing);

boost::asio::awaitable<void> retention_task(std::shared_ptr<core::Core> core, Timing timing = {});

runtime::TaskHandle start_retention_task(std::shared_ptr<core::Core> core, Timing timing = {});

}  // namespace tovu::app::scheduler

#endif  // TOVU_APP_SCHEDULER_RETENTION_H_
