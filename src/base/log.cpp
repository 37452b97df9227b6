#include "base/log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace tovu::log {
namespace {

std::atomic<Sink> installed{nullptr};

void write_all(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void set_sink(Sink sink) noexcept { installed.store(sink, std::memory_order_release); }

void to_standard_error(std::string_view line) noexcept {
  // One write for line and line feed where the line fits a small buffer,
  // so that lines of two threads do not interleave.
  char buffer[1024];
  if (line.size() < sizeof buffer) {
    line.copy(buffer, line.size());
    buffer[line.size()] = '\n';
    write_all(STDERR_FILENO, buffer, line.size() + 1);
    return;
  }
  write_all(STDERR_FILENO, line.data(), line.size());
  write_all(STDERR_FILENO, "\n", 1);
}

void write(Level level, std::string_view line) noexcept {
  if (Sink sink = installed.load(std::memory_order_acquire)) {
    sink(level, line);
    return;
  }
  to_standard_error(line);
}

}  // namespace tovu::log
