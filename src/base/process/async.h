// Child processes awaited from a task: the blocking wait of process.h runs
// on the runtime's blocking pool while the task is suspended.
//
//   auto outcome = co_await process::async_run(runtime, command, std::chrono::seconds(20));
//
// A task that is cancelled (or dropped) while it waits does not wait for the
// child: the child's process group is killed and the child reaped on the
// pool, so nothing is left behind.
#ifndef TOVU_BASE_PROCESS_ASYNC_H_
#define TOVU_BASE_PROCESS_ASYNC_H_

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/process/process.h"
#include "base/runtime/runtime.h"

namespace tovu::process {

// Child::wait with `deadline`, awaited.
boost::asio::awaitable<Result<Outcome>> async_wait(runtime::Runtime& runtime, Child child,
                                                   Clock::time_point deadline);

// spawn() and async_wait() with a deadline of now + `timeout`.
boost::asio::awaitable<Result<Outcome>> async_run(runtime::Runtime& runtime, Command command,
                                                  Clock::duration timeout);

}  // namespace tovu::process

#endif  // TOVU_BASE_PROCESS_ASYNC_H_
