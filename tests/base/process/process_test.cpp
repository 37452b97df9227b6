/*
 * Runs real child processes, mostly short shell scripts, and checks what is reported about them.
 * run starts a Command and waits for it under a time limit; spawn hands back a Child that the test
 * waits for, polls or drops itself. The outcome carries the exit code or signal, the captured
 * output and, in stopped, why the child was cut short. Several scripts sleep far longer than their
 * test allows, so a missed kill shows up as a late finish, and pid probes then look for processes
 * left behind.
 */
#include "base/process/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/process_state.h"

namespace tovu::process {
namespace {

using namespace std::chrono_literals;

// The child gets only the variables named here, so PATH is spelled out for scripts that call sleep
// or head.
Command shell(std::string script) {
  return Command{.program = "/bin/sh",
                 .arguments = {"-c", std::move(script)},
                 .environment = {{"PATH", "/usr/bin:/bin"}},
                 .output = Capture{},
                 .error = Capture{}};
}

using testing::has_ended;

// Polls every 5 ms, which also works for a grandchild, where waitpid cannot be used. The state is
// read before the clock, so it is checked at least once even with a zero limit.
bool ends_within(pid_t pid, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  while (!has_ended(pid)) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// ECHILD means the pid is no longer a child of this process. A running child gives 0 and so false;
// a zombie also gives false, but this very call then reaps it, so a second call would answer true.
bool was_reaped(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(Process, ReportsHowTheChildEnded) {
  // One of code and signal is set per case. An empty code does not equal 0, so the killed shell
  // must not count as a success.
  struct Case {
    const char* script;
    std::optional<int> code;
    std::optional<int> signal;
  };
  const Case cases[] = {
      {"exit 0", 0, std::nullopt},
      {"exit 7", 7, std::nullopt},
      {"exit 255", 255, std::nullopt},
      {"kill -KILL $$", std::nullopt, SIGKILL},
  };
  for (const auto& c : cases) {
    auto outcome = run(shell(c.script), 10s);
    ASSERT_TRUE(outcome.has_value()) << c.script << ": " << outcome.error().message;
    EXPECT_EQ(outcome->exit.code, c.code) << c.script;
    EXPECT_EQ(outcome->exit.signal, c.signal) << c.script;
    EXPECT_EQ(outcome->exit.success(), c.code == 0) << c.script;
    EXPECT_EQ(outcome->stopped, Stop::none) << c.script;
  }
}

TEST(Process, ResetsSignalsThisProcessIgnores) {
  // An ignored signal stays ignored across exec. Unless it is reset in the child, the shell would
  // survive its own SIGTERM, sleep 5 s and exit normally.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGTERM, &ignore, &previous);
  auto outcome = run(shell("kill -TERM $$; sleep 5"), 10s);
  // Restored before the assertions, since a failing ASSERT leaves the test at once.
  sigaction(SIGTERM, &previous, nullptr);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->exit.signal, SIGTERM);
}

TEST(Process, GivesTheChildExactlyTheEnvironmentItNames) {
  ::setenv("TOVU_TEST_PARENT_SECRET", "must-not-leak", 1);
  Command command{.program = "/usr/bin/env",
                  .environment = {{"ONLY", "one value"}, {"SECOND", ""}},
                  .output = Capture{}};
  auto outcome = run(command, 10s);
  ::unsetenv("TOVU_TEST_PARENT_SECRET");
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->output, "ONLY=one value\nSECOND=\n");

  ::setenv("TOVU_TEST_COPIED", "yes", 1);
  // A name that is not set is left out of the copy, not added with an empty value.
  const auto copied = copy_environment({"TOVU_TEST_UNSET_NAME", "TOVU_TEST_COPIED"});
  ::unsetenv("TOVU_TEST_COPIED");
  EXPECT_EQ(copied, (Environment{{"TOVU_TEST_COPIED", "yes"}}));
}

TEST(Process, RefusesProgramsAndArgumentsThatCouldMeanSomethingElse) {
  Command relative = shell("exit 0");
  relative.program = "sh";
  EXPECT_FALSE(spawn(relative).has_value()) << "a bare name is not looked up unless asked";

  Command missing = shell("exit 0");
  missing.program = "/nonexistent/tool";
  auto failed = spawn(missing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().os_error, ENOENT);

  // The length of 15 keeps the NUL and the 8 characters after it. Passed on as a C string, the
  // script would end at the NUL and run as just "exit 0", so it is refused instead.
  Command with_nul = shell(std::string("exit 0\0; exit 3", 15));
  EXPECT_EQ(spawn(with_nul).error().os_error, EINVAL);

  Command bad_name = shell("exit 0");
  // As an environment entry this would read A=B=c, which is the variable A with the value "B=c".
  bad_name.environment.push_back({"A=B", "c"});
  EXPECT_EQ(spawn(bad_name).error().os_error, EINVAL);

  Command bad_directory = shell("exit 0");
  bad_directory.working_directory = "/nonexistent/directory";
  EXPECT_FALSE(spawn(bad_directory).has_value());
}

TEST(Process, SearchesOnlyThePathGivenToTheChild) {
  Command found = shell("exit 4");
  found.program = "sh";
  found.search_path = true;
  // The search has to get past a relative and a missing directory before it finds sh in /bin.
  found.environment = {{"PATH", "relative/dir:/nonexistent:/bin"}};
  auto outcome = run(found, 10s);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_EQ(outcome->exit.code, 4);

  found.environment = {{"PATH", "/nonexistent"}};  // this process's PATH would find it
  EXPECT_EQ(spawn(found).error().os_error, ENOENT);
}

TEST(Process, RunsInTheGivenWorkingDirectory) {
  Command command{.program = "/bin/pwd", .working_directory = "/tmp", .output = Capture{}};
  auto outcome = run(command, 10s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->output, "/tmp\n");
}

TEST(Process, PipesInputThroughWithoutDeadlock) {
  // 1 MiB is more than a pipe holds by default. cat stops reading once its own output pipe is
  // full, so run has to read output while it is still writing input, or both sides would wait
  // forever. The limit of 2 MiB leaves the echo untruncated.
  std::string input(1 << 20, '\0');
  // Stepping by 7 goes through all 256 byte values, NUL included, before it repeats.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<char>(i * 7);
  Command command{.program = "/bin/cat",
                  .input = InputBytes{input},
                  .output = Capture{.limit = 2 << 20},
                  .error = Capture{}};
  auto outcome = run(command, 20s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->input_complete);
  EXPECT_EQ(outcome->output.size(), input.size());
  EXPECT_TRUE(outcome->output == input);
  EXPECT_TRUE(outcome->exit.success());

  Command empty{.program = "/bin/cat", .input = InputBytes{""}, .output = Capture{}};
  auto nothing = run(empty, 10s);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_EQ(nothing->output, "");
  EXPECT_TRUE(nothing->exit.success()) << "empty input is an immediate end of input";
}

TEST(Process, ReportsInputTheChildRefused) {
  const std::string input(1 << 20, 'x');
  // The shell closes its standard input and stays alive for a moment, so the refusal is met while
  // the child is still running.
  Command closes_input = shell("exec 0<&-; sleep 0.2");
  closes_input.input = InputBytes{input};
  auto outcome = run(closes_input, 10s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->input_complete);
  EXPECT_EQ(outcome->stopped, Stop::none);
  EXPECT_EQ(outcome->exit.code, 0) << "a refused input alone does not end the child";

  closes_input = shell("exec 0<&-; sleep 5");
  closes_input.input = InputBytes{.bytes = input, .stop_if_refused = true};
  // The script sleeps 5 s and the deadline is 10 s, so ending within 3 s means that the refusal
  // stopped the child.
  const auto started = Clock::now();
  auto stopped = run(closes_input, 10s);
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->stopped, Stop::input_refused);
  EXPECT_EQ(stopped->exit.signal, SIGKILL);
  EXPECT_LT(Clock::now() - started, 3s);

