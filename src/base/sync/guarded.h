// A value behind a mutex that remembers when a holder failed.
//
//   sync::Guarded<Registry> registry;
//   auto entries = registry.lock("IMAP refresh registry is unavailable");
//   if (!entries) return fail(entries.error());
//   (*entries)->insert(...);
//
// The lock becomes poisoned when an exception leaves the region that holds
// it (seen by the guard's destructor) or when a holder calls `poison()`
// because it left the value half changed. From then on `lock()` fails with
// the caller's message (or a fixed one); callers that may use the value
// anyway take `lock_anyway()`. The poison stays for the life of the value.
//
// A guard is never held across a suspension point (a co_await): the task
// may resume on another thread, which must not release the mutex, and other
// tasks of the first thread would block on it meanwhile. Debug builds check
// this: a guard that ends on another thread than the one that took it stops
// the process.
//
// A lock given a rank at construction keeps the lock order of
// base/sync/lock_order.h, checked in debug builds:
//   sync::Guarded<Settings> settings_{kSettingsRank, std::move(initial)};
#ifndef TOVU_BASE_SYNC_GUARDED_H_
#define TOVU_BASE_SYNC_GUARDED_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "base/error.h"
#include "base/log.h"
#include "base/sync/lock_order.h"

namespace tovu::sync {

template <class T>
class Guarded {
 public:
  // Exclusive access to the value while it lives.
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_(other.exceptions_),
          thread_(other.thread_) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (!owner_) return;
#ifndef NDEBUG
      if (thread_ != std::this_thread::get_id()) {
        log::error("SYNC_GUARD_CROSSED_THREADS; detail=a guard ended on another thread than its own");
        std::abort();
      }
      lock_order::thread_released(owner_->rank_, owner_);
#endif
      if (std::uncaught_exceptions() > exceptions_) owner_->poison_now();
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

    // Marks the lock broken: the value was left in a state others must not trust.
    void poison() const { owner_->poison_now(); }

    // Waits on `condition` with the lock released meanwhile. After it returns
    // the lock is held again; check `is_poisoned()` of the owner if another
    // holder may have failed during the wait.
    template <class Clock, class Duration>
    std::cv_status wait_until(std::condition_variable& condition,
                              std::chrono::time_point<Clock, Duration> deadline) {
      return condition.wait_until(lock_, deadline);
    }
    void wait(std::condition_variable& condition) { condition.wait(lock_); }

   private:
    friend class Guarded;
    explicit Guard(Guarded& owner)
        : owner_(&owner),
          lock_(owner.ordered_mutex()),
          exceptions_(std::uncaught_exceptions()),
          thread_(std::this_thread::get_id()) {
#if TOVU_LOCK_ORDER_CHECKS
      lock_order::thread_took(owner.rank_, &owner);
#endif
    }

    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
    std::thread::id thread_;  // checked in debug builds
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  explicit Guarded([[maybe_unused]] LockRank rank) : value_() {
#if TOVU_LOCK_ORDER_CHECKS
    rank_ = rank;
#endif
  }
  Guarded([[maybe_unused]] LockRank rank, T value) : value_(std::move(value)) {
#if TOVU_LOCK_ORDER_CHECKS
    rank_ = rank;
#endif
  }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // The guard, or `message` as the error when the lock is poisoned.
  Result<Guard> lock(std::string message = "lock unavailable: an earlier holder failed while holding it") {
    Guard guard(*this);
    if (poisoned_.load(std::memory_order_acquire)) return fail(std::move(message));
    return guard;
  }

  // The guard even when the lock is poisoned.
  Guard lock_anyway() { return Guard(*this); }

  bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

 private:
  void poison_now() { poisoned_.store(true, std::memory_order_release); }

  // The mutex, once the lock order allows taking it.
  std::mutex& ordered_mutex() {
#if TOVU_LOCK_ORDER_CHECKS
    lock_order::check(rank_, lock_order::current_task());
#endif
    return mutex_;
  }

  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
#if TOVU_LOCK_ORDER_CHECKS
  LockRank rank_;
#endif
};

}  // namespace tovu::sync

#endif  // TOVU_BASE_SYNC_GUARDED_H_
