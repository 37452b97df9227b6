/*
 * Checks a channel that carries at most one value from a sender to a receiver. The two ends are
 * made as a pair and moved apart, often to different threads. The receiver waits either as a
 * coroutine or by blocking its thread. Both waits answer an optional, which is empty once the
 * sender is gone or the value was already taken.
 */
#include "base/runtime/oneshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

awaitable<std::optional<std::string>> await_reply(OneShotReceiver<std::string> receiver) {
  co_return co_await receiver.receive();
}

TEST(OneShot, DeliversAValueFromAPlainThreadToATask) {
  auto runtime = Runtime::create().value();
  auto [reply, receiver] = make_oneshot<std::string>();
  std::thread answerer([reply = std::move(reply)]() mutable {
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(reply.send("answer"));
  });
  EXPECT_EQ(block_on(*runtime, await_reply(std::move(receiver))), "answer");
  answerer.join();
}

TEST(OneShot, DeliversAValueToABlockedThread) {
  auto [reply, receiver] = make_oneshot<int>();
  std::thread answerer([reply = std::move(reply)]() mutable { reply.send(3); });
  EXPECT_EQ(receiver.receive_blocking(), 3);
  EXPECT_EQ(receiver.receive_blocking(), std::nullopt) << "one value only";
  answerer.join();
}

TEST(OneShot, ADroppedSenderClosesTheReply) {
  auto runtime = Runtime::create().value();
  {
    auto [reply, receiver] = make_oneshot<std::string>();
    // The thread's callable owns the sender and never sends, so destroying the callable is what
    // closes the channel.
    std::thread dropper([reply = std::move(reply)] {});
    EXPECT_EQ(block_on(*runtime, await_reply(std::move(receiver))), std::nullopt);
    dropper.join();
  }
  {
    auto [reply, receiver] = make_oneshot<int>();
    // Assigning an empty sender destroys the connected one, which ends the wait without a value.
    reply = OneShotSender<int>();
    EXPECT_EQ(receiver.receive_blocking(), std::nullopt);
  }
}

TEST(OneShot, SendingToAGoneReceiverFails) {
  auto [reply, receiver] = make_oneshot<int>();
  EXPECT_TRUE(reply.is_open());
  receiver = OneShotReceiver<int>();
  EXPECT_FALSE(reply.is_open());
  EXPECT_FALSE(reply.send(1));
}

awaitable<void> timed_out_wait_keeps_the_reply(OneShotSender<int>& reply, OneShotReceiver<int>& receiver) {
  EXPECT_EQ(co_await with_timeout(receiver.receive(), 10ms), std::nullopt);
  // Nobody is waiting at this moment, so the value has to be kept until the next receive.
  reply.send(9);
  // The outer optional tells whether the bound was met and the inner one is the reply; a closed
  // channel would give a full outer and an empty inner.
  EXPECT_EQ(co_await with_timeout(receiver.receive(), 5s), std::optional<std::optional<int>>(9));
}

TEST(OneShot, ACancelledWaitLeavesTheReplyInPlace) {
  auto runtime = Runtime::create().value();
  auto [reply, receiver] = make_oneshot<int>();
  block_on(*runtime, timed_out_wait_keeps_the_reply(reply, receiver));
}

}  // namespace
}  // namespace tovu::runtime
