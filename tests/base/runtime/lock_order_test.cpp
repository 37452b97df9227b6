// The lock order of ranked async locks, per task: checked at every take,
// whichever worker resumes the task and wherever a guard ends.
#include "base/sync/lock_order.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "base/runtime/async_lock.h"
#include "base/runtime/change_signal.h"
#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"
#include "base/sync/guarded.h"

namespace tovu::runtime {
namespace {

using boost::asio::awaitable;
using namespace std::chrono_literals;

constexpr sync::LockRank kOuter{10, "outer"};
constexpr sync::LockRank kMiddle{20, "middle"};
constexpr sync::LockRank kBetween{15, "between"};
constexpr sync::LockRank kInner{30, "inner"};
constexpr sync::LockRank kInnermost{40, "innermost"};

TEST(AsyncLockOrder, ATaskKeepsItsLocksAcrossSuspensionsAndReleasesThemAnywhere) {
  auto runtime = Runtime::create().value();
  AsyncMutex outer(kOuter);
  AsyncMutex middle(kMiddle);
  AsyncRwLock between(kBetween);
  sync::Guarded<int> inner(kInner);
  block_on(*runtime, [&]() -> awaitable<void> {
    auto a = co_await outer.lock();
    co_await sleep_for(1ms);  // may resume on the other worker
    auto b = co_await middle.lock();
    *inner.lock_anyway() += 1;  // a blocking lock ranked above both
    // The middle guard ends on a thread of the blocking pool.
    auto drop = [held = std::move(b)]() mutable { held.release(); };
    co_await runtime->spawn_blocking(std::move(drop));
    auto c = co_await between.read();  // ranks below middle: middle is no longer held
    c.release();
    a.release();
    auto again = co_await middle.lock();  // nothing above it is held any more
  }());
  EXPECT_EQ(*inner.lock_anyway(), 1);
}

TEST(AsyncLockOrder, EachTaskHasItsOwnLocksOnASharedWorker) {
  auto runtime = Runtime::create(RuntimeOptions{.worker_threads = 1}).value();
  AsyncMutex outer(kOuter);
  AsyncMutex inner(kInner);
  ChangeSignal holding;
  ChangeSignal done;
  auto hold = [&]() -> awaitable<void> {  // named: it outlives the spawn call
    auto held = co_await inner.lock();
    holding.notify();
    co_await done.wait_changed(0);
  };
  auto holder = runtime->spawn(hold());
  block_on(*runtime, [&]() -> awaitable<void> {
    co_await holding.wait_changed(0);
    auto a = co_await outer.lock();  // the other task holds inner, not this one
    done.notify();
  }());
  EXPECT_EQ(holder.join_blocking(), TaskEnd::completed);
}

TEST(AsyncLockOrder, AnAbandonedWaitCountsAsNothingHeld) {
  auto runtime = Runtime::create().value();
  AsyncMutex outer(kOuter);
  AsyncMutex inner(kInner);
  AsyncMutex between(kBetween);
  auto taken = inner.try_lock();
  ASSERT_TRUE(taken);  // held outside any task: not recorded, never checked
  block_on(*runtime, [&]() -> awaitable<void> {
    auto a = co_await outer.lock();
    auto timed_out = co_await with_timeout(inner.lock(), 20ms);
    EXPECT_FALSE(timed_out.has_value());
    taken->release();  // the grant now goes to the abandoned wait and back
    auto b = co_await between.lock();  // inner is not held by this task
  }());
  EXPECT_TRUE(inner.try_lock());
}

TEST(AsyncLockOrderDeathTest, ATaskTakingALowerOrEqualRankStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    awaitable<void> (*task)();
    const char* message;
  };
  const Case cases[] = {
      {"async inversion across a suspension",
       []() -> awaitable<void> {
         AsyncMutex outer(kOuter);
         AsyncMutex inner(kInner);
         auto held = co_await inner.lock();
         co_await sleep_for(1ms);
         auto wrong = co_await outer.lock();
       },
       "SYNC_LOCK_ORDER_INVERSION; detail=taking outer \\(rank 10\\) while holding inner \\(rank 30\\)"},
      {"equal rank: a second read of the same lock",
       []() -> awaitable<void> {
         AsyncRwLock lock(kMiddle);
         auto first = co_await lock.read();
         auto second = co_await lock.read();
       },
       "taking middle \\(rank 20\\) while holding middle \\(rank 20\\)"},
      {"a blocking lock under a higher async one",
       []() -> awaitable<void> {
         AsyncMutex inner(kInner);
         sync::Guarded<int> outer(kOuter);
         auto held = co_await inner.lock();
         *outer.lock_anyway() = 1;
       },
       "taking outer \\(rank 10\\) while holding inner \\(rank 30\\)"},
      {"an async lock under a higher blocking one",
       []() -> awaitable<void> {
         sync::Guarded<int> innermost(kInnermost);
         AsyncMutex inner(kInner);
         auto held = innermost.lock_anyway();
         auto wrong = co_await inner.lock();  // stops before it could wait
       },
       "taking inner \\(rank 30\\) while holding innermost \\(rank 40\\)"},
      {"a try-lock counts as held",
       []() -> awaitable<void> {
         AsyncMutex outer(kOuter);
         AsyncMutex inner(kInner);
         auto held = inner.try_lock();
         auto wrong = co_await outer.lock();
       },
       "taking outer \\(rank 10\\) while holding inner \\(rank 30\\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          auto runtime = Runtime::create().value();
          block_on(*runtime, c.task());
        },
        c.message);
  }
}

}  // namespace
}  // namespace tovu::runtime
