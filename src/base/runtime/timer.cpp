/*
 * Suspends coroutines on steady timers, and races a task against a deadline by running both in one
 * parallel group and judging by which ended first.
 */
#include "base/runtime/timer.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tovu::runtime {

namespace asio = boost::asio;

asio::awaitable<void> sleep_until(Clock::time_point deadline) {
  asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
  co_await timer.async_wait(asio::use_awaitable);
}

asio::awaitable<void> sleep_for(Clock::duration duration) {
  // The deadline counts from this call, not from the moment the result is awaited.
  return sleep_until(Clock::now() + duration);
}

namespace detail {

asio::awaitable<Finish> finish_before(asio::awaitable<void> task, Clock::time_point deadline) {
  auto executor = co_await asio::this_coro::executor;
  asio::steady_timer timer(executor, deadline);
  // The group cancels whichever of the two is still running once the other
  // ends, and completes only when both have ended.
  auto group = asio::experimental::make_parallel_group(
      asio::co_spawn(executor, std::move(task), asio::deferred), timer.async_wait(asio::deferred));
  auto [order, task_error, timer_error] =
      co_await group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  // `order[0]` is the index of the operation that ended first: 0 for the task, 1 for the timer.
  if (order[0] == 0) {
    if (task_error) std::rethrow_exception(task_error);
    co_return Finish::in_time;
  }
  // A timer that ended first with an error was cancelled from outside, not expired. The task's own
  // error is not rethrown on this path.
  co_return timer_error ? Finish::cancelled : Finish::late;
}

}  // namespace detail

}  // namespace tovu::runtime
