// A change signal: a version counter that wakes its waiters when it moves.
//
// `notify()` raises the version by one and wakes every coroutine and every
// plain thread that waits. A waiter names the version it has already seen and
// returns as soon as the counter is past it, so a change that happened while
// nobody waited is not missed. A worker that keeps its last seen version
// therefore gets one merged wake-up for any number of changes ("single-permit"
// use); a waiter that reads the current version just before it waits is woken
// only by later changes ("wake all current waiters" use).
//
// Safe to use from any thread. The coroutine wait can be cancelled (for
// example by `with_timeout`); cancelling it consumes nothing.
#ifndef TOVU_BASE_RUNTIME_CHANGE_SIGNAL_H_
#define TOVU_BASE_RUNTIME_CHANGE_SIGNAL_H_

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tovu::runtime {

class ChangeSignal {
 public:
  ChangeSignal();
  ~ChangeSignal();
  ChangeSignal(const ChangeSignal&) = delete;
  ChangeSignal& operator=(const ChangeSignal&) = delete;

  std::uint64_t version() const;

  // Raises the version and wakes every waiter.
  void notify();

  // Returns the current version once it differs from `seen` (at once when it
  // already does). Cancellation ends the wait with operation_aborted.
  boost::asio::awaitable<std::uint64_t> wait_changed(std::uint64_t seen) const;

  // The same for a plain thread (never a runtime worker: it stops the
  // process there).
  std::uint64_t wait_changed_blocking(std::uint64_t seen) const;
  // Gives up at `deadline` and answers nothing then.
  std::optional<std::uint64_t> wait_changed_blocking_until(
      std::uint64_t seen, std::chrono::steady_clock::time_point deadline) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_CHANGE_SIGNAL_H_
