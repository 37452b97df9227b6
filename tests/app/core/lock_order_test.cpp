// The core's locks keep the order of app/core/lock_order.h: taken in that
// order they pass; out of it a debug build stops, also when the two takes
// sit on both sides of the library.
#include "app/core/lock_order.h"

#include <gtest/gtest.h>

#include "app/core/core.h"
#include "core_fixture.h"

namespace tovu::app::core {
namespace {

using boost::asio::awaitable;
using testing::CoreHarness;

TEST(CoreLockOrder, EveryRankedLockTakenInTheDeclaredOrderPasses) {
  auto& h = CoreHarness::get();
  Core& core = h.core();
  // The captures live in the temporary closure and not in the coroutine frame, so this works
  // because run finishes the coroutine within the same statement.
  h.run([&]() -> awaitable<void> {
    // The four guards stay held to the end of the coroutine, so every later take is checked
    // against all of them.
    auto history = co_await core.history_action_lock().lock();
    auto source = co_await core.source_change_lock().lock();
    auto configuration = co_await core.configuration_lock().lock();
    auto playback = co_await core.playback_lock().lock();
    {
      // The block releases these guards before credential_origin takes settings itself; with
      // runtime still held, that call would be the inversion of the first death case.
      auto settings = core.settings().lock_anyway();
      auto state = core.runtime().lock_anyway();
      (void)core.mute_requested();
      auto registry = core.imap_refresh_registry().lock_anyway();
    }
    // The library's own takes under the async locks.
    EXPECT_TRUE(core.credential_origin("summary").has_value());
  }());
}

TEST(CoreLockOrderDeathTest, ALockTakenOutOfTheDeclaredOrderStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "checked in debug builds";
#endif
  // This style starts the test binary anew for each death check instead of continuing in a forked
  // copy, which is unreliable once a process has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    // A plain function pointer, so the cases cannot capture and get the harness as an argument.
    void (*take)(CoreHarness&);
    const char* message;
  };
  // The messages are regular expressions, hence the escaped parentheses.
  const Case cases[] = {
      {"settings under runtime, the second take inside the library",
       [](CoreHarness& h) {
         auto state = h.core().runtime().lock_anyway();
         (void)h.core().credential_origin("summary");
       },
       "SYNC_LOCK_ORDER_INVERSION; detail=taking settings \\(rank 50\\) while holding runtime \\(rank 60\\)"},
      {"the configuration lock under the playback lock",
       [](CoreHarness& h) {
         h.run([](Core& core) -> awaitable<void> {
           auto playback = co_await core.playback_lock().lock();
           auto configuration = co_await core.configuration_lock().lock();
         }(h.core()));
       },
       "taking configuration_lock \\(rank 30\\) while holding playback_lock \\(rank 40\\)"},
      {"the history-action lock while runtime is held",
       [](CoreHarness& h) {
         h.run([](Core& core) -> awaitable<void> {
           // A synchronous guard counts against an async lock too: rank 10 is requested while 60
           // is held.
           auto state = core.runtime().lock_anyway();
           auto history = co_await core.history_action_lock().lock();
         }(h.core()));
       },
       "taking history_action_lock \\(rank 10\\) while holding runtime \\(rank 60\\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The take runs in the child process, so the parent is left holding none of these locks.
    EXPECT_DEATH(c.take(CoreHarness::get()), c.message);
  }
}

}  // namespace
}  // namespace tovu::app::core
