/*
 * Runs children from coroutines and checks both ends of such a wait: a finished child's outcome
 * and a waiter cancelled midway. async_run takes a Command from start to outcome, while async_wait
 * takes over a Child that was already spawned. The cancellation test keeps the pid, because the
 * Child itself moves into the task.
 */
#include "base/process/async.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace tovu::process {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

Command shell(std::string script) {
  return Command{.program = "/bin/sh", .arguments = {"-c", std::move(script)}, .output = Capture{}};
}

TEST(AsyncProcess, AwaitsTheChildOnTheBlockingPool) {
  auto runtime = runtime::Runtime::create().value();
  auto outcome = runtime::block_on(*runtime, async_run(*runtime, shell("echo hi; exit 3"), 10s));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->exit.code, 3);
  EXPECT_EQ(outcome->output, "hi\n");

  auto missing = runtime::block_on(*runtime, async_run(*runtime, Command{.program = "/nonexistent"}, 10s));
  EXPECT_FALSE(missing.has_value());
}

// The Child is taken by value, so the coroutine owns it while it waits.
awaitable<void> wait_forever(runtime::Runtime& runtime, Child child) {
  co_await async_wait(runtime, std::move(child), Clock::now() + 1h);
}

TEST(AsyncProcess, ACancelledWaiterKillsAndReapsTheChild) {
  auto runtime = runtime::Runtime::create().value();
  auto child = spawn(shell("sleep 30"));
  ASSERT_TRUE(child.has_value());
  const pid_t pid = child->pid();
  auto task = runtime->spawn(wait_forever(*runtime, std::move(*child)));
  // Gives the task time to start waiting before it is aborted.
  std::this_thread::sleep_for(50ms);
  task.abort();
  EXPECT_EQ(task.join_blocking(), runtime::TaskEnd::cancelled);
  // The child may be gone only a little after the task ends, so poll for up to 2 s until waitpid
  // answers ECHILD.
  const auto deadline = Clock::now() + 2s;
  int status = 0;
  while (!(::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD) && Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(::kill(pid, 0), -1) << "the child was killed and reaped";
}

}  // namespace
}  // namespace tovu::process
