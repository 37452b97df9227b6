/*
 * Opens a lock file in a directory, creating both if needed, and returns a move-only owner of the
 * locked descriptor.
 */
#include "instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tovu::instance {

Lock& Lock::operator=(Lock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // release empties `other`, so only one object closes the descriptor.
    fd_ = other.release();
  }
  return *this;
}

Lock::~Lock() {
  if (fd_ >= 0) ::close(fd_);
}

Result<Lock> acquire_lock(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return fail(error.message(), error.value());
  const std::filesystem::path file = directory / "instance.lock";
  // O_CLOEXEC keeps a program started later from inheriting the descriptor and holding the lock
  // on.
  Lock lock(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock.held()) {
    // Saved first, because building the message may change errno.
    const int err = errno;
    return fail(std::system_category().message(err), err);
  }
  if (::flock(lock.fd(), LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    return fail(std::system_category().message(err), err);
  }
  return lock;
}

}  // namespace tovu::instance
