/*
 * Runs a task set on a real runtime and checks the ways work leaves it: by finishing, by being
 * cancelled through stop(), or by never starting. The test thread is not a coroutine, so awaitable
 * waits go through run(), while task handles are joined by blocking.
 */
#include "app/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "base/runtime/change_signal.h"
#include "base/runtime/timer.h"

namespace tovu::app::tasks {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

class Tasks : public ::testing::Test {
 protected:
  Tasks() : runtime_(std::move(*runtime::Runtime::create())), tasks_(*runtime_) {}
  template <class T>
  T run(asio::awaitable<T> work) {
    return runtime::block_on(*runtime_, std::move(work));
  }
  // Declared before tasks_, which is built from *runtime_ and is therefore destroyed first.
  std::unique_ptr<runtime::Runtime> runtime_;
  BackgroundTasks tasks_;
};

// The signal sits in this coroutine's own frame, where nothing can notify it, so the wait lasts
// until the task is cancelled.
asio::awaitable<void> forever() {
  runtime::ChangeSignal never;
  co_await never.wait_changed(never.version());
}

TEST_F(Tasks, WaitingOnAnEmptySetReturnsAtOnce) {
  EXPECT_TRUE(run(join_with_deadline(tasks_, runtime::Clock::now())));
}

TEST_F(Tasks, ATaskThatEndsLeavesTheSetAndStopDoesNotTouchIt) {
  std::atomic<int> runs{0};
  // The counter comes in as a parameter because a lambda's captures live in the closure, not in
  // the coroutine frame.
  auto once = [](std::atomic<int>& counter) -> asio::awaitable<void> {
    ++counter;
    co_return;
  };
  tasks_.spawn(once(runs)).join_blocking();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(run(join_with_deadline(tasks_, runtime::Clock::now() + 1s)));
  EXPECT_EQ(tasks_.size(), 0u);
  tasks_.stop();
  EXPECT_TRUE(tasks_.stopping());
}

TEST_F(Tasks, StopCancelsTrackedTasksAndTheSetEmpties) {
  auto first = tasks_.spawn(forever());
  auto second = tasks_.spawn(forever());
  EXPECT_EQ(tasks_.size(), 2u);
  // Both tasks are still suspended after 50 ms, so the wait gives up with false and leaves them
  // for stop() to end.
  EXPECT_FALSE(run(join_with_deadline(tasks_, runtime::Clock::now() + 50ms)));
  tasks_.stop();
  EXPECT_TRUE(run(join_with_deadline(tasks_, runtime::Clock::now() + 3s)));
  EXPECT_EQ(first.join_blocking(), runtime::TaskEnd::cancelled);
  EXPECT_EQ(second.join_blocking(), runtime::TaskEnd::cancelled);
}

TEST_F(Tasks, WorkHandedToAStoppingSetNeverRunsAndItsHandleCompletes) {
  tasks_.stop();
  std::atomic<bool> ran{false};
  auto mark = [](std::atomic<bool>& flag) -> asio::awaitable<void> {
    flag = true;
    co_return;
  };
  auto handle = tasks_.spawn(mark(ran));
  EXPECT_TRUE(handle.is_finished());
  EXPECT_EQ(handle.join_blocking(), runtime::TaskEnd::cancelled);
  EXPECT_FALSE(ran);
  EXPECT_EQ(tasks_.size(), 0u);
}

}  // namespace
}  // namespace tovu::app::tasks
