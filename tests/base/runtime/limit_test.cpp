/*
 * Checks a shared permit count in two ways. A plain thread takes permits without waiting until
 * they run out, and a coroutine waits for one that another thread gives back. A Permit is an owned
 * value: ending the object that holds it returns it to the count.
 */
#include "base/runtime/limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

TEST(Limit, RefusesOncePermitsAreTakenAndTakesThemBackOnRelease) {
  Limit limit(3);
  std::vector<Limit::Permit> held;
  for (int i = 0; i < 3; ++i) {
    auto permit = limit.try_acquire();
    ASSERT_TRUE(permit.has_value());
    held.push_back(std::move(*permit));
  }
  EXPECT_EQ(limit.available(), 0u);
  EXPECT_FALSE(limit.try_acquire().has_value());

  // Destroying one Permit raises the free count from 0 to 1; `again` takes that one, so the next
  // try is refused.
  held.pop_back();
  EXPECT_EQ(limit.available(), 1u);
  auto again = limit.try_acquire();
  EXPECT_TRUE(again.has_value());
  EXPECT_FALSE(limit.try_acquire().has_value());

  Limit copy = limit;  // copies share the permits
  EXPECT_FALSE(copy.try_acquire().has_value());
  held.clear();
  again.reset();
  EXPECT_EQ(copy.available(), 3u);
  EXPECT_EQ(copy.capacity(), 3u);
}

awaitable<void> wait_for_a_permit(Limit limit, std::thread& releaser, std::optional<Limit::Permit>& held) {
  auto timed_out = co_await with_timeout(limit.acquire(), 20ms);
  EXPECT_FALSE(timed_out.has_value());
  EXPECT_EQ(limit.available(), 0u) << "a cancelled acquire takes no permit";

  // The coroutine is suspended in its second acquire by then, so the release has to come from a
  // different thread.
  releaser = std::thread([&held] {
    std::this_thread::sleep_for(20ms);
    held.reset();
  });
  auto permit = co_await with_timeout(limit.acquire(), 5s);
  EXPECT_TRUE(permit.has_value());
  EXPECT_EQ(limit.available(), 0u);
}

TEST(Limit, AcquireWaitsForAReleaseFromAnotherThread) {
  auto runtime = Runtime::create().value();
  Limit limit(1);
  std::optional<Limit::Permit> held = limit.try_acquire();
  ASSERT_TRUE(held.has_value());
  std::thread releaser;
  block_on(*runtime, wait_for_a_permit(limit, releaser, held));
  // `held` belongs to the test body and is reset by this thread, so join before leaving.
  releaser.join();
  EXPECT_EQ(limit.available(), 1u);
}

}  // namespace
}  // namespace tovu::runtime