  Command exits_early = shell("exit 0");
  exits_early.input = InputBytes{input};
  auto early = run(exits_early, 10s);
  ASSERT_TRUE(early.has_value());
  EXPECT_FALSE(early->input_complete) << "exiting before reading is a refusal too";
}

TEST(Process, CapsCapturedOutput) {
  // Standard error gets 5000 bytes plus "done" and a newline, 5005 in all and exactly its limit.
  // Standard output gets 300000 bytes against a limit of 1000.
  Command chatty = shell("head -c 300000 /dev/zero; head -c 5000 /dev/zero >&2; echo done >&2");
  chatty.output = Capture{.limit = 1000};
  chatty.error = Capture{.limit = 5005};
  auto outcome = run(chatty, 10s);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->output.size(), 1000u);
  EXPECT_TRUE(outcome->output_truncated);
  EXPECT_EQ(outcome->error.size(), 5005u);
  EXPECT_FALSE(outcome->error_truncated) << "exactly the limit is not over it";
  EXPECT_TRUE(outcome->exit.success()) << "the rest was read and dropped, so the child finished";

  Command endless = shell("head -c 300000 /dev/zero; sleep 5");
  // 300000 bytes pass the limit of 65536, so the child is stopped there instead of having the rest
  // dropped, well before its 5 s sleep is over.
  endless.output = Capture{.limit = 65536, .stop_at_limit = true};
  const auto started = Clock::now();
  auto stopped = run(endless, 10s);
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->stopped, Stop::output_limit);
  EXPECT_LT(Clock::now() - started, 3s);
}

