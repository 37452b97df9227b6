// The lock order of ranked blocking locks, per thread.
#include "base/sync/lock_order.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "base/sync/guarded.h"

namespace tovu::sync {
namespace {

// A thread may take a ranked lock only if its rank is above every ranked one it holds, so the
// outermost lock has the lowest number.
constexpr LockRank kOuter{10, "outer"};
constexpr LockRank kMiddle{20, "middle"};
constexpr LockRank kInner{30, "inner"};

TEST(LockOrder, RanksTakenInOrderPassInAnyReleaseOrder) {
  Guarded<int> outer(kOuter);
  // The value follows the rank: this one starts at 2.
  Guarded<int> middle(kMiddle, 2);
  Guarded<int> inner(kInner);
  Guarded<int> unranked;
  {
    auto a = outer.lock_anyway();
    auto b = middle.lock().value();
    // The optional allows the guard to end before its scope does.
    std::optional<Guarded<int>::Guard> c(inner.lock_anyway());
    auto free = unranked.lock_anyway();  // never checked
    EXPECT_EQ(*b, 2);
    c.reset();
    // The hold on middle passes to `moved`, so the reset below releases it once and the emptied
    // `b` has nothing left to release.
    std::optional<Guarded<int>::Guard> moved(std::move(b));  // a moved guard still holds
    moved.reset();
    // middle is released out of order; inner is free to take again.
    auto again = inner.lock_anyway();
  }
  // Nothing is held any more: the lowest rank may be taken again.
  auto inner_first = inner.lock_anyway();
  {
    auto free = unranked.lock_anyway();
  }
}

TEST(LockOrder, AnotherThreadsLocksDoNotCount) {
  Guarded<int> outer(kOuter);
  Guarded<int> inner(kInner);
  // If held locks were tracked for the whole process, taking outer (10) on the other thread would
  // be reported as an inversion under inner (30).
  std::optional<Guarded<int>::Guard> held(inner.lock_anyway());
  // This thread holds inner; the other one holds nothing and may take outer.
  std::thread([&] { *outer.lock_anyway() = 1; }).join();
  held.reset();
  EXPECT_EQ(*outer.lock_anyway(), 1);
}

TEST(LockOrderDeathTest, ALowerOrEqualRankUnderAHigherOneStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Captureless lambdas convert to the plain function pointer, and each builds its own locks, so
  // no case depends on another.
  struct Case {
    const char* name;
    void (*take)();
    const char* message;
  };
  const Case cases[] = {
      {"inversion",
       [] {
         Guarded<int> outer(kOuter);
         Guarded<int> inner(kInner);
         auto held = inner.lock_anyway();
         auto wrong = outer.lock_anyway();
       },
       "SYNC_LOCK_ORDER_INVERSION; detail=taking outer \\(rank 10\\) while holding inner \\(rank 30\\)"},
      {"inversion behind a lock taken in order",
       [] {
         Guarded<int> outer(kOuter);
         Guarded<int> middle(kMiddle);
         Guarded<int> inner(kInner);
         auto a = outer.lock_anyway();
         auto c = inner.lock_anyway();
         // Rank 20 is fine above outer (10) but not under inner (30), so the check has to look
         // past the first lock taken.
         auto wrong = middle.lock_anyway();
       },
       "taking middle \\(rank 20\\) while holding inner \\(rank 30\\)"},
      {"equal rank",
       [] {
         Guarded<int> one(kMiddle);
         Guarded<int> two(kMiddle);
         auto held = one.lock_anyway();
         // The plain `lock` is checked as well, not only `lock_anyway`.
         auto wrong = two.lock();
       },
       "taking middle \\(rank 20\\) while holding middle \\(rank 20\\)"},
      {"the same lock twice, caught before it deadlocks",
       [] {
         Guarded<int> one(kInner);
         auto held = one.lock_anyway();
         // The check has to come before the thread blocks on the mutex; otherwise this case would
         // hang and never print its message.
         auto wrong = one.lock_anyway();
       },
       "taking inner \\(rank 30\\) while holding inner \\(rank 30\\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The message is a regular expression matched against the child's standard error, which is why
    // its parentheses are escaped.
    EXPECT_DEATH(c.take(), c.message);
  }
}

}  // namespace
}  // namespace tovu::sync
