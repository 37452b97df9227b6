#include "control/leases.h"

#include <gtest/gtest.h>

namespace tovu::control::leases {
namespace {

using namespace std::chrono_literals;

struct Fixture {
  Instant now = Instant{} + 1000s;
  Leases leases{[this] { return now; }};
  context::Session owner = make_session();
  context::Session other = make_session();
  static context::Session make_session() {
    context::Session session;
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

}  // namespace
}  // namespace tovu::control::leases
