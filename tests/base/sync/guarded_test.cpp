/*
 * Checks a value that is reached only through a guard holding its lock. If a guard ends because an
 * exception leaves its scope, or is told to poison, the lock counts as broken: `lock` then answers
 * an error, while `lock_anyway` still gives access. The remaining tests cover unwinding that has
 * nothing to do with the guard, waiting on a condition variable, and the debug check that a guard
 * ends on the thread that took it.
 */
#include "base/sync/guarded.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace tovu::sync {
namespace {

using namespace std::chrono_literals;

TEST(Guarded, GivesTheValueUntilAHolderFails) {
  Guarded<std::map<std::string, int>> registry;
  {
    auto entries = registry.lock();
    ASSERT_TRUE(entries.has_value());
    (**entries)["a"] = 1;
  }
  EXPECT_EQ(registry.lock().value()->at("a"), 1);
  EXPECT_FALSE(registry.is_poisoned());

  EXPECT_THROW(
      {
        auto entries = registry.lock().value();
        (*entries)["b"] = 2;
        throw std::runtime_error("failed halfway");
      },
      std::runtime_error);
  EXPECT_TRUE(registry.is_poisoned());

  auto refused = registry.lock("IMAP refresh registry is unavailable");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "IMAP refresh registry is unavailable");
  EXPECT_FALSE(registry.lock().error().message.empty()) << "a fixed message without one";

  auto anyway = registry.lock_anyway();
  // The entry "b" was written before the throw and is not rolled back, so it counts beside "a".
  EXPECT_EQ(anyway->size(), 2u) << "the state is still there for callers that use it anyway";
}

TEST(Guarded, AnExplicitPoisonBreaksTheLockForOtherThreads) {
  Guarded<int> budget(10);
  std::thread holder([&] {
    auto guard = budget.lock().value();
    *guard = -1;
    guard.poison();
  });
  holder.join();
  EXPECT_FALSE(budget.lock().has_value());
  EXPECT_EQ(*budget.lock_anyway(), -1);
}

// Takes the lock from a destructor that runs while an exception unwinds.
struct LocksWhileUnwinding {
  Guarded<int>& value;
  ~LocksWhileUnwinding() {
    auto guard = value.lock_anyway();
    *guard += 1;
  }
};

TEST(Guarded, ALockTakenDuringSomeoneElsesUnwindingIsNotPoisoned) {
  Guarded<int> value(0);
  try {
    // Built before the throw, so its destructor takes and ends a guard while that exception is
    // already in flight. Asking only whether some exception is active would poison the lock; what
    // counts is whether one began during the guard's life.
    LocksWhileUnwinding locker{value};
    throw std::runtime_error("unrelated failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(value.is_poisoned());
  EXPECT_EQ(*value.lock().value(), 1);

  try {
    auto guard = value.lock().value();
    try {
      throw std::runtime_error("handled inside");
    } catch (const std::runtime_error&) {
    }
  } catch (...) {
  }
  EXPECT_FALSE(value.is_poisoned()) << "an exception handled inside the region does no harm";
}

TEST(Guarded, WaitsOnAConditionWithTheLockReleased) {
  Guarded<bool> exited(false);
  std::condition_variable changed;
  std::thread worker([&] {
    std::this_thread::sleep_for(20ms);
    *exited.lock().value() = true;
    changed.notify_all();
  });
  // Either thread may lock first. If the worker has already set the flag, the loop below never
  // waits, so a notification sent earlier is not missed; otherwise the wait gives up the lock and
  // lets the worker write.
  auto guard = exited.lock().value();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!*guard && std::chrono::steady_clock::now() < deadline) guard.wait_until(changed, deadline);
  EXPECT_TRUE(*guard);
  worker.join();
}

TEST(GuardedDeathTest, AGuardEndedOnAnotherThreadStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The optional lets the second thread destroy a guard that the first one took.
  EXPECT_DEATH(
      {
        Guarded<int> value;
        std::optional<Guarded<int>::Guard> held(value.lock_anyway());
        std::thread([&] { held.reset(); }).join();
      },
      "SYNC_GUARD_CROSSED_THREADS");
}

}  // namespace
}  // namespace tovu::sync
