#include "control/leases.h"

#include <gtest/gtest.h>

#include "control/events.h"
#include "base/runtime/runtime.h"
#include "service/shutdown.h"

namespace tovu::control::leases {
namespace {

using namespace std::chrono_literals;

struct Fixture {
  Instant now = Instant{} + 1000s;
  Leases leases{[this] { return now; }};
  app::context::Session owner = make_session();
  app::context::Session other = make_session();
  static app::context::Session make_session() {
    app::context::Session session;
    session.id = *uuid::generate_v4();
    session.gui = true;
    return session;
  }
};

TEST(Leases, GuiLeaseLastsFifteenSecondsAndExpiresAtItsDeadline) {
  Fixture f;
  f.leases.heartbeat(f.owner.id, true, true, false);
  EXPECT_TRUE(f.leases.focused());
  f.now += 14s;
  EXPECT_TRUE(f.leases.visible_gui(f.owner.id, f.now));
  f.now += 1s;  // deadline == now: expired
  EXPECT_FALSE(f.leases.visible_gui(f.owner.id, f.now));
  EXPECT_FALSE(f.leases.focused());
  auto expired = f.leases.expire(f.now);
  ASSERT_EQ(expired.sessions.size(), 1u);
  EXPECT_EQ(expired.sessions[0], f.owner.id);
  // Visible but minimized counts for neither focus nor preview.
  f.leases.heartbeat(f.other.id, true, true, true);
  EXPECT_FALSE(f.leases.focused());
  EXPECT_FALSE(f.leases.can_preview(f.other.id));
}

TEST(Leases, PreviewLeaseIsSingleAndItsStreamBelongsToTheFirstClaimer) {
  Fixture f;
  f.leases.heartbeat(f.owner.id, true, false, false);
  ASSERT_TRUE(f.leases.can_preview(f.owner.id));
  auto token = f.leases.set_preview(f.owner, "cam-1");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->size(), 69u);
  EXPECT_FALSE(f.leases.set_preview(f.owner, "cam-2"));  // never replaced, not even by its owner
  EXPECT_FALSE(f.leases.can_preview(f.owner.id));
  EXPECT_FALSE(f.leases.stream_owner(f.other.id, "cam-1", *token + "x"));
  EXPECT_FALSE(f.leases.stream_owner(f.other.id, "cam-2", *token));
  auto claimed = f.leases.stream_owner(f.other.id, "cam-1", *token);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->id, f.owner.id);
  EXPECT_FALSE(f.leases.stream_owner(f.owner.id, "cam-1", *token));  // claimed by the other
  EXPECT_TRUE(f.leases.renew_preview(f.owner.id, "cam-1"));
  EXPECT_FALSE(f.leases.renew_preview(f.other.id, "cam-1"));
  // The streaming connection takes the whole lease with it.
  EXPECT_EQ(f.leases.release_stream(f.other.id), std::optional<std::string>("cam-1"));
  EXPECT_FALSE(f.leases.revoke_preview());
}

TEST(Leases, ExpiryEndsThePreviewWithItsOwnersGuiLease) {
  Fixture f;
  f.leases.heartbeat(f.owner.id, true, false, false);
  ASSERT_TRUE(f.leases.set_preview(f.owner, "cam-1"));
  f.now += 10s;
  EXPECT_TRUE(f.leases.renew_preview(f.owner.id, "cam-1"));  // preview now lasts to +25 s
  f.now += 5s;  // the GUI lease (heartbeat at 0 s) has just gone stale
  auto expired = f.leases.expire(f.now);
  EXPECT_EQ(expired.sessions.size(), 1u);
  EXPECT_EQ(expired.preview, std::optional<std::string>("cam-1"));
  // A connection without leases disconnects without touching others'.
  f.leases.heartbeat(f.owner.id, true, false, false);
  EXPECT_FALSE(f.leases.disconnect(f.other.id));
  EXPECT_TRUE(f.leases.visible_gui(f.owner.id, f.now));
  // A dead owner cannot create a lease.
  f.owner.end();
  EXPECT_FALSE(f.leases.set_preview(f.owner, "cam-2"));
}

TEST(Events, WatermarkSequenceLagAndClose) {
  auto runtime = std::move(*runtime::Runtime::create());
  auto events = std::make_unique<events::Events>(128);
  auto [first, watermark] = events->subscribe();
  EXPECT_EQ(watermark.seq, 0u);
  EXPECT_EQ(watermark.resource, "watermark");
  EXPECT_EQ(events::serialize_position(watermark).find("boot_id")->as_string()->size(), 36u);
  events->invalidate("workspace");
  auto [second, later] = events->subscribe();
  EXPECT_EQ(later.seq, 1u);
  for (int i = 0; i < 129; ++i) events->invalidate("runtime");
  runtime::block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
    // 130 events for the first subscription: the oldest two are gone.
    auto lagged = co_await first.next(1s);
    EXPECT_TRUE(std::holds_alternative<events::Lagged>(lagged));
    auto oldest = co_await first.next(1s);
    EXPECT_TRUE(std::holds_alternative<events::Position>(oldest));
    if (!std::holds_alternative<events::Position>(oldest)) co_return;
    EXPECT_EQ(std::get<events::Position>(oldest).seq, 3u);
    // The second one started after seq 1 and lost event 2 only.
    auto lagged_too = co_await second.next(1s);
    EXPECT_TRUE(std::holds_alternative<events::Lagged>(lagged_too));
    auto same = co_await second.next(1s);
    EXPECT_EQ(std::get<events::Position>(same).seq, 3u);
  }());
  auto [third, mark] = events->subscribe();
  runtime::block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
    auto none = co_await third.next(20ms);
    EXPECT_TRUE(std::holds_alternative<events::TimedOut>(none));
  }());
  const uuid::Uuid boot = events->boot_id();
  events.reset();
  runtime::block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
    auto closed = co_await third.next(1s);
    EXPECT_TRUE(std::holds_alternative<events::Closed>(closed));
  }());
  events::Events next_run;
  EXPECT_NE(next_run.boot_id(), boot);  // a new run has a new boot id
}

TEST(Events, AStatusMenuQuitAnnouncesItselfAndATerminationDoesNot) {
  auto runtime = std::move(*runtime::Runtime::create());
  auto events = std::make_shared<events::Events>(128);
  for (int code : {9, 10}) {
    auto [subscription, watermark] = events->subscribe();
    auto [sender, receiver] = service::make_shutdown();
    const auto started = std::chrono::steady_clock::now();
    runtime::block_on(*runtime, events::quit_task(events, nullptr, sender, code));
    EXPECT_TRUE(receiver.raised());
    const auto took = std::chrono::steady_clock::now() - started;
    runtime::block_on(*runtime, [&]() -> boost::asio::awaitable<void> {
      auto next = co_await subscription.next(10ms);
      if (code == 9) {
        EXPECT_TRUE(std::holds_alternative<events::Position>(next));
        if (auto* event = std::get_if<events::Position>(&next)) {
          EXPECT_EQ(event->resource, "app.quit");
        }
      } else {
        EXPECT_TRUE(std::holds_alternative<events::TimedOut>(next));
      }
    }());
    if (code == 9) {
      EXPECT_GE(took, 2s);
    } else {
      EXPECT_LT(took, 2s);
    }
  }
}

}  // namespace
}  // namespace tovu::control::leases