TEST(Process, AppendsOutputToAPrivateFile) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tovu-process-test-" + std::to_string(::getpid()) + ".log");
  // A leftover file would bring its own content and mode, and both are checked below.
  std::filesystem::remove(path);
  Command command = shell("echo line");
  command.output = AppendToFile{path};
  ASSERT_TRUE(run(command, 10s).has_value());
  // The second run must add to the first one's line; truncating on open would leave a single line.
  ASSERT_TRUE(run(command, 10s).has_value());
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_EQ(content.str(), "line\nline\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::filesystem::remove(path);
}

TEST(Process, ClosesEveryOtherDescriptorInTheChild) {
  const int inherited = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  // Numbers 0 to 2 are the child's own standard streams and would be open there in any case.
  ASSERT_GE(inherited, 3);
  auto outcome = run(shell("if [ -e /proc/$$/fd/" + std::to_string(inherited) +
                           " ]; then echo open; else echo closed; fi"),
                     10s);
  ::close(inherited);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->output, "closed\n");
}

TEST(Process, KillsTheWholeGroupAtTheDeadline) {
  // The child ignores SIGTERM and leaves a grandchild in its group.
  Command stubborn = shell("trap '' TERM; sleep 30 & echo $!; wait");
  // Taken before the spawn, so the measured time covers at least the whole 300 ms wait.
  const auto started = Clock::now();
  auto child = spawn(stubborn);
  ASSERT_TRUE(child.has_value());
  const pid_t pid = child->pid();
  EXPECT_EQ(::getpgid(pid), pid) << "the child leads a process group of its own";
  auto outcome = child->wait(Clock::now() + 300ms);
  ASSERT_TRUE(outcome.has_value());
  const auto elapsed = Clock::now() - started;
  EXPECT_EQ(outcome->stopped, Stop::deadline);
  EXPECT_TRUE(outcome->timed_out());
  EXPECT_EQ(outcome->exit.signal, SIGKILL);
  EXPECT_GE(elapsed, 300ms);
  EXPECT_LT(elapsed, 2s);
  EXPECT_TRUE(was_reaped(pid)) << "no zombie is left";
  // The script printed the pid of its background sleep. That process is not a child of this one,
  // so its end is polled for.
  const pid_t grandchild = std::atoi(outcome->output.c_str());
  ASSERT_GT(grandchild, 0) << outcome->output;
  EXPECT_TRUE(ends_within(grandchild, 2s));
}

TEST(Process, WaitsForOutputHeldOpenByWhatTheChildLeftBehind) {
  // The background sleep inherits the output pipes. The shell exits at once, but the end of output
  // does not come until sleep closes them, so the 300 ms deadline strikes first.
  auto held_open = run(shell("sleep 5 & exit 0"), 300ms);
  ASSERT_TRUE(held_open.has_value());
  EXPECT_EQ(held_open->stopped, Stop::deadline);
  EXPECT_EQ(held_open->exit.code, 0) << "the child itself had exited";

  // Here sleep has its output redirected, so the pipes close with the shell and the run completes
  // without being stopped.
  auto left_behind = run(shell("sleep 5 >/dev/null 2>&1 & echo $!"), 10s);
  ASSERT_TRUE(left_behind.has_value());
  EXPECT_EQ(left_behind->stopped, Stop::none);
  const pid_t sleeper = std::atoi(left_behind->output.c_str());
  ASSERT_GT(sleeper, 0);
  EXPECT_FALSE(has_ended(sleeper)) << "a complete run leaves the group alone";
  ::kill(sleeper, SIGKILL);
}

TEST(Process, TryWaitAndDestructionNeverLeaveAChildBehind) {
  auto quick = spawn(shell("sleep 0.1"));
  ASSERT_TRUE(quick.has_value());
  // The outer value says whether the check worked; the inner optional stays empty while the child
  // runs.
  EXPECT_EQ(quick->try_wait().value(), std::nullopt);
  std::optional<Exit> exit;
  const auto deadline = Clock::now() + 5s;
  while (!exit && Clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    exit = quick->try_wait().value();
  }
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 0);

  // Kept outside the block, because the pid is needed after the Child is destroyed at its end. The
  // destructor has to kill and reap the 30 s sleep before it returns, as the probes below do not
  // wait.
  pid_t pid = 0;
  {
    auto abandoned = spawn(shell("sleep 30"));
    ASSERT_TRUE(abandoned.has_value());
    pid = abandoned->pid();
  }
  EXPECT_TRUE(was_reaped(pid));
  EXPECT_TRUE(has_ended(pid));
}

TEST(Process, AStopRequestKillsTheChild) {
  auto child = spawn(shell("sleep 30"));
  ASSERT_TRUE(child.has_value());
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(50ms);
    stop.request_stop();
  });
  // The request arrives from the other thread after about 50 ms, while this call is blocked with
  // 30 s left.
  auto outcome = child->wait(Clock::now() + 30s, stop.get_token());
  // Joined before the first ASSERT: returning early with a joinable std::thread would terminate
  // the program.
  stopper.join();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->stopped, Stop::cancelled);
  EXPECT_TRUE(was_reaped(child->pid()));
}

}  // namespace
}  // namespace tovu::process
