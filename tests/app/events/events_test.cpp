/*
 * Follows change events from invalidate to their subscribers, and the quit path that uses the same
 * channel. Each subscription starts at a watermark and then waits for positions, with separate
 * answers for lag, timeout and a closed sender. A subscriber sees only what is sent after it
 * subscribed, so the tests subscribe before the action they watch.
 */
#include "app/events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <variant>

#include "app/shutdown.h"
#include "base/runtime/runtime.h"

namespace tovu::app::events {
namespace {

using namespace std::chrono_literals;

TEST(Events, WatermarkSequenceLagAndClose) {
  auto runtime = std::move(*runtime::Runtime::create());
  // Held by pointer so that the sender can be destroyed below while a subscription to it is still
  // alive.
  auto events = std::make_unique<Events>(128);
  auto [first, watermark] = events->subscribe();
  EXPECT_EQ(watermark.seq, 0u);
  EXPECT_EQ(watermark.resource, "watermark");
  EXPECT_EQ(serialize_position(watermark).find("boot_id")->as_string()->size(), 36u);
  events->invalidate("workspace");
  auto [second, later] = events->subscribe();
  EXPECT_EQ(later.seq, 1u);
  // With "workspace" as seq 1, these take 2 to 130. A capacity of 128 keeps 3 to 130, so both
  // subscriptions report a lag once and then go on at 3.
  for (int i = 0; i < 129; ++i) events->invalidate("runtime");
  runtime::block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
    // 130 events for the first subscription: the oldest two are gone.
    auto lagged = co_await first.next(1s);
    EXPECT_TRUE(std::holds_alternative<Lagged>(lagged));
    auto oldest = co_await first.next(1s);
    EXPECT_TRUE(std::holds_alternative<Position>(oldest));
    // An EXPECT does not end the coroutine, and std::get on another alternative would throw; the
    // ASSERT macros cannot be used here because they contain a plain return.
    if (!std::holds_alternative<Position>(oldest)) co_return;
    EXPECT_EQ(std::get<Position>(oldest).seq, 3u);
    // The second one started after seq 1 and lost event 2 only.
    auto lagged_too = co_await second.next(1s);
    EXPECT_TRUE(std::holds_alternative<Lagged>(lagged_too));
    auto same = co_await second.next(1s);
    EXPECT_EQ(std::get<Position>(same).seq, 3u);
  }());
  auto [third, mark] = events->subscribe();
  runtime::block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
    auto none = co_await third.next(20ms);
    EXPECT_TRUE(std::holds_alternative<TimedOut>(none));
  }());
  const uuid::Uuid boot = events->boot_id();
  events.reset();
  runtime::block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
    auto closed = co_await third.next(1s);
    EXPECT_TRUE(std::holds_alternative<Closed>(closed));
  }());
  Events next_run;
  EXPECT_NE(next_run.boot_id(), boot);  // a new run has a new boot id
}

TEST(Events, AStatusMenuQuitAnnouncesItselfAndATerminationDoesNot) {
  auto runtime = std::move(*runtime::Runtime::create());
  auto events = std::make_shared<Events>(128);
  for (int code : {9, 10}) {
    // Subscribed anew in each pass and before the quit, so the pass for code 10 cannot read the
    // event sent for code 9.
    auto [subscription, watermark] = events->subscribe();
    auto [sender, receiver] = make_shutdown();
    const auto started = std::chrono::steady_clock::now();
    runtime::block_on(*runtime, quit_task(events, nullptr, sender, code));
    EXPECT_TRUE(receiver.raised());
    const auto took = std::chrono::steady_clock::now() - started;
    runtime::block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
      auto next = co_await subscription.next(10ms);
      if (code == 9) {
        EXPECT_TRUE(std::holds_alternative<Position>(next));
        if (auto* event = std::get_if<Position>(&next)) {
          EXPECT_EQ(event->resource, "app.quit");
        }
      } else {
        EXPECT_TRUE(std::holds_alternative<TimedOut>(next));
      }
    }());
    // Only code 9 announces "app.quit", and that path takes at least two seconds; code 10 must
    // raise the shutdown sooner and send nothing.
    if (code == 9) {
      EXPECT_GE(took, 2s);
    } else {
      EXPECT_LT(took, 2s);
    }
  }
}

}  // namespace
}  // namespace tovu::app::events
