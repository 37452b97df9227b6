// A server a test starts ends with the test: when its fixture goes, and when
// the program that started it ends without that (killed, or leaving the
// fixture alive to its end), with every helper the server started.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/fakes/dovecot.h"
#include "support/fakes/test_ca.h"
#include "support/server_process.h"
#include "support/service_process.h"

namespace tovu::testing {
namespace {

namespace fs = std::filesystem;

struct Seen {
  pid_t pid;
  pid_t group;
  std::string command;  // its arguments, joined by blanks
};

// One process as /proc shows it; nothing when it is gone or a zombie.
std::optional<Seen> look_at(const fs::path& dir) {
  try {
    std::ifstream stat(dir / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    rest >> state >> parent >> group;
    if (state == 'Z') return std::nullopt;  // ended, not yet reaped
    std::ifstream arguments(dir / "cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(arguments)), std::istreambuf_iterator<char>());
    for (char& c : command)
      if (c == '\0') c = ' ';
    return Seen{static_cast<pid_t>(std::stoi(dir.filename().string())), group, command};
  } catch (const std::exception&) {
    return std::nullopt;  // it ended while being read
  }
}

std::vector<Seen> processes() {
  std::vector<Seen> seen;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    if (auto process = look_at(entry.path())) seen.push_back(*process);
  }
  return seen;
}

// The live processes of process group `group`, and those whose arguments
// hold `text` (when given).
std::vector<Seen> left_of(pid_t group, const std::string& text = {}) {
  std::vector<Seen> left;
  for (const Seen& process : processes())
    if (process.group == group || (!text.empty() && process.command.find(text) != std::string::npos))
      left.push_back(process);
  return left;
}

std::string watchdog_of(pid_t group) { return "tovu-server-watchdog " + std::to_string(group); }

std::string listed(const std::vector<Seen>& left) {
  std::string text;
  for (const Seen& process : left) text += std::to_string(process.pid) + " " + process.command + "\n";
  return text;
}

// A forked test program: `start` runs in it and answers a line; `running`
// runs here meanwhile; then the program is killed, or ends with `_exit`,
// destroying nothing. The program's answer.
enum class Ending { killed, exits };

std::string run_program(const std::function<std::string()>& start, const std::function<void(const std::string&)>& running,
                        Ending ending) {
  int answer[2];
  int go[2];
  EXPECT_EQ(::pipe(answer), 0);
  EXPECT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(answer[0]);
    ::close(go[1]);
    std::string line;
    try {
      line = start();
    } catch (const std::exception& error) {
      line = std::string("failed: ") + error.what();
    }
    line += "\n";
    (void)!::write(answer[1], line.data(), line.size());
    char c = 0;
    (void)!::read(go[0], &c, 1);
    ::_exit(0);
  }
  ::close(answer[1]);
  ::close(go[0]);
  std::string line;
  char c = 0;
  while (::read(answer[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(answer[0]);
  running(line);
  if (ending == Ending::killed) ::kill(pid, SIGKILL);
  else (void)!::write(go[1], "x", 1);
  ::close(go[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return line;
}

// The group of the process whose arguments hold `text`, or 0.
pid_t group_of(const std::string& text) {
  pid_t group = 0;
  for (const Seen& process : processes())
    if (process.command.find(text) != std::string::npos) group = process.group;
  return group;
}

TEST(ServerProcess, ADovecotAndItsHelpersEndWithTheProgramThatStartedIt) {
  for (const Ending ending : {Ending::killed, Ending::exits}) {
    SCOPED_TRACE(ending == Ending::killed ? "killed with SIGKILL" : "ended leaving its fixture");
    pid_t group = 0;
    const std::string conf = run_program(
        [] {
          auto* server = new fakes::Dovecot(fakes::TestCa::create());  // never destroyed
          return (server->dir() / "dovecot.conf").string();
        },
        [&](const std::string& conf) {
          group = group_of(conf);
          EXPECT_TRUE(eventually([&] { return left_of(group).size() > 1; }, std::chrono::seconds(5)))
              << listed(left_of(group, conf));
        },
        ending);
    ASSERT_TRUE(conf.ends_with("/dovecot.conf")) << conf;
    ASSERT_GT(group, 0);
    EXPECT_TRUE(eventually([&] { return left_of(group, conf).empty(); }, std::chrono::seconds(20)))
        << listed(left_of(group, conf));
    EXPECT_TRUE(eventually([&] { return left_of(group, watchdog_of(group)).empty(); }, std::chrono::seconds(5)));
  }
}

// A server without a grace (tovu-service's) is killed at once.
TEST(ServerProcess, AServerWithoutAGraceIsKilledWhenTheProgramIsKilled) {
  pid_t group = 0;
  run_program(
      [] {
        auto* server = new Result<ServerProcess>(ServerProcess::start(
            {.program = "/bin/sh", .arguments = {"-c", "trap '' TERM; sleep 304 & exec sleep 305"},
             .environment = {{"PATH", "/usr/bin:/bin"}}},
            std::chrono::milliseconds(0)));
        return std::to_string(server->has_value() ? (*server)->pid() : -1);
      },
      [&](const std::string& pid) {
        group = std::stoi(pid);
        EXPECT_TRUE(eventually([&] { return left_of(group).size() == 2; }, std::chrono::seconds(5)))
            << listed(left_of(group));
      },
      Ending::killed);
  ASSERT_GT(group, 0);
  EXPECT_TRUE(eventually([&] { return left_of(group, watchdog_of(group)).empty(); }, std::chrono::seconds(5)))
      << listed(left_of(group, watchdog_of(group)));
}

TEST(ServerProcess, TheFixtureStopsItsDovecotWithEveryHelper) {
  fakes::TestCa ca = fakes::TestCa::create();
  std::string conf;
  pid_t group = 0;
  {
    fakes::Dovecot server(ca);
    conf = (server.dir() / "dovecot.conf").string();
    group = group_of(conf);
    ASSERT_GT(group, 0);
    // The master and its helpers (log, config, anvil, ...) share its group.
    EXPECT_TRUE(eventually([&] { return left_of(group).size() > 1; }, std::chrono::seconds(5)))
        << listed(left_of(group, conf));
  }
  EXPECT_EQ(listed(left_of(group, conf)), "");
  EXPECT_EQ(listed(left_of(-1, watchdog_of(group))), "");
}

// Any server: what it started in its group ends with it; one that ignores
// SIGTERM is killed after its grace, one without a grace at once.
TEST(ServerProcess, StoppingEndsTheWholeGroupAndAStubbornServerIsKilled) {
  struct Case {
    const char* script;
    std::chrono::milliseconds grace;
  };
  for (const Case& c : {Case{"sleep 300 & exec sleep 301", ServerProcess::kGrace},
                        Case{"trap '' TERM; sleep 302 & while :; do sleep 1; done", std::chrono::milliseconds(300)},
                        Case{"trap '' TERM; sleep 303 & while :; do sleep 1; done", std::chrono::milliseconds(0)}}) {
    SCOPED_TRACE(c.script);
    auto server = ServerProcess::start(
        {.program = "/bin/sh", .arguments = {"-c", c.script}, .environment = {{"PATH", "/usr/bin:/bin"}}}, c.grace);
    ASSERT_TRUE(server.has_value()) << server.error().message;
    const pid_t group = server->pid();
    ASSERT_TRUE(eventually([&] { return left_of(group).size() >= 2; }, std::chrono::seconds(5)));
    const auto started = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, c.grace + std::chrono::seconds(2));
    EXPECT_EQ(listed(left_of(group)), "");
    EXPECT_EQ(listed(left_of(-1, watchdog_of(group))), "");
  }
}

}  // namespace
}  // namespace tovu::testing
