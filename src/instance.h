// The instance lock of a data directory: at most one process owns its
// storage. `acquire_lock` holds an exclusive flock on D/instance.lock (mode
// 0600, never through a symbolic link) until the returned lock is dropped
// or the process ends; a lock held by any other open file of the same file
// fails at once, never waits.
#ifndef TOVU_INSTANCE_H_
#define TOVU_INSTANCE_H_

#include <filesystem>

#include "base/error.h"

namespace tovu::instance {

class Lock {
 public:
  Lock() = default;
  explicit Lock(int fd) : fd_(fd) {}
  Lock(Lock&& other) noexcept : fd_(other.release()) {}
  Lock& operator=(Lock&& other) noexcept;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock();

  int fd() const { return fd_; }
  bool held() const { return fd_ >= 0; }

 private:
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  int fd_ = -1;
};

// Creates the directory with its missing parents first. The error carries
// the failing step's errno.
Result<Lock> acquire_lock(const std::filesystem::path& directory);

}  // namespace tovu::instance

#endif  // TOVU_INSTANCE_H_
