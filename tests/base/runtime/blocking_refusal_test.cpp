// A blocking wait on a runtime worker would hold up every task of that
// worker (two such waits hang the runtime): each one stops the process.
#include <gtest/gtest.h>

#include <chrono>

#include "base/runtime/change_signal.h"
#include "base/runtime/channel.h"
#include "base/runtime/oneshot.h"
#include "base/runtime/runtime.h"

namespace tovu::runtime {
namespace {

using boost::asio::awaitable;

// Runs `wait` inside a task of a fresh runtime.
void on_a_worker(void (*wait)()) {
  auto runtime = Runtime::create().value();
  // The function pointer is a parameter of the coroutine, so its frame keeps a copy.
  auto task = [](void (*wait)()) -> awaitable<void> {
    wait();
    co_return;
  };
  // The calling thread only waits here; the task, and with it the blocking call, runs on a worker.
  block_on(*runtime, task(wait));
}

TEST(BlockingRefusalDeathTest, EveryBlockingWaitStopsTheProcessOnAWorker) {
  // This style runs the test program afresh for each death check instead of continuing in a bare
  // fork, which matters because the runtime starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*wait)();
  };
  // The channel and one-shot cases already have a value queued, so their wait would return at
  // once. They must die all the same: what counts is the calling thread, not whether the call
  // would really block.
  const Case cases[] = {
      {"join_blocking", [] { TaskHandle().join_blocking(); }},
      {"channel receive_blocking",
       [] {
         auto channel = make_channel<int>();
         channel.sender.send(1);
         channel.receiver.receive_blocking();
       }},
      {"one-shot receive_blocking",
       [] {
         auto shot = make_oneshot<int>();
         shot.sender.send(1);
         shot.receiver.receive_blocking();
       }},
      {"wait_changed_blocking", [] { ChangeSignal().wait_changed_blocking(1); }},
      {"wait_changed_blocking_until",
       [] { ChangeSignal().wait_changed_blocking_until(1, std::chrono::steady_clock::now()); }},
      {"block_on of another runtime", [] { block_on([]() -> awaitable<int> { co_return 1; }()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(on_a_worker(c.wait), "RUNTIME_BLOCKING_WAIT_ON_WORKER");
  }
}

TEST(BlockingRefusal, PlainAndBlockingPoolThreadsMayWait) {
  auto runtime = Runtime::create().value();
  auto shot = make_oneshot<int>();
  shot.sender.send(1);
  EXPECT_EQ(shot.receiver.receive_blocking(), 1);
  // The same wait on a blocking-pool thread. An empty answer would become 0 and fail the
  // comparison with 2.
  auto from_pool = [] {
    auto inner = make_oneshot<int>();
    inner.sender.send(2);
    return inner.receiver.receive_blocking().value_or(0);
  };
  EXPECT_EQ(block_on(*runtime, runtime->spawn_blocking(from_pool)), 2);
}

}  // namespace
}  // namespace tovu::runtime
