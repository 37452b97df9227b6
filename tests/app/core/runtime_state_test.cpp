#include "app/core/runtime_state.h"

#include <gtest/gtest.h>

#include "domain/model/clock.h"

namespace tovu::app::core::runtime {
namespace {

TEST(RuntimeState, InvalidateKeepsTheFirstAwayTimeAndDropsEveryGrant) {
  Runtime state;
  state.long_return_at = 5;
  state.manual_grant = "j";
  state.granted_jobs = {"a"};
  invalidate(state, "locked", "电脑已锁屏或休眠");
  ASSERT_TRUE(state.away_since);
  const auto first = *state.away_since;
  invalidate(state, "locked", "电脑已锁屏或休眠");
  EXPECT_EQ(state.away_since, first);
  EXPECT_EQ(state.revision, 2u);
  EXPECT_FALSE(state.long_return_at);
  EXPECT_FALSE(state.manual_grant);
  EXPECT_TRUE(state.granted_jobs.empty());

  Runtime other;
  other.long_return_at = 5;
  invalidate(other, "Locked", "x");  // not "locked": no time away starts
  EXPECT_FALSE(other.away_since);
  EXPECT_EQ(other.long_return_at, 5);
  EXPECT_EQ(other.presence.state, "Locked");
  EXPECT_FALSE(other.presence.identity_valid);
}

TEST(RuntimeState, CameraChecksStartOnceAndOnlyAutomaticOnesAreCancelled) {
  Runtime state;
  auto refused = begin_camera(state, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, kCameraNotWanted);
  auto asked = begin_camera(state, false);
  ASSERT_TRUE(asked);
  EXPECT_EQ(begin_camera(state, false).error().message, kCameraBusy);
  EXPECT_FALSE(cancel_automatic_camera(state));
  EXPECT_TRUE(asked->second->load());

  Runtime wanted;
  wanted.camera_wanted = true;
  auto automatic = begin_camera(wanted, true);
  ASSERT_TRUE(automatic);
  EXPECT_TRUE(cancel_automatic_camera(wanted));
  EXPECT_FALSE(automatic->second->load());
  EXPECT_FALSE(wanted.camera_running);
  EXPECT_EQ(wanted.camera_generation, 2u);
}

TEST(RuntimeState, EffectiveMuteCountsATimedMuteStrictlyAfterNow) {
  Runtime state;
  domain::model::settings::Settings settings;
  EXPECT_FALSE(effectively_muted(state, settings));
  settings.muted_until = domain::model::now_ms() + 60'000;
  EXPECT_TRUE(effectively_muted(state, settings));
  settings.muted_until = domain::model::now_ms() - 1;
  EXPECT_FALSE(effectively_muted(state, settings));
  state.manual_grant = "j1";
  clear_manual_grant_for(state, "j2");
  EXPECT_EQ(state.manual_grant, std::optional<std::string>("j1"));
  clear_manual_grant_for(state, "j1");
  EXPECT_FALSE(state.manual_grant);
}

}  // namespace
}  // namespace tovu::app::core::runtime
