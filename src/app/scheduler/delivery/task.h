// The delivery worker: one delivery pass after another until the core
// stops, sleeping between passes 250 ms while something plays or a caption
// is shown, otherwise until the earliest wake time (a queued job's ready
// time, an active reminder plan's next time, the end of a timed mute) held
// within 100 ms..5 s; a change of the core ends the sleep early, also one
// announced while the pass ran.
#ifndef TOVU_APP_SCHEDULER_DELIVERY_TASK_H_
#define TOVU_APP_SCHEDULER_DELIVERY_TASK_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/scheduler/delivery/pass.h"
#include "base/error.h"
#include "base/runtime/runtime.h"

namespace tovu::app::core {
class Core;
}
namespace tovu::storage::db {
class Database;
}

namespace tovu::app::scheduler::delivery {

// The earliest ready time of a queued job that is neither deleted nor
// handled, or next time of an active plan of an enabled source; none.
boost::asio::awaitable<Result<std::optional<std::int64_t>>> next_wake_at(const storage::db::Database& db);

// The sleep after a pass when nothing plays: `due` is the wake time.
std::chrono::milliseconds idle_delay(std::optional<std::int64_t> due, std::int64_t now, bool worked);

boost::asio::awaitable<void> task(std::shared_ptr<core::Core> core, PassHooks hooks = {});

// Starts the task among the core's background tasks; answers its handle.
runtime::TaskHandle start_task(std::shared_ptr<core::Core> core, PassHooks hooks = {});

}  // namespace tovu::app::scheduler::delivery

#endif  // TOVU_APP_SCHEDULER_DELIVERY_TASK_H_
