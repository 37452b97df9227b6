/*
 * Checks a runtime that runs coroutines on worker threads and blocking jobs on a separate pool.
 * Tests spawn tasks and join their handles, or drive a coroutine with `block_on`, then compare how
 * each task ended: completed, failed or cancelled. Small coroutines that sleep, throw or answer
 * late are shared by many tests as building blocks. Time limits in the checks sit far from the
 * hour-long sleeps, so a passing result shows that cancellation ended the wait and not the clock.
 */
#include "base/runtime/runtime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>

#include <boost/asio/experimental/awaitable_operators.hpp>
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
  // Highest value `inside` has reached.
  std::atomic<int> most{0};
};

awaitable<void> attend(Meeting& meeting, int total) {
  const int now = ++meeting.inside;
  int most = meeting.most.load();
  // A failed exchange reloads `most`, so the loop tries again only while this task's count is
  // still the higher one. With `now` 2 and a stored 1 it writes 2; if another task has stored 3
  // meanwhile, it stops.
  while (now > most && !meeting.most.compare_exchange_weak(most, now)) {
  }
  // With fewer workers than `total` the last task cannot enter while the others block, so without
  // this bound they would wait for ever.
  const auto give_up = Clock::now() + 300ms;
  while (meeting.inside.load() < total && Clock::now() < give_up) std::this_thread::sleep_for(1ms);
  --meeting.inside;
  co_return;
}

// Three tasks compete for the workers, so the peak equals the worker count: 1 with one worker, 2
// with two. A peak of 3 would mean that tasks ran on some extra thread.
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
  // The job writes through references to this coroutine's locals. They stay valid because the
  // coroutine is suspended until the job has ended.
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
  // The calling thread belongs to no runtime, so nothing is current here, although it was inside
  // the coroutine and inside the pool job.
  EXPECT_EQ(Runtime::current(), nullptr);
}

awaitable<void> fail_now() {
  // Suspending first makes the exception leave a resumed task and not the task's first step.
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
  // Gives the task time to reach its sleep, so the abort below meets a suspended task.
  std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(sleeping.is_finished());
  const auto started = Clock::now();
  sleeping.abort();
  EXPECT_EQ(sleeping.join_blocking(), TaskEnd::cancelled);
  // The task sleeps for an hour at a time, so ending within a second can only come from the abort.
  EXPECT_LT(Clock::now() - started, 1s);
  sleeping.abort();  // an ended task ignores it

  EXPECT_EQ(block_on(*runtime, answer_after(1ms, 5)), 5) << "the runtime still serves";
}

awaitable<void> check_timeouts() {
  EXPECT_EQ(co_await with_timeout(answer_after(1ms, 1), 5s), std::optional<int>(1));
  EXPECT_EQ(co_await with_timeout(answer_after(1h, 2), 20ms), std::nullopt);
  // Work without a value answers only whether it ended in time.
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
  // Only the two 20ms bounds should run out; waiting for a 5s bound or an hour-long sleep would
  // break this limit.
  EXPECT_LT(Clock::now() - started, 2s);
}

