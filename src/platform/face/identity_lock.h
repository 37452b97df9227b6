// A value behind a mutex that can be tried without waiting and that breaks
// for good when an exception leaves a holder. The face module's identity
// lock and profile cache are of this kind.
//
//   auto held = lock.try_lock();          // none: held elsewhere or broken
//   auto cache = lock.lock("身份档案暂不可读");
#ifndef TOVU_PLATFORM_FACE_IDENTITY_LOCK_H_
#define TOVU_PLATFORM_FACE_IDENTITY_LOCK_H_

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"

namespace tovu::platform::face {

template <class T>
class BreakableLock {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), lock_(std::move(other.lock_)), exceptions_(other.exceptions_) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->broken_.store(true);
    }
    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class BreakableLock;
    Guard(BreakableLock& owner, std::unique_lock<std::mutex> lock)
        : owner_(&owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
    BreakableLock* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  BreakableLock() = default;
  explicit BreakableLock(T value) : value_(std::move(value)) {}

  // Waits for the lock; `broken` as the error once it broke.
  Result<Guard> lock(std::string broken) {
    Guard guard(*this, std::unique_lock(mutex_));
    if (broken_.load()) return fail(std::move(broken));
    return guard;
  }
  // The lock when it is free and whole.
  std::optional<Guard> try_lock() {
    std::unique_lock held(mutex_, std::try_to_lock);
    if (!held.owns_lock() || broken_.load()) return std::nullopt;
    return Guard(*this, std::move(held));
  }
  bool broken() const { return broken_.load(); }
  // Tests only: whole again.
  void mend() { broken_.store(false); }

 private:
  std::mutex mutex_;
  std::atomic<bool> broken_{false};
  T value_{};
};

}  // namespace tovu::platform::face

#endif  // TOVU_PLATFORM_FACE_IDENTITY_LOCK_H_
