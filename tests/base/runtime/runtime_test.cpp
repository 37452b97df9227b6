#include "base/runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <boost/asio/this_coro.hpp>

#include "base/runtime/change_signal.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

// Counts how many tasks are inside at once; each stays (blocking its worker
// thread, on purpose) until `total` have arrived or a while has passed.
struct Meeting {
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
};

awaitable<void> attend(Meeting& meeting, int total) {
  const int now = ++meeting.inside;
  int most = meeting.most.load();
  while (now > most && !meeting.most.compare_exchange_weak(most, now)) {
  }
  const auto give_up = Clock::now() + 300ms;
  while (meeting.inside.load() < total && Clock::now() < give_up) std::this_thread::sleep_for(1ms);
  --meeting.inside;
  co_return;
}

TEST(Runtime, RunsTasksOnExactlyItsWorkerThreads) {
  for (int workers : {1, 2}) {
    auto runtime = Runtime::create(RuntimeOptions{.worker_threads = workers}).value();
    Meeting meeting;
    std::vector<TaskHandle> tasks;
    for (int i = 0; i < 3; ++i) tasks.push_back(runtime->spawn(attend(meeting, 3)));
    for (auto& task : tasks) EXPECT_EQ(task.join_blocking(), TaskEnd::completed);
    EXPECT_EQ(meeting.most.load(), workers);
  }
}

awaitable<void> check_blocking_work(Runtime& runtime) {
  const auto worker = std::this_thread::get_id();
  std::thread::id pool_thread;
  auto work = [&] {
    pool_thread = std::this_thread::get_id();
    EXPECT_EQ(Runtime::current(), &runtime);
    return 42;
  };
  const int answer = co_await runtime.spawn_blocking(work);
  EXPECT_EQ(answer, 42);
  EXPECT_NE(pool_thread, worker);
  EXPECT_NE(pool_thread, std::this_thread::get_id()) << "the caller resumes on a worker";
  EXPECT_EQ(Runtime::current(), &runtime);

  bool thrown = false;
  try {
    co_await runtime.spawn_blocking([] { throw std::runtime_error("blocking work failed"); });
  } catch (const std::runtime_error& error) {
    thrown = std::string(error.what()) == "blocking work failed";
  }
  EXPECT_TRUE(thrown) << "the work's exception reaches the caller";
}

TEST(Runtime, BlockingWorkRunsOnThePoolAndResumesTheCaller) {
  auto runtime = Runtime::create().value();
  block_on(*runtime, check_blocking_work(*runtime));
  EXPECT_EQ(Runtime::current(), nullptr);
}

awaitable<void> fail_now() {
  co_await sleep_for(1ms);
  throw std::logic_error("broken task");
}

awaitable<void> sleep_long() {
  for (;;) co_await sleep_for(1h);
}

awaitable<int> answer_after(Clock::duration delay, int value) {
  co_await sleep_for(delay);
  co_return value;
}

TEST(Runtime, AFailingTaskEndsAloneAndAnAbortedOneStopsAtItsSuspension) {
  auto runtime = Runtime::create().value();
  auto failing = runtime->spawn(fail_now(), "failing");
  EXPECT_EQ(failing.join_blocking(), TaskEnd::failed);

  auto sleeping = runtime->spawn(sleep_long());
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(sleeping.is_finished());
  const auto started = Clock::now();
  sleeping.abort();
  EXPECT_EQ(sleeping.join_blocking(), TaskEnd::cancelled);
  EXPECT_LT(Clock::now() - started, 1s);
  sleeping.abort();  // an ended task ignores it

  EXPECT_EQ(block_on(*runtime, answer_after(1ms, 5)), 5) << "the runtime still serves";
}

awaitable<void> check_timeouts() {
  EXPECT_EQ(co_await with_timeout(answer_after(1ms, 1), 5s), std::optional<int>(1));
  EXPECT_EQ(co_await with_timeout(answer_after(1h, 2), 20ms), std::nullopt);
  EXPECT_TRUE(co_await with_deadline(sleep_for(1ms), Clock::now() + 5s));
  EXPECT_FALSE(co_await with_timeout(sleep_long(), 20ms));
  bool thrown = false;
  try {
    co_await with_timeout(fail_now(), 5s);
  } catch (const std::logic_error&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown) << "the work's exception passes through";
}

