/*
 * Forwards signals from a handler to a process-wide pipe, which `watch` creates on its first
 * successful call and later calls reuse.
 */
#include "base/signal_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tovu::signal_pipe {
namespace {

int pipe_ends[2] = {-1, -1};

void on_signal(int number) {
  // `write` may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = static_cast<char>(number);
  (void)!::write(pipe_ends[1], &byte, 1);
  errno = saved;
}

}  // namespace

int watch(std::initializer_list<int> signals, int flags) {
  if (pipe_ends[0] < 0 && ::pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | flags;
  for (int number : signals) ::sigaction(number, &action, nullptr);
  return pipe_ends[0];
}

void drain(int fd) {
  char buffer[64];
  // The non-blocking end makes `read` fail once the pipe is empty, which ends the loop.
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace tovu::signal_pipe
