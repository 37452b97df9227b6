// What the benchmarks that listen to the real service share: a child
// process with its output on a pipe, the environment handed to children,
// the monitor of the PulseAudio server's default sink read as it arrives
// (the first sound after an item was sent), the tests' PulseAudio server
// with that recorder, a temporary tree and a process's memory from
// /proc/<pid>/smaps_rollup.
#ifndef TOVU_BENCH_AUDIBLE_H_
#define TOVU_BENCH_AUDIBLE_H_

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/native/desktop_servers.h"

namespace tovu::bench {

using AudibleClock = std::chrono::steady_clock;

inline constexpr int kRate = 48000;
inline constexpr int kLoud = 64;  // |sample| above this is sound (s16)

inline double ms(AudibleClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A child with its standard output on a pipe (for parec's stream), or
// none; killed by pid.
struct Piped {
  pid_t pid = -1;
  int out = -1;
  Piped(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out = fds[0];
  }
  ~Piped() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (out >= 0) ::close(out);
  }
};

inline std::vector<std::string> environment_with(std::vector<std::string> more) {
  std::vector<std::string> env;
  for (const char* name : {"PATH", "LANG", "PULSE_SERVER"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

// The monitor of the default sink, read as it arrives: the time of the
// first loud frame after arm(), and of the last loud one.
class Recorder {
 public:
  Recorder()
      : parec_({"/usr/bin/parec", "--device=speaker.monitor", "--raw", "--format=s16le", "--rate=48000",
                "--channels=1", "--latency-msec=2"},
               environment_with({})) {
    reader_ = std::thread([this] { loop(); });
  }
  ~Recorder() {
    running_ = false;
    reader_.join();
  }
  bool streaming() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return frames_ > kRate / 10; });
  }
  void arm() {
    std::lock_guard lock(mutex_);
    first_.reset();
  }
  std::optional<AudibleClock::time_point> first(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return first_.has_value(); });
    return first_;
  }
  // Waits until nothing was heard for `quiet` (at most `limit`).
  void await_silence(AudibleClock::duration quiet, AudibleClock::duration limit) {
    const auto end = AudibleClock::now() + limit;
    while (AudibleClock::now() < end) {
      {
        std::lock_guard lock(mutex_);
        if (AudibleClock::now() - last_loud_ >= quiet) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  void loop() {
    std::vector<std::int16_t> buffer(4096);
    pollfd watched{parec_.out, POLLIN, 0};
    while (running_) {
      if (::poll(&watched, 1, 100) <= 0) continue;
      const ssize_t got = ::read(parec_.out, buffer.data(), buffer.size() * 2);
      if (got <= 0) break;
      const AudibleClock::time_point at = AudibleClock::now();
      const std::size_t n = static_cast<std::size_t>(got) / 2;
      std::lock_guard lock(mutex_);
      frames_ += n;
      for (std::size_t i = 0; i < n; ++i) {
        if (std::abs(static_cast<int>(buffer[i])) <= kLoud) continue;
        const auto heard = at - std::chrono::microseconds(static_cast<std::int64_t>((n - i) * 1'000'000 / kRate));
        last_loud_ = at;
        if (!first_) {
          first_ = heard;
          changed_.notify_all();
        }
        break;
      }
      changed_.notify_all();
    }
  }

  Piped parec_;
  std::thread reader_;
  std::atomic<bool> running_{true};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t frames_ = 0;
  std::optional<AudibleClock::time_point> first_;
  AudibleClock::time_point last_loud_{};
};

// A PulseAudio server of its own (its default sink "speaker") and the
// recorder of that sink's monitor; `unready` says what did not start.
struct Listening {
  testing::desktop::PulseServer pulse;
  std::optional<Recorder> recorder;
  std::string unready;
  Listening() {
    if (!pulse.ready()) {
      unready = "PulseAudio did not start";
      return;
    }
    recorder.emplace();
    if (!recorder->streaming()) unready = "parec gave no stream";
  }
};

struct TempTree {
  std::filesystem::path root;
  explicit TempTree(const char* pattern) {
    std::string name = pattern;
    if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp");
    root = name;
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

inline double rollup_mib(pid_t pid, std::string_view key) {
  std::istringstream text(read_text("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  std::string line;
  while (std::getline(text, line))
    if (line.starts_with(key)) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

}  // namespace tovu::bench

#endif  // TOVU_BENCH_AUDIBLE_H_
