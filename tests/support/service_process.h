// The real tovu-service as a child process on a short temporary data
// directory (Unix socket paths must stay within 107 bytes), watched from
// outside: its log, its files and its control socket. It ends with the test
// (support/server_process.h).
#ifndef TOVU_TESTS_SUPPORT_SERVICE_PROCESS_H_
#define TOVU_TESTS_SUPPORT_SERVICE_PROCESS_H_

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/process/process.h"
#include "base/unix_socket.h"
#include "storage/db_fixture.h"
#include "support/server_process.h"

namespace tovu::testing {

// A fresh directory under /tmp, removed with everything in it.
class ShortTempDir {
 public:
  ShortTempDir() {
    char name[] = "/tmp/tv-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~ShortTempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Polls `condition` every 10 ms until it holds or `limit` passes.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A connected Unix stream socket, or -1.
inline int connect_unix(const std::filesystem::path& path) { return unix_socket::connect(path); }

inline std::string program_path(const std::string& name) { return std::string(TOVU_TEST_BINARY_DIR) + "/" + name; }

class ServiceProcess {
 public:
  // Starts tovu-service with the arguments; standard streams captured.
  explicit ServiceProcess(std::vector<std::string> args,
                          process::Environment environment = process::copy_environment({"PATH", "LANG", "HOME"})) {
    process::Command command;
    command.program = program_path("tovu-service");
    command.arguments = std::move(args);
    command.environment = std::move(environment);
    command.output = process::Capture{};
    command.error = process::Capture{};
    auto child = ServerProcess::start(command, std::chrono::milliseconds(0));  // killed when it goes
    EXPECT_TRUE(child.has_value());
    if (child) child_.emplace(std::move(*child));
  }

  pid_t pid() const { return child_ ? child_->pid() : -1; }
  void signal(int number) const {
    if (child_) ::kill(child_->pid(), number);
  }
  process::Outcome wait(std::chrono::seconds limit = std::chrono::seconds(30)) {
    if (!child_) return {};
    auto outcome = child_->wait(process::Clock::now() + limit);
    child_.reset();
    return outcome ? *outcome : process::Outcome{};
  }

 private:
  std::optional<ServerProcess> child_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_SERVICE_PROCESS_H_
