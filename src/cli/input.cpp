/*
 * Collects a descriptor's bytes in chunks until its end or until the limit is passed.
 */
#include "cli/input.h"

#include <unistd.h>

#include <cerrno>

namespace tovu::cli {

Result<std::optional<std::string>> read_input(int fd, std::size_t limit) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() <= limit) {
    // Asking for one byte beyond the limit tells input of exactly `limit` bytes, where that read
    // returns 0, from input that is too long.
    const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("Cannot read stdin", errno);
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

}  // namespace tovu::cli