TEST(Runtime, BoundedWaitsAnswerTheValueOrNothing) {
  auto runtime = Runtime::create().value();
  const auto started = Clock::now();
  block_on(*runtime, check_timeouts());
  EXPECT_LT(Clock::now() - started, 2s);
}

awaitable<int> sleep_inside_bound(Clock::duration bound) {
  auto value = co_await with_timeout(answer_after(1h, 1), bound);
  co_return value.value_or(-1);
}

TEST(Runtime, AbortingATaskCancelsTheBoundedWaitInsideIt) {
  auto runtime = Runtime::create().value();
  auto task = runtime->spawn([]() -> awaitable<void> { co_await sleep_inside_bound(1h); }());
  std::this_thread::sleep_for(10ms);
  task.abort();
  EXPECT_EQ(task.join_blocking(), TaskEnd::cancelled);
}

TEST(Runtime, BlockOnWorksFromAnyPlainThreadAndOnItsOwn) {
  auto runtime = Runtime::create().value();
  int from_thread = 0;
  std::thread caller([&] { from_thread = block_on(*runtime, answer_after(1ms, 7)); });
  caller.join();
  EXPECT_EQ(from_thread, 7);
  EXPECT_EQ(block_on(answer_after(1ms, 8)), 8);
  EXPECT_THROW(block_on(fail_now()), std::logic_error);
}

TEST(Runtime, ShutdownCancelsTasksAndDoesNotWaitPastItsBound) {
  auto runtime = Runtime::create().value();
  auto sleeping = runtime->spawn(sleep_long());
  std::atomic<bool> stuck_started{false};
  runtime->post_blocking([&] {
    stuck_started = true;
    std::this_thread::sleep_for(1500ms);
  });
  while (!stuck_started) std::this_thread::sleep_for(1ms);

  const auto started = Clock::now();
  EXPECT_FALSE(runtime->shutdown(200ms)) << "the blocking work outlived the bound";
  EXPECT_LT(Clock::now() - started, 1s);
  EXPECT_EQ(sleeping.join_blocking(), TaskEnd::cancelled);

  std::atomic<bool> ran{false};
  auto late = runtime->spawn([](std::atomic<bool>& flag) -> awaitable<void> {
    flag = true;
    co_return;
  }(ran));
  EXPECT_EQ(late.join_blocking(), TaskEnd::cancelled);
  EXPECT_FALSE(ran.load()) << "a stopped runtime starts nothing";
  EXPECT_FALSE(runtime->shutdown(1s)) << "later calls repeat the first answer";
  std::this_thread::sleep_for(1500ms);  // let the left-behind work end before the test does
}

TEST(Runtime, ShutdownOfCancellableTasksIsClean) {
  auto runtime = Runtime::create().value();
  for (int i = 0; i < 10; ++i) runtime->spawn(sleep_long());
  const auto started = Clock::now();
  EXPECT_TRUE(runtime->shutdown(5s));
  EXPECT_LT(Clock::now() - started, 1s);
}

// Swallows its cancellation and goes on waiting.
awaitable<void> outlive_cancellation(const ChangeSignal& signal, std::atomic<bool>& cancelled) {
  try {
    co_await sleep_for(1h);
  } catch (const boost::system::system_error&) {
    cancelled = true;
  }
  co_await boost::asio::this_coro::reset_cancellation_state();
  co_await signal.wait_changed(signal.version());
}

TEST(Runtime, ShutdownAbandonsATaskThatIgnoresCancellation) {
  ChangeSignal signal;  // outlives the runtime, and with it the abandoned task
  std::atomic<bool> cancelled{false};
  auto runtime = Runtime::create().value();
  auto stubborn = runtime->spawn(outlive_cancellation(signal, cancelled));
  std::this_thread::sleep_for(10ms);
  const auto started = Clock::now();
  EXPECT_FALSE(runtime->shutdown(100ms));
  EXPECT_LT(Clock::now() - started, 1s);
  EXPECT_TRUE(cancelled.load());
  EXPECT_EQ(stubborn.join_blocking(), TaskEnd::cancelled) << "its joiners are released";
  runtime.reset();
  signal.notify();  // reaches a stopped runtime: nothing runs, nothing breaks
}

}  // namespace
}  // namespace tovu::runtime
