/*
 * Passes ownership of the lock through a movable Hold: acquire waits until held_ is clear and sets
 * it, and whichever Hold still has a non-null lock_ clears it again. mutex_ guards only that flag
 * and is never kept for the length of a hold.
 */
#include "storage/env_file/save_lock.h"

#include <exception>
#include <utility>

namespace tovu::storage::env_file {

SaveLock::Hold::Hold(SaveLock& lock) : lock_(&lock), exceptions_(std::uncaught_exceptions()) {}

SaveLock::Hold::Hold(Hold&& other) noexcept
    : lock_(std::exchange(other.lock_, nullptr)), exceptions_(other.exceptions_) {}

SaveLock::Hold& SaveLock::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    release();
    lock_ = std::exchange(other.lock_, nullptr);
    exceptions_ = other.exceptions_;
  }
  return *this;
}

SaveLock::Hold::~Hold() {
  // Breaking comes before releasing, so the waiter woken by unlock already finds the lock broken.
  if (lock_ && std::uncaught_exceptions() > exceptions_) lock_->break_lock();
  release();
}

void SaveLock::Hold::release() noexcept {
  if (SaveLock* lock = std::exchange(lock_, nullptr)) lock->unlock();
}

Result<SaveLock::Hold> SaveLock::acquire() {
  std::unique_lock<std::mutex> guard(mutex_);
  released_.wait(guard, [this] { return !held_; });
  held_ = true;
  guard.unlock();
  Hold hold(*this);
  // On failure hold is destroyed here, which frees the lock and wakes the next waiter to fail
  // likewise.
  if (is_broken()) return fail("环境文件正在保存");
  return hold;
}

void SaveLock::unlock() noexcept {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    held_ = false;
  }
  released_.notify_one();
}

}  // namespace tovu::storage::env_file
