/*
 * Checks a semaphore whose waiters queue in order, can be cancelled and are all released by a
 * close. Each test takes the only permit first, so that later acquires have to queue, and then
 * frees the permit, closes the semaphore or aborts a waiter. Copies share one state, which is why
 * coroutines take the semaphore by value. The tests poll `waiting()` to know that a task is really
 * queued before they go on.
 */
#include "base/runtime/semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

// Waits (bounded) until `done` holds; the condition is what is awaited.
template <class Done>
bool eventually(Done done) {
  // The limit only keeps a broken condition from hanging the test; normally the loop ends much
  // earlier.
  const auto deadline = Clock::now() + 5s;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct Order {
  std::mutex mutex;
  std::vector<int> served;
};

awaitable<void> take_in_turn(Semaphore slots, int id, Order& order) {
  auto permit = co_await slots.acquire();
  EXPECT_TRUE(permit.has_value());
  // Locals end in reverse order: the mutex is released before the permit, so the next waiter is
  // let in only after this id is recorded.
  std::lock_guard lock(order.mutex);
  order.served.push_back(id);
}

TEST(Semaphore, ServesWaitersInArrivalOrder) {
  auto runtime = Runtime::create().value();
  Semaphore slots(1);
  auto held = slots.try_acquire();
  ASSERT_TRUE(held.has_value());
  Order order;
  std::vector<TaskHandle> tasks;
  for (int id = 0; id < 4; ++id) {
    tasks.push_back(runtime->spawn(take_in_turn(slots, id, order)));
    // The next task is spawned only once this one is queued, for example `waiting()` is 3 after id
    // 2. Otherwise tasks on different workers could queue in another order.
    ASSERT_TRUE(eventually([&] { return slots.waiting() == static_cast<std::size_t>(id + 1); }));
  }
  EXPECT_FALSE(slots.try_acquire().has_value()) << "a newcomer never passes the queue";
  held.reset();
  for (auto& task : tasks) EXPECT_EQ(task.join_blocking(), TaskEnd::completed);
  EXPECT_EQ(order.served, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(slots.available(), 1u);
}

awaitable<bool> acquire_answers_permit(Semaphore slots) {
  auto permit = co_await slots.acquire();
  co_return permit.has_value();
}

TEST(Semaphore, CloseEndsEveryWaitAndKeepsHeldPermits) {
  auto runtime = Runtime::create().value();
  Semaphore slots(1);
  auto held = slots.try_acquire();
  std::optional<bool> answer;
  auto waiter = runtime->spawn([](Semaphore s, std::optional<bool>& out) -> awaitable<void> {
    out = co_await acquire_answers_permit(s);
  }(slots, answer));
  ASSERT_TRUE(eventually([&] { return slots.waiting() == 1; }));
  slots.close();
  EXPECT_EQ(waiter.join_blocking(), TaskEnd::completed);
  // False and not empty: the waiter resumed normally and was told that there is no permit.
  EXPECT_EQ(answer, false);
  EXPECT_TRUE(slots.is_closed());
  EXPECT_FALSE(block_on(*runtime, acquire_answers_permit(slots)));
  EXPECT_FALSE(slots.try_acquire().has_value());
  held.reset();  // still comes back
  EXPECT_EQ(slots.available(), 1u);
}

TEST(Semaphore, CancelledWaiterTakesNoPermitAndPassesOnALateGrant) {
  auto runtime = Runtime::create().value();
  Semaphore slots(1);
  auto held = slots.try_acquire();
  // A wait cut short by a deadline leaves the queue.
  auto timed = block_on(*runtime, with_timeout(acquire_answers_permit(slots), 10ms));
  // Empty means that the deadline cut the wait; a refusal would be a present false.
  EXPECT_FALSE(timed.has_value());
  EXPECT_EQ(slots.waiting(), 0u);
  // A queued waiter aborted while a second waits behind it: the permit
  // skips the aborted one.
  std::optional<bool> second;
  auto first = runtime->spawn([](Semaphore s) -> awaitable<void> { co_await acquire_answers_permit(s); }(slots));
  ASSERT_TRUE(eventually([&] { return slots.waiting() == 1; }));
  auto next = runtime->spawn([](Semaphore s, std::optional<bool>& out) -> awaitable<void> {
    out = co_await acquire_answers_permit(s);
  }(slots, second));
  ASSERT_TRUE(eventually([&] { return slots.waiting() == 2; }));
  first.abort();
  EXPECT_EQ(first.join_blocking(), TaskEnd::cancelled);
  EXPECT_EQ(slots.waiting(), 1u);
  held.reset();
  EXPECT_EQ(next.join_blocking(), TaskEnd::completed);
  EXPECT_EQ(second, true);
  // The second task's permit ended with the coroutine that acquired it, so the count is back at 1.
  EXPECT_EQ(slots.available(), 1u);
}

}  // namespace
}  // namespace tovu::runtime
