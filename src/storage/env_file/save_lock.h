// The lock that serialises every change of the managed environment file.
//
// Unlike a mutex it may be released on another thread than the one that
// took it, because a staged change keeps it from its staging until its
// owner publishes or rolls it back. It is broken for good when an exception
// leaves a region that holds it; `acquire` then fails.
#ifndef TOVU_STORAGE_ENV_FILE_SAVE_LOCK_H_
#define TOVU_STORAGE_ENV_FILE_SAVE_LOCK_H_

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/error.h"

namespace tovu::storage::env_file {

class SaveLock {
 public:
  // The lock while it lives (or until `release`); movable, not copyable.
  class Hold {
   public:
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // Releases; breaks the lock when an exception that began while it was
    // held is leaving.
    ~Hold();

    // Releases without the exception check; does nothing when released.
    void release() noexcept;

   private:
    friend class SaveLock;
    explicit Hold(SaveLock& lock);

    SaveLock* lock_;
    int exceptions_;
  };

  SaveLock() = default;
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  // Waits for the lock; "环境文件正在保存" when it is broken.
  Result<Hold> acquire();
  bool is_broken() const { return broken_.load(std::memory_order_acquire); }
  void break_lock() { broken_.store(true, std::memory_order_release); }

 private:
  void unlock() noexcept;

  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  std::atomic<bool> broken_{false};
};

}  // namespace tovu::storage::env_file

#endif  // TOVU_STORAGE_ENV_FILE_SAVE_LOCK_H_
