// What runs beside the core once it has started: the background workers,
// started in their fixed order, and the native session's screen-lock and
// input-activity callbacks with the lock-screen task.
//
//   auto workers = app::core::spawn_workers(core);         // join handles, in start order
//   app::core::install_native_callbacks(core);             // once; later calls keep the first core
//   app::core::on_screen_locked();                          // from the native session's thread
#ifndef TOVU_APP_CORE_WORKERS_H_
#define TOVU_APP_CORE_WORKERS_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string_view>
#include <vector>

#include "base/runtime/runtime.h"

namespace tovu::app::core {
class Core;

inline constexpr std::string_view kLockedInterruption = "锁屏或休眠中断，恢复后从头播报";

// Starts the workers that this build has through the core's background
// tasks, each holding its own reference to the core, and answers their
// handles in start order (presence, calendar, delivery, summary,
// translation, notification collection, retention, live SMS, automation,
// mail). A stopping task set drops them and still answers a handle each.
std::vector<::tovu::runtime::TaskHandle> spawn_workers(std::shared_ptr<Core> core);

// The screen was locked or the machine goes to sleep: presence locked,
// history locked for everyone, the playing job back to the queue to be
// spoken again from its start, and the return-briefing backlog marked.
boost::asio::awaitable<void> lock_screen_task(std::shared_ptr<Core> core);

// Keeps a weak reference to the core for the two native callbacks (the
// first call wins).
void install_native_callbacks(const std::shared_ptr<Core>& core);
// The native callbacks: with the core still alive, the screen lock stops
// the audio at once and starts the lock-screen task (its handle is not
// kept); input activity wakes the activity waiters. Otherwise nothing.
void on_screen_locked();
void on_input_activity();

}  // namespace tovu::app::core

#endif  // TOVU_APP_CORE_WORKERS_H_
