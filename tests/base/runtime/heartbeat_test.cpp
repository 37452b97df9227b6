// Waiting for work while a heartbeat runs at every interval.
#include "base/runtime/heartbeat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "base/runtime/oneshot.h"
#include "base/runtime/runtime.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

TEST(WhileBeating, BeatsWhileTheWorkRunsAndStopsItOnAStop) {
  // The work answers once the second beat has run: two beats, then its value.
  auto [open, opened] = make_oneshot<int>();
  auto gate = std::make_shared<OneShotReceiver<int>>(std::move(opened));
  auto sender = std::make_shared<OneShotSender<int>>(std::move(open));
  int beats = 0;
  std::function<awaitable<int>()> work = [gate]() -> awaitable<int> { co_return (co_await gate->receive()).value_or(-1); };
  Beat beat = [&beats, sender]() -> awaitable<std::optional<std::string>> {
    if (++beats == 2) sender->send(7);
    co_return std::nullopt;
  };
  auto answer = block_on(while_beating(std::move(work), 5ms, std::move(beat)));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, 7);
  EXPECT_EQ(beats, 2);

  // A stop ends the wait with its text and cancels the work.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  std::function<awaitable<int>()> endless = [cancelled]() -> awaitable<int> {
    try {
      co_await sleep_for(1h);
    } catch (...) {
      cancelled->store(true);
      throw;
    }
    co_return 0;
  };
  Beat stop = []() -> awaitable<std::optional<std::string>> { co_return std::string("stopped"); };
  auto stopped = block_on(while_beating(std::move(endless), 5ms, std::move(stop)));
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "stopped");
  EXPECT_TRUE(cancelled->load());
}

}  // namespace
}  // namespace tovu::runtime
