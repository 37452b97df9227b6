// The desktop's services for the bridge's real back ends, each started by
// the test on a private address and ended with it, however the test ends
// (support/server_process.h): a bus with logind's mock, a PulseAudio server
// with null sinks, an X server without a screen. (And a session bus with a
// status-item watcher.)
// Also a way to run the main loop until something has happened. Each
// server says whether it came up (ready()).
#ifndef TOVU_TESTS_NATIVE_DESKTOP_SERVERS_H_
#define TOVU_TESTS_NATIVE_DESKTOP_SERVERS_H_

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TovuNative/session.h"
#include "base/process/process.h"
#include "../support/server_process.h"  // also from the benchmarks

namespace tovu::testing::desktop {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline bool eventually(const std::function<bool()>& met, std::chrono::milliseconds limit = 5000ms) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!met()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Runs the main loop until `met` holds (checked on the main thread) or the
// limit passes; whether it held.
inline bool run_until(std::function<bool()> met, std::chrono::milliseconds limit = 5000ms) {
  struct Check {
    std::function<bool()> met;
    std::chrono::steady_clock::time_point deadline;
    bool finished = false;
    bool held = false;
  };
  auto check = std::make_shared<Check>(Check{std::move(met), std::chrono::steady_clock::now() + limit});
  std::atomic<bool> running{true};
  std::thread ticker([&running, check] {
    while (running.load()) {
      tovu_session_dispatch(
          [](void* context) {
            auto* held = static_cast<std::shared_ptr<Check>*>(context);
            Check& c = **held;
            if (!c.finished && (c.met() || std::chrono::steady_clock::now() >= c.deadline)) {
              c.finished = true;
              c.held = c.met();
              tovu_session_stop();
            }
            delete held;
          },
          new std::shared_ptr<Check>(check));
      std::this_thread::sleep_for(10ms);
    }
  });
  tovu_session_run();
  running.store(false);
  ticker.join();
  return check->held;
}

// Runs `work` on a thread of its own while the main loop runs (so that
// what it asks of the main thread is served); whether it ended in time.
inline bool serve_while(const std::function<void()>& work, std::chrono::milliseconds limit = 20000ms) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  const bool ended = run_until([&] { return done.load(); }, limit);
  worker.join();
  return ended;
}

struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name) {
    path = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

inline process::Environment with_path(process::Environment more) {
  process::Environment environment = process::copy_environment({"PATH"});
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

inline std::optional<process::Child> start(const std::string& program, std::vector<std::string> args,
                                           process::Environment environment) {
  process::Command command;
  command.program = program;
  command.arguments = std::move(args);
  command.environment = std::move(environment);
  auto child = process::spawn(command);
  if (!child) return std::nullopt;
  return std::move(*child);
}

// A server of the test: killed when it goes, or when the test program ends
// without that.
inline std::optional<ServerProcess> start_server(const std::string& program, std::vector<std::string> args,
                                                 process::Environment environment) {
  auto server = ServerProcess::start(
      {.program = program, .arguments = std::move(args), .environment = std::move(environment)},
      std::chrono::milliseconds(0));
  if (!server) return std::nullopt;
  return std::move(*server);
}

inline process::Outcome run_tool(const std::string& program, std::vector<std::string> args,
                                 process::Environment environment) {
  process::Command command;
  command.program = program;
  command.arguments = std::move(args);
  command.environment = std::move(environment);
  command.output = process::Capture{};
  command.error = process::Capture{};
  auto outcome = process::run(command, std::chrono::seconds(20));
  return outcome ? *outcome : process::Outcome{};
}

// A private bus standing for the system bus, with python3-dbusmock's logind
// on it; this process's DBUS_SYSTEM_BUS_ADDRESS points at it meanwhile.
class LogindBus {
 public:
  LogindBus() : dir_("tovu-logind") {
    const fs::path socket = dir_.path / "system_bus";
    address_ = "unix:path=" + socket.string();
    bus_ = start_server("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address_},
                        with_path({}));
    if (!bus_ || !eventually([&] { return fs::exists(socket); })) return;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    mock_ = start_server("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "logind"},
                         with_path({{"DBUS_SYSTEM_BUS_ADDRESS", address_}}));
    ready_ = mock_ && eventually(
                          [&] { return call("/org/freedesktop/login1", "org.freedesktop.DBus.Peer.Ping", {}).exit.success(); },
                          10000ms);
  }
  bool ready() const { return ready_; }
  ~LogindBus() {
    mock_.reset();
    bus_.reset();
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }

  process::Outcome call(const std::string& path, const std::string& method, std::vector<std::string> args) {
    std::vector<std::string> all = {"call", "--system", "--dest", "org.freedesktop.login1", "--object-path", path,
                                    "--method", method};
    all.insert(all.end(), args.begin(), args.end());
    return run_tool("/usr/bin/gdbus", std::move(all), with_path({{"DBUS_SYSTEM_BUS_ADDRESS", address_}}));
  }
  // A signal of logind's manager, sent by the mock itself.
  bool emit_manager(const std::string& name, const std::string& value) {
    return call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock.EmitSignal",
                {"org.freedesktop.login1.Manager", name, "b", "[<" + value + ">]"})
        .exit.success();
  }

 private:
  TempDir dir_;
  bool ready_ = false;
  std::string address_;
  std::optional<ServerProcess> bus_;
  std::optional<ServerProcess> mock_;
};

// A PulseAudio server on a private socket with the sinks "speaker" (the
// machine's own, the default) and "other", and the input "mic"; this
// process's PULSE_SERVER points at it meanwhile.
class PulseServer {
 public:
  PulseServer() : dir_("tovu-pulse") {
    const fs::path socket = dir_.path / "native";
    const fs::path config = dir_.path / "default.pa";
    {
      std::FILE* file = std::fopen(config.c_str(), "w");
      std::fprintf(file,
                   "load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n"
                   "load-module module-null-sink sink_name=speaker sink_properties=device.form_factor=internal\n"
                   "load-module module-null-sink sink_name=other\n"
                   "load-module module-null-source source_name=mic\n"
                   "set-default-sink speaker\n",
                   socket.c_str());
      std::fclose(file);
    }
    server_ = "unix:" + socket.string();
    environment_ = with_path({{"HOME", dir_.path.string()},
                              {"PULSE_RUNTIME_PATH", (dir_.path / "run").string()},
                              {"PULSE_STATE_PATH", (dir_.path / "state").string()},
                              {"PULSE_SERVER", server_}});
    daemon_ = start_server("/usr/bin/pulseaudio",
                           {"-n", "-F", config.string(), "--daemonize=no", "--exit-idle-time=-1",
                            "--disable-shm=yes", "--use-pid-file=no", "--system=no", "--log-target=stderr"},
                           environment_);
    ::setenv("PULSE_SERVER", server_.c_str(), 1);
    ready_ = daemon_ && eventually([&] { return pactl({"info"}).exit.success(); }, 10000ms);
  }
  bool ready() const { return ready_; }
  ~PulseServer() {
    daemon_.reset();
    ::unsetenv("PULSE_SERVER");
  }

  process::Outcome pactl(std::vector<std::string> args) { return run_tool("/usr/bin/pactl", std::move(args), environment_); }
  std::optional<process::Child> client(const std::string& program, std::vector<std::string> args) {
    return start(program, std::move(args), environment_);
  }

 private:
  TempDir dir_;
  bool ready_ = false;
  std::string server_;
  process::Environment environment_;
  std::optional<ServerProcess> daemon_;
};

// Xvfb on a display of its own; this process's DISPLAY points at it
// meanwhile.
class XServer {
 public:
  XServer() {
    // Another test program may take the same number at the same moment:
    // the server that holds the lock is the one whose pid the lock names,
    // and a server that lost the race ends, so the next number is tried.
    for (int number = 90 + ::getpid() % 50; number < 200 && !ready_; ++number) {
      if (!display_free(number)) continue;
      display_ = ":" + std::to_string(number);
      socket_ = "/tmp/.X11-unix/X" + std::to_string(number);
      server_ = start_server("/usr/bin/Xvfb", {display_, "-nolisten", "tcp", "-screen", "0", "640x480x24"},
                             with_path({}));
      if (!server_) return;
      bool ended = false;
      ready_ = eventually(
          [&] {
            auto exit = server_->try_wait();
            if (!exit || *exit) {
              ended = true;
              return true;
            }
            return lock_holder(number) == server_->pid() && fs::exists(socket_);
          },
          10000ms) &&
          !ended;
      if (!ready_) server_.reset();
    }
    ::setenv("DISPLAY", display_.c_str(), 1);
  }
  bool ready() const { return ready_; }
  // Free: no server holds the number. A lock left by a server that was
  // killed names a process that is gone; Xvfb replaces such a lock itself.
  static bool display_free(int number) {
    if (!fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
      return !fs::exists("/tmp/.X11-unix/X" + std::to_string(number));
    }
    const pid_t pid = lock_holder(number);
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
  }
  // The pid the display's lock file names, or 0.
  static pid_t lock_holder(int number) {
    std::ifstream in("/tmp/.X" + std::to_string(number) + "-lock");
    long pid = 0;
    if (!(in >> pid) || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
  }
  ~XServer() {
    server_.reset();
    ::unsetenv("DISPLAY");
  }

  process::Outcome xdotool(std::vector<std::string> args) {
    return run_tool("/usr/bin/xdotool", std::move(args), with_path({{"DISPLAY", display_}}));
  }

 private:
  bool ready_ = false;
  std::string display_;
  fs::path socket_;
  std::optional<ServerProcess> server_;
};

// A private bus standing for the session bus, with or without a status-item
// watcher (python3-dbusmock's, which records the registrations); this
// process's DBUS_SESSION_BUS_ADDRESS points at it meanwhile.
class SessionBus {
 public:
  explicit SessionBus(bool watcher) : dir_("tovu-session-bus") {
    const fs::path socket = dir_.path / "bus";
    address_ = "unix:path=" + socket.string();
    bus_ = start_server("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address_},
                        with_path({}));
    if (!bus_ || !eventually([&] { return fs::exists(socket); })) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    ready_ = !watcher || start_watcher();
  }
  // Puts a StatusNotifierWatcher on the bus (as a panel that starts late);
  // whether it answers.
  bool start_watcher() {
    watcher_ = start_server("/usr/bin/python3",
                            {"-m", "dbusmock", "--session", "org.kde.StatusNotifierWatcher",
                             "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher"},
                            environment());
    auto answers = [&] {
      return gdbus({"call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                    "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Mock.AddMethod", "",
                    "RegisterStatusNotifierItem", "s", "", ""})
          .exit.success();
    };
    return watcher_ && eventually(answers, 10000ms);
  }
  ~SessionBus() {
    watcher_.reset();
    bus_.reset();
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  bool ready() const { return ready_; }
  const std::string& address() const { return address_; }

  process::Outcome gdbus(std::vector<std::string> args) {
    return run_tool("/usr/bin/gdbus", std::move(args), environment());
  }
  // The bus name the watcher was given by the first registration (empty
  // before one).
  std::string registered_item() {
    const auto calls = gdbus({"call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path",
                              "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Mock.GetMethodCalls",
                              "RegisterStatusNotifierItem"});
    const auto at = calls.output.find("org.kde.StatusNotifierItem-");
    if (at == std::string::npos) return {};
    return calls.output.substr(at, calls.output.find('\'', at) - at);
  }
  // A method call on the item's own bus name.
  process::Outcome call_item(const std::string& name, const std::string& path, std::vector<std::string> method) {
    std::vector<std::string> args = {"call", "--session", "--dest", name, "--object-path", path, "--method"};
    args.insert(args.end(), method.begin(), method.end());
    return gdbus(std::move(args));
  }

 private:
  process::Environment environment() {
    return with_path({{"DBUS_SESSION_BUS_ADDRESS", address_}, {"LC_ALL", "C.UTF-8"}});
  }

  TempDir dir_;
  std::string address_;
  bool ready_ = false;
  std::optional<ServerProcess> bus_;
  std::optional<ServerProcess> watcher_;
};

}  // namespace tovu::testing::desktop

#endif  // TOVU_TESTS_NATIVE_DESKTOP_SERVERS_H_
