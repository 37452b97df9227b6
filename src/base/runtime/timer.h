// Timers for coroutines on the runtime: sleeping, and bounding how long an
// awaited piece of work may take.
//
//   co_await runtime::sleep_for(std::chrono::milliseconds(100));
//   std::optional<Frame> frame = co_await runtime::with_timeout(capture(), 2s);
//   if (!frame) ... the deadline passed and capture() was cancelled
//
// `with_timeout` and `with_deadline` answer std::optional<T> (bool for void
// work: true when it finished). When the deadline passes first, the work is
// cancelled and awaited before the answer comes back; an exception of the
// work reaches the caller unchanged. A value the work produced is always
// answered, even when the deadline passed (or the wait was cancelled)
// while the work was handing it over: a value taken out of a channel or a
// one-shot is never dropped. All times are on the monotonic clock.
#ifndef TOVU_BASE_RUNTIME_TIMER_H_
#define TOVU_BASE_RUNTIME_TIMER_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/runtime/outcome.h"

namespace tovu::runtime {

using Clock = std::chrono::steady_clock;

boost::asio::awaitable<void> sleep_for(Clock::duration duration);
boost::asio::awaitable<void> sleep_until(Clock::time_point deadline);

// What a bounded wait answers: the value, or nothing when the deadline came
// first; a bool for work without a value.
template <class T>
using Bounded = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

namespace detail {

enum class Finish {
  in_time,    // `task` ended before the deadline
  late,       // the deadline came first; `task` was cancelled and has ended
  cancelled,  // the bounded wait itself was cancelled; `task` has ended
};

boost::asio::awaitable<Finish> finish_before(boost::asio::awaitable<void> task,
                                             Clock::time_point deadline);

}  // namespace detail

template <class T>
boost::asio::awaitable<Bounded<T>> with_deadline(boost::asio::awaitable<T> task,
                                                 Clock::time_point deadline) {
  std::optional<detail::Outcome<T>> outcome;
  const detail::Finish finish =
      co_await detail::finish_before(detail::run_into(std::move(task), outcome), deadline);
  // The work may have produced its value after the deadline's cancellation
  // found nothing left to cancel: the value is answered all the same.
  const bool produced = outcome && outcome->index() == 0;
  if (finish == detail::Finish::cancelled && !produced) detail::throw_aborted();
  if (finish == detail::Finish::late && !produced) {
    if constexpr (std::is_void_v<T>) {
      co_return false;
    } else {
      co_return std::nullopt;
    }
  }
  if constexpr (std::is_void_v<T>) {
    detail::unwrap<T>(std::move(*outcome));
    co_return true;
  } else {
    co_return detail::unwrap<T>(std::move(*outcome));
  }
}

template <class T>
boost::asio::awaitable<Bounded<T>> with_timeout(boost::asio::awaitable<T> task, Clock::duration limit) {
  return with_deadline(std::move(task), Clock::now() + limit);
}

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_TIMER_H_
