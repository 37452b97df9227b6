// A server a test starts (Dovecot, tovu-service, a bus, PulseAudio, an X
// server), ended with the test however the test ends. The server runs in a
// process group of its own, as every child does. Stopping it, or destroying
// it, sends SIGTERM to the group, gives the server its grace to end, then
// kills what is left of the group and reaps the server (a grace of 0 kills
// at once). A watchdog process does the same when this process ends without
// stopping it: a fixture that lives to the end of the program, a crash, an
// abort, a SIGKILL.
//
//   auto server = testing::ServerProcess::start(command);   // Result<ServerProcess>
//   ... server->pid() ...; server->stop();                  // or let it go
//
// The watchdog is a shell whose standard input is a pipe this process holds
// open and never writes: it reads the end of its input only when this
// process is gone, and is itself killed unread when the server is stopped
// here.
#ifndef TOVU_TESTS_SUPPORT_SERVER_PROCESS_H_
#define TOVU_TESTS_SUPPORT_SERVER_PROCESS_H_

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "base/error.h"
#include "base/process/process.h"

namespace tovu::testing {

class ServerProcess {
 public:
  static constexpr std::chrono::milliseconds kGrace = std::chrono::seconds(10);

  static Result<ServerProcess> start(const process::Command& command, std::chrono::milliseconds grace = kGrace) {
    auto server = process::spawn(command);
    if (!server) return fail(std::move(server.error()));
    // It ends the group as stop() does, waiting out the grace in tenths of
    // a second, and leaves as soon as the group is gone.
    const std::string script =
        grace.count() > 0 ? "cat >/dev/null; kill -TERM -$1 2>/dev/null || exit 0; i=0; "
                            "while kill -0 -$1 2>/dev/null && [ $i -lt $2 ]; do sleep 0.1; i=$((i+1)); done; "
                            "kill -KILL -$1 2>/dev/null; exit 0"
                          : "cat >/dev/null; kill -KILL -$1 2>/dev/null; exit 0";
    process::Command watchdog{
        .program = "/bin/sh",
        .arguments = {"-c", script, "tovu-server-watchdog", std::to_string(server->pid()),
                      std::to_string(grace.count() / 100)},
        .environment = {{"PATH", "/usr/bin:/bin"}},
        .input = process::InputBytes{.bytes = "never written"}};
    auto watching = process::spawn(watchdog);
    if (!watching) {
      server->kill();
      return fail(std::move(watching.error()));
    }
    return ServerProcess(std::move(*server), std::move(*watching), grace);
  }

  ServerProcess(ServerProcess&&) noexcept = default;
  ServerProcess& operator=(ServerProcess&& other) noexcept {
    if (this != &other) {
      stop();
      server_ = std::move(other.server_);
      watchdog_ = std::move(other.watchdog_);
      grace_ = other.grace_;
    }
    return *this;
  }
  ~ServerProcess() { stop(); }

  pid_t pid() const { return server_ ? server_->pid() : -1; }
  // The server's end when it has ended (it is then reaped), without blocking.
  Result<std::optional<process::Exit>> try_wait() {
    if (!server_) return fail("no server process");
    return server_->try_wait();
  }
  // Waits until the server ends by itself (at `deadline` its group is
  // killed), with its captured streams; then stops the rest of its group.
  Result<process::Outcome> wait(process::Clock::time_point deadline) {
    if (!server_ || server_->pid() <= 0) return fail("no server process");
    auto outcome = server_->wait(deadline);
    stop();
    return outcome;
  }

  // SIGTERM to the group, up to the grace for the server to end, SIGKILL to
  // what is left of the group; the server is reaped, the watchdog dismissed.
  void stop() {
    if (server_ && server_->pid() > 0) {
      const pid_t pid = server_->pid();
      // Waited for without reaping, so that the group's id stays its own
      // until the last kill.
      const auto ended = [pid] {
        siginfo_t info{};
        return ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
      };
      if (grace_.count() > 0 && !ended()) {
        ::kill(-pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + grace_;
        while (!ended() && std::chrono::steady_clock::now() < deadline)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      server_->kill();
    }
    server_.reset();
    if (watchdog_ && watchdog_->pid() > 0) watchdog_->kill();
    watchdog_.reset();
  }

 private:
  ServerProcess(process::Child server, process::Child watchdog, std::chrono::milliseconds grace)
      : server_(std::move(server)), watchdog_(std::move(watchdog)), grace_(grace) {}

  std::optional<process::Child> server_;
  std::optional<process::Child> watchdog_;
  std::chrono::milliseconds grace_;
};

}  // namespace tovu::testing

#endif  // TOVU_TESTS_SUPPORT_SERVER_PROCESS_H_
