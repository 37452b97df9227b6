/*
 * Drives a history lock with a clock moved by hand and sessions made current by a scope. A grant
 * belongs to the session in scope, and the steps build on the grants left by earlier ones.
 */
#include "app/history.h"

#include <gtest/gtest.h>

#include "base/context/context.h"

namespace tovu::app::history {
namespace {

using namespace std::chrono_literals;

context::Call call_for(bool gui) {
  context::Call call;
  call.session.id = *uuid::generate_v4();
  call.session.gui = gui;
  return call;
}

TEST(HistoryLock, WithoutAPasswordHistoryIsOpenEverywhere) {
  HistoryLock open(std::string(""));  // an empty stored hash is no password
  EXPECT_FALSE(open.is_locked());
  EXPECT_TRUE(open.is_unlocked_for_local_shortcut());
  context::Scope scope(call_for(false));
  EXPECT_FALSE(open.is_locked());
}

TEST(HistoryLock, AGrantLastsFifteenMinutesAndEndsWithLockOrRevocation) {
  Clock::time_point now = Clock::time_point{} + 100s;
  HistoryLock lock(std::string("$argon2id$..."), [&] { return now; });
  EXPECT_TRUE(lock.is_locked());  // outside any request
  const context::Call gui = call_for(true);
  const context::Call other = call_for(false);
  {
    context::Scope scope(gui);
    EXPECT_TRUE(lock.is_locked());
    lock.grant();
    EXPECT_FALSE(lock.is_locked());
    EXPECT_TRUE(lock.is_unlocked_for_local_shortcut());
    now += 899s;
    EXPECT_FALSE(lock.is_locked());
    // Granted at 100s, the grant still holds at 999s and is over at exactly 1000s.
    now += 1s;
    EXPECT_TRUE(lock.is_locked());
    lock.grant();
  }
  {
    context::Scope scope(other);
    EXPECT_TRUE(lock.is_locked());  // a grant is per session
    lock.grant();
    EXPECT_FALSE(lock.is_locked());
  }
  EXPECT_TRUE(lock.revoke_connection(gui.session.id));
  EXPECT_FALSE(lock.revoke_connection(gui.session.id));
  // The other session's grant is still running, but it is not a gui session and does not open the
  // shortcut.
  EXPECT_FALSE(lock.is_unlocked_for_local_shortcut());
  lock.lock();
  context::Scope scope(other);
  EXPECT_TRUE(lock.is_locked());
  // Only the explicit lock has counted; grants, expiry and revocation left the revision alone.
  EXPECT_EQ(lock.revision(), 1u);
}

}  // namespace
}  // namespace tovu::app::history
