// Runs a check in a forked child, for tests that change process-wide state
// (the environment, the user ID, resource limits, the service data
// directory) and must leave the test program as it was.
#ifndef TOVU_TESTS_STORAGE_CHILD_PROCESS_H_
#define TOVU_TESTS_STORAGE_CHILD_PROCESS_H_

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tovu::testing {

// `body` returns what went wrong, or the empty text when all held; the
// result comes back through a pipe. A child that dies says so.
inline std::string in_child(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    const std::string report = body();
    std::size_t done = 0;
    while (done < report.size()) {
      const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child did not exit cleanly)";
  return report;
}

// Forks a child that tells the parent of its progress through a pipe, for
// a test to kill it at a chosen point: the parent gets the child's pid (-1
// when the pipe or the fork failed) and the read end in `progress`, the
// child 0 and the write end in `tell`.
inline pid_t fork_telling(int& progress, int& tell) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid != 0) {
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      return -1;
    }
    progress = fds[0];
    return pid;
  }
  ::close(fds[0]);
  tell = fds[1];
  return 0;
}

}  // namespace tovu::testing

#endif  // TOVU_TESTS_STORAGE_CHILD_PROCESS_H_
