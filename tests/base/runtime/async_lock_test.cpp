/*
 * Checks who gets a contended lock and when. Tasks queue behind a lock that is already held, which
 * is then released so that the hand-over can be observed. In the first test each task notes its
 * name once it holds the lock, and the order of the names shows the order of service.
 */
#include "base/runtime/async_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;

TEST(AsyncRwLock, ServesWaitersInArrivalOrderAndReadersTogether) {
  auto runtime = std::move(*Runtime::create());
  AsyncRwLock lock;
  std::vector<std::string> order;
  std::mutex order_mutex;
  auto note = [&](std::string what) {
    // The tasks may run on different workers, so the list needs a plain mutex, which is not held
    // across a co_await.
    std::lock_guard guard(order_mutex);
    order.push_back(std::move(what));
  };
  auto first = lock.try_write();
  ASSERT_TRUE(first);
  // While the writer holds it: a reader, a writer and two readers queue up.
  auto reader = [&](std::string name) -> boost::asio::awaitable<void> {
    auto held = co_await lock.read();
    note(name);
    co_await sleep_for(20ms);
  };
  auto writer = [&](std::string name) -> boost::asio::awaitable<void> {
    auto held = co_await lock.write();
    note(name);
    co_await sleep_for(20ms);
  };
  std::vector<TaskHandle> tasks;
  tasks.push_back(runtime->spawn(reader("r1")));
  // The pauses let each task reach the queue before the next is spawned. r2 and r3 need none
  // between them, since either may come first.
  std::this_thread::sleep_for(20ms);
  tasks.push_back(runtime->spawn(writer("w1")));
  std::this_thread::sleep_for(20ms);
  tasks.push_back(runtime->spawn(reader("r2")));
  tasks.push_back(runtime->spawn(reader("r3")));
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(lock.try_read());  // a reader never jumps the queue
  first->release();
  for (auto& task : tasks) task.join_blocking();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], "r1");
  EXPECT_EQ(order[1], "w1");
  EXPECT_TRUE((order[2] == "r2" && order[3] == "r3") || (order[2] == "r3" && order[3] == "r2"));
  EXPECT_TRUE(lock.try_write());
}

TEST(AsyncMutex, CancelledWaitHoldsNothingAndPassesTheLockOn) {
  auto runtime = std::move(*Runtime::create());
  AsyncMutex mutex;
  block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
    auto held = co_await mutex.lock();
    // The lock is held here, so this wait can only time out, and it is cancelled while queued.
    auto timed_out = co_await with_timeout(mutex.lock(), 20ms);
    EXPECT_FALSE(timed_out.has_value());
    held.release();
    // The abandoned wait does not keep the lock.
    auto again = co_await with_timeout(mutex.lock(), 1s);
    EXPECT_TRUE(again.has_value());
  }());
  EXPECT_TRUE(mutex.try_lock());
}

}  // namespace
}  // namespace tovu::runtime
