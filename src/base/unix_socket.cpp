/*
 * Opens a stream socket to a filesystem path. Both public functions go through connect_with and
 * differ in the socket flags and in whether the errno reaches the caller.
 */
#include "base/unix_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tovu::unix_socket {

namespace {

std::expected<int, int> connect_with(const std::filesystem::path& path, int flags) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // Equality is refused too, since the terminating NUL copied below needs a byte of its own.
  if (text.size() >= sizeof address.sun_path) return std::unexpected(ENAMETOOLONG);
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
  if (fd < 0) return std::unexpected(errno);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return std::unexpected(error);
  }
  return fd;
}

}  // namespace

int connect(const std::filesystem::path& path) { return connect_with(path, 0).value_or(-1); }

std::expected<int, int> try_connect(const std::filesystem::path& path) { return connect_with(path, SOCK_NONBLOCK); }

}  // namespace tovu::unix_socket
