/*
 * Checks a version counter that tasks and plain threads can wait on. Each notify raises the
 * version by one from 0, and a waiter passes in the last version it saw and gets the current one
 * back. Since the waiter brings its own starting point, a change made before the wait began still
 * counts.
 */
#include "base/runtime/change_signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

// woke_at refers to a variable of the test, which joins the task before reading it.
awaitable<void> wait_once(const ChangeSignal& signal, std::uint64_t seen, std::uint64_t& woke_at) {
  woke_at = co_await signal.wait_changed(seen);
}

TEST(ChangeSignal, OneNotifyWakesEveryWaiter) {
  auto runtime = Runtime::create().value();
  ChangeSignal signal;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  // The version is read here, before any notify, so it is 0 however late the task starts.
  auto a = runtime->spawn(wait_once(signal, signal.version(), first));
  auto b = runtime->spawn(wait_once(signal, signal.version(), second));
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(a.is_finished());
  EXPECT_FALSE(b.is_finished());
  signal.notify();
  EXPECT_EQ(a.join_blocking(), TaskEnd::completed);
  EXPECT_EQ(b.join_blocking(), TaskEnd::completed);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 1u);
}

awaitable<void> check_merged_and_timed_waits(ChangeSignal& signal) {
  // Changes made while nobody waited are seen at once, merged into one.
  signal.notify();
  signal.notify();
  // Two changes since version 0 give one answer, 2, and not 1 followed by 2.
  EXPECT_EQ(co_await signal.wait_changed(0), 2u);
  // Nothing new: a bounded wait gives up, and a later change is still seen.
  EXPECT_FALSE(co_await with_timeout(signal.wait_changed(2), 20ms));
  signal.notify();
  EXPECT_EQ(co_await with_timeout(signal.wait_changed(2), 5s), std::optional<std::uint64_t>(3));
}

TEST(ChangeSignal, SeenVersionMakesChangesMergeAndNeverBeMissed) {
  auto runtime = Runtime::create().value();
  ChangeSignal signal;
  block_on(*runtime, check_merged_and_timed_waits(signal));
}

awaitable<void> notify_later(ChangeSignal& signal) {
  co_await sleep_for(20ms);
  signal.notify();
}

TEST(ChangeSignal, PlainThreadsWaitWithAndWithoutADeadline) {
  auto runtime = Runtime::create().value();
  ChangeSignal signal;
  // Nothing has changed since version 0, so the deadline passes and the answer is empty.
  EXPECT_EQ(signal.wait_changed_blocking_until(0, Clock::now() + 20ms), std::nullopt);
  runtime->spawn(notify_later(signal));
  EXPECT_EQ(signal.wait_changed_blocking(0), 1u);
  // Version 0 is already out of date, so this returns 1 without waiting.
  EXPECT_EQ(signal.wait_changed_blocking_until(0, Clock::now() + 1s), std::optional<std::uint64_t>(1));
}

}  // namespace
}  // namespace tovu::runtime
