// Fair locks for coroutines: a mutual-exclusion lock and a reader-writer
// lock whose waiters are served in the order they arrived.
//
//   runtime::AsyncMutex lock;
//   auto held = co_await lock.lock();           // released when `held` ends
//
//   runtime::AsyncRwLock settings;
//   auto reading = co_await settings.read();    // many readers at once
//   auto writing = co_await settings.write();   // one writer, no readers
//
// A reader is admitted at once only while no writer holds the lock and
// nobody waits; otherwise it queues behind the waiting writer, so a stream
// of readers never starves a writer. When the lock comes free, the first
// waiter is served: a writer alone, or the run of readers at the head of the
// queue together. A wait can be cancelled (for example by `with_timeout`):
// it then holds nothing, and a grant that raced with the cancellation is
// passed on. Safe across threads; a guard may be released on any thread.
//
// A lock given a rank at construction keeps the lock order of
// base/sync/lock_order.h inside runtime tasks, checked in debug builds:
//   runtime::AsyncMutex configuration_lock_{kConfigurationRank};
#ifndef TOVU_BASE_RUNTIME_ASYNC_LOCK_H_
#define TOVU_BASE_RUNTIME_ASYNC_LOCK_H_

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <optional>

#include "base/sync/lock_order.h"

namespace tovu::runtime {

class AsyncRwLock {
 public:
  struct State;

  // One hold of the lock, read or write; releases it when destroyed.
  class Guard {
   public:
    Guard() = default;
    Guard(std::shared_ptr<State> state, bool write) : state_(std::move(state)), write_(write) {}
    Guard(Guard&& other) noexcept
        : state_(std::move(other.state_)),
          write_(other.write_)
#if TOVU_LOCK_ORDER_CHECKS
          ,
          task_(std::move(other.task_))
#endif
    {
    }
    Guard& operator=(Guard&& other) noexcept;
    ~Guard() { release(); }

    bool holds() const { return state_ != nullptr; }
    void release();

   private:
    friend struct State;
    std::shared_ptr<State> state_;
    bool write_ = false;
#if TOVU_LOCK_ORDER_CHECKS
    std::shared_ptr<sync::lock_order::TaskLocks> task_;  // the task that holds it, when ranked
#endif
  };

  AsyncRwLock();
  explicit AsyncRwLock(sync::LockRank rank);

  boost::asio::awaitable<Guard> read() const;
  boost::asio::awaitable<Guard> write() const;
  std::optional<Guard> try_read() const;
  std::optional<Guard> try_write() const;

 private:
  std::shared_ptr<State> state_;
};

class AsyncMutex {
 public:
  using Guard = AsyncRwLock::Guard;

  AsyncMutex() = default;
  explicit AsyncMutex(sync::LockRank rank) : lock_(rank) {}

  boost::asio::awaitable<Guard> lock() const { return lock_.write(); }
  std::optional<Guard> try_lock() const { return lock_.try_write(); }

 private:
  AsyncRwLock lock_;
};

}  // namespace tovu::runtime

#endif  // TOVU_BASE_RUNTIME_ASYNC_LOCK_H_
