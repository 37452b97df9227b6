#include "platform/supervisor/client.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/unix_socket.h"

extern char** environ;

namespace tovu::platform::supervisor {
namespace {

// Starts the supervisor detached from this process: a session of its own,
// reparented once its starter ends.
bool start_supervisor(const std::filesystem::path& program) {
  std::string text = program.string();
  char* argv[] = {text.data(), nullptr};
  const pid_t middle = ::fork();
  if (middle < 0) return false;
  if (middle == 0) {
    ::setsid();
    if (::fork() == 0) {
      // A daemon keeps none of its starter's streams open.
      const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      ::execve(argv[0], argv, environ);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// One request; none when the supervisor closed the connection without an
// answer (it was ending and did not take the request).
Result<std::optional<Reply>> request_once(const std::vector<std::string>& argv,
                                          const std::filesystem::path& supervisor) {
  auto dir = state_dir();
  if (!dir) return fail(dir.error());
  int fd = unix_socket::connect(socket_path(*dir));
  if (fd < 0) {
    if (!start_supervisor(supervisor)) return fail("Cannot start the supervisor");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((fd = unix_socket::connect(socket_path(*dir))) < 0) {
      if (std::chrono::steady_clock::now() > deadline) return fail("Supervisor unavailable");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const std::string line = encode_request(argv);
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return fail("Supervisor request failed");
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  std::string answer;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (answer.empty()) return std::optional<Reply>{};
  if (const std::size_t end = answer.find('\n'); end != std::string::npos) answer.resize(end);
  auto reply = decode_reply(answer);
  if (!reply) return fail(reply.error());
  return std::optional<Reply>(std::move(*reply));
}

}  // namespace

Result<Reply> request(const std::vector<std::string>& argv, const std::filesystem::path& supervisor) {
  // A supervisor that ends after its last job drops requests it did not
  // read; they go to the next supervisor.
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto reply = request_once(argv, supervisor);
    if (!reply) return fail(reply.error());
    if (*reply) return std::move(**reply);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return fail("Supervisor unavailable");
}

}  // namespace tovu::platform::supervisor