awaitable<int> sleep_inside_bound(Clock::duration bound) {
  // A bound that runs out gives -1 here, but an abort from outside must not be taken for a
  // timeout: the task has to end cancelled, not completed with -1.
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

awaitable<void> race_two_sleeps() {
  using namespace boost::asio::experimental::awaitable_operators;
  auto first = sleep_long();
  auto second = sleep_long();
  // The race ends when one side does, and neither ends by itself, so only the abort can finish it.
  co_await (std::move(first) || std::move(second));
}

TEST(Runtime, AbortingARaceOfTwoWaitsEndsTheTaskCancelled) {
  // Both racers end with the abort, which Asio reports as two exceptions.
  auto runtime = Runtime::create().value();
  auto task = runtime->spawn(race_two_sleeps(), "race");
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
  // An exception of the awaited work is rethrown in the thread that called `block_on`.
  EXPECT_THROW(block_on(fail_now()), std::logic_error);
}

TEST(Runtime, ShutdownCancelsTasksAndDoesNotWaitPastItsBound) {
  auto runtime = Runtime::create().value();
  auto sleeping = runtime->spawn(sleep_long());
  // Shows that the job is already running when shutdown begins; a job still in the queue would not
  // test the bound.
  std::atomic<bool> stuck_started{false};
  runtime->post_blocking([&] {
    stuck_started = true;
    std::this_thread::sleep_for(1500ms);
  });
  while (!stuck_started) std::this_thread::sleep_for(1ms);

  const auto started = Clock::now();
  // The job sleeps 1500ms against a bound of 200ms, so shutdown has to return while it is still
  // running and report that.
  EXPECT_FALSE(runtime->shutdown(200ms)) << "the blocking work outlived the bound";
  EXPECT_LT(Clock::now() - started, 1s);
  EXPECT_EQ(sleeping.join_blocking(), TaskEnd::cancelled);

  std::atomic<bool> ran{false};
  // The flag is a parameter, not a capture: parameters are kept in the coroutine frame, while
  // captures live in the closure, which is gone at the end of this statement.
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
  // Asio keeps the cancelled state after the exception is caught and would throw again at the next
  // wait. Resetting it lets the wait below really suspend.
  co_await boost::asio::this_coro::reset_cancellation_state();
  // Waits for a change after the version read here, so it ends only on a later notify.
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
  // Shows that the task did receive the cancellation and went on in spite of it.
  EXPECT_TRUE(cancelled.load());
  EXPECT_EQ(stubborn.join_blocking(), TaskEnd::cancelled) << "its joiners are released";
  runtime.reset();
  signal.notify();  // reaches a stopped runtime: nothing runs, nothing breaks
}

TEST(Runtime, AHandleOutlivesItsRuntime) {
  struct Case {
    const char* name;
    void (*use)(TaskHandle&);
  };
  // Each use runs on two handles: one whose task completed before the runtime went away, and one
  // whose task was still sleeping then. The joins therefore accept completed or cancelled and rule
  // out only failed.
  const Case cases[] = {
      {"drop", [](TaskHandle& handle) { handle = {}; }},
      {"abort", [](TaskHandle& handle) { handle.abort(); }},
      {"is_finished", [](TaskHandle& handle) { EXPECT_TRUE(handle.is_finished()); }},
      {"join_blocking",
       [](TaskHandle& handle) { EXPECT_NE(handle.join_blocking(), TaskEnd::failed); }},
      {"join", [](TaskHandle& handle) { EXPECT_NE(block_on(handle.join()), TaskEnd::failed); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto runtime = Runtime::create().value();
    TaskHandle ended = runtime->spawn(sleep_for(0ms));
    ASSERT_EQ(ended.join_blocking(), TaskEnd::completed);
    TaskHandle cancelled = runtime->spawn(sleep_long());
    runtime.reset();
    c.use(ended);
    c.use(cancelled);
    // Replaces both handles once more, so dropping one after it was used is covered in every case.
    ended = {};
    cancelled = {};
  }
}

// The parent holds `mutex` while it spawns a child that takes it: a child
// run inside `spawn` would deadlock, so it only notes that it was there.
struct SpawnProbe {
  std::mutex mutex;
  std::atomic<bool> spawned{false};
  std::atomic<bool> inside_spawn{false};
  std::atomic<bool> inside_parent_hook{false};
  std::atomic<bool> took_mutex{false};
  TaskHandle child;
};
// Set per thread, because the question is whether the child runs nested in the parent's resumption
// on the same worker.
thread_local bool in_parent_hook = false;

awaitable<void> child_task(SpawnProbe& probe) {
  if (in_parent_hook) probe.inside_parent_hook = true;
  // `spawned` is still false only if the child runs before `spawn` has returned. The parent then
  // holds the mutex on this very thread, so the child leaves without locking it.
  if (!probe.spawned.load()) {
    probe.inside_spawn = true;
    co_return;
  }
  std::lock_guard lock(probe.mutex);
  probe.took_mutex = true;
}

awaitable<void> parent_task(Runtime& runtime, SpawnProbe& probe) {
  // No suspension follows while the guard lives, so the mutex is locked and unlocked on one
  // thread.
  std::lock_guard lock(probe.mutex);
  probe.child = runtime.spawn(child_task(probe), "child");
  probe.spawned = true;
  co_return;
}

// A single worker is essential: with two, the child could rightly start on the other one before
// `spawned` is set, and the probe would report it as run inside `spawn`.
TEST(Runtime, SpawnFromATaskOnlyQueuesTheChild) {
  auto runtime = Runtime::create(RuntimeOptions{.worker_threads = 1}).value();
  SpawnProbe probe;
  auto hook = [](Resumption resume) {
    in_parent_hook = true;
    resume();
    in_parent_hook = false;
  };
  // The parent writes `probe.child` on the worker, so it must be joined before the handle is read
  // below.
  EXPECT_EQ(runtime->spawn(parent_task(*runtime, probe), "parent", hook).join_blocking(),
            TaskEnd::completed);
  EXPECT_EQ(probe.child.join_blocking(), TaskEnd::completed);
  EXPECT_FALSE(probe.inside_spawn.load());
  EXPECT_FALSE(probe.inside_parent_hook.load()) << "the child runs outside its parent's hook";
  EXPECT_TRUE(probe.took_mutex.load());
}

TEST(Runtime, BlockingWorkStartsAThreadRatherThanWaitBehindABusyOne) {
  for (int round = 0; round < 3; ++round) {
    auto runtime = Runtime::create().value();
    // Jobs hold the semaphores through shared pointers, so one that finishes late never touches a
    // destroyed one.
    auto warmed = std::make_shared<std::binary_semaphore>(0);
    runtime->post_blocking([warmed] { warmed->release(); });
    warmed->acquire();
    // Only lets the pool's one thread go back to waiting; the test passes
    // either way once the pool is right.
    std::this_thread::sleep_for(5ms);
    // Job A waits for job B, posted right after it.
    auto b_ran = std::make_shared<std::binary_semaphore>(0);
    auto a_done = std::make_shared<std::binary_semaphore>(0);
    auto a_saw_b = std::make_shared<std::atomic<bool>>(false);
    // If B were queued behind the thread that A occupies, A would give up after 2s and store
    // false, so the test fails instead of hanging.
    runtime->post_blocking([=] {
      *a_saw_b = b_ran->try_acquire_for(2s);
      a_done->release();
    });
    runtime->post_blocking([b_ran] { b_ran->release(); });
    a_done->acquire();
    EXPECT_TRUE(a_saw_b->load()) << "round " << round;
  }
}

TEST(RuntimeDeathTest, AFailingTaskWithStandardErrorClosedEndsFailedAndTheProcessLives) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in a child process, so closing the descriptor leaves the test program's own
  // output alone. The exit code is 0 only if the task ended failed and the runtime still answered
  // 5 afterwards.
  EXPECT_EXIT(
      {
        ::close(STDERR_FILENO);
        auto runtime = Runtime::create().value();
        const bool failed = runtime->spawn(fail_now(), "failing").join_blocking() == TaskEnd::failed;
        const bool serves = block_on(*runtime, answer_after(1ms, 5)) == 5;
        runtime.reset();
        std::_Exit(failed && serves ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovu::runtime
