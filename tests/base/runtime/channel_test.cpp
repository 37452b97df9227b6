/*
 * Checks a channel with many senders and one receiver, used from plain threads and from tasks.
 * Values come out in the order each sender put them in, and an empty answer marks the end once the
 * senders are gone and the queue is drained. Assigning a default-made sender or receiver over a
 * live one is how the tests drop an end. Shared pointers serve as values where their use count
 * shows whether the channel still holds one.
 */
#include "base/runtime/channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

struct Item {
  int producer;
  int sequence;
};

// Collects until the empty answer, so it returns only after the last sender is gone; a sender kept
// alive by the caller would make it wait forever.
awaitable<std::vector<Item>> receive_all(ChannelReceiver<Item>& receiver) {
  std::vector<Item> items;
  while (auto item = co_await receiver.receive()) items.push_back(*item);
  co_return items;
}

TEST(Channel, KeepsEachSendersOrderAcrossThreadsAndEndsWhenTheLastSenderGoes) {
  auto runtime = Runtime::create().value();
  auto [sender, receiver] = make_channel<Item>();
  constexpr int kProducers = 4;
  constexpr int kItems = 2000;
  std::vector<std::thread> producers;
  for (int producer = 0; producer < kProducers; ++producer) {
    // Each thread gets its own copy of the sender, which goes away with the thread's function.
    producers.emplace_back([producer, sender = sender]() mutable {
      for (int sequence = 0; sequence < kItems; ++sequence) ASSERT_TRUE(sender.send({producer, sequence}));
    });
  }
  sender = ChannelSender<Item>();  // the threads hold the remaining senders
  std::vector<Item> items = block_on(*runtime, receive_all(receiver));
  for (auto& thread : producers) thread.join();

  ASSERT_EQ(items.size(), static_cast<std::size_t>(kProducers * kItems));
  // Holds the next sequence number expected from each producer. Producers may interleave: (0,0),
  // (1,0), (0,1) passes, but (0,1) before (0,0) fails.
  std::vector<int> next(kProducers, 0);
  for (const auto& item : items) {
    ASSERT_EQ(item.sequence, next[item.producer]) << "producer " << item.producer;
    ++next[item.producer];
  }
}

TEST(Channel, DrainsWhatWasSentBeforeItClosed) {
  auto [sender, receiver] = make_channel<int>();
  auto copy = sender;
  ASSERT_TRUE(sender.send(1));
  ASSERT_TRUE(copy.send(2));
  sender = ChannelSender<int>();
  ASSERT_TRUE(copy.send(3));  // one sender is still alive
  copy = ChannelSender<int>();
  EXPECT_EQ(receiver.receive_blocking(), 1);
  EXPECT_EQ(receiver.receive_blocking(), 2);
  EXPECT_EQ(receiver.receive_blocking(), 3);
  EXPECT_EQ(receiver.receive_blocking(), std::nullopt);
  // Asked twice, because the end is lasting: a further receive gives the same answer and does not
  // block.
  EXPECT_EQ(receiver.receive_blocking(), std::nullopt);
}

TEST(Channel, RefusesSendsOnceTheReceiverClosedOrWentAway) {
  auto [sender, receiver] = make_channel<std::shared_ptr<int>>();
  auto queued = std::make_shared<int>(7);
  ASSERT_TRUE(sender.send(queued));
  receiver.close();
  EXPECT_TRUE(sender.is_closed());
  auto refused = std::make_shared<int>(8);
  EXPECT_FALSE(sender.send(refused));
  EXPECT_EQ(refused.use_count(), 1) << "a refused value is dropped";
  EXPECT_EQ(*receiver.receive_blocking().value(), 7) << "queued values survive close()";
  EXPECT_EQ(receiver.receive_blocking(), std::nullopt);

  auto [sender2, receiver2] = make_channel<std::shared_ptr<int>>();
  ASSERT_TRUE(sender2.send(queued));
  // Dropping the receiver destroys the queued copy, which takes the use count from 2 back to 1.
  receiver2 = ChannelReceiver<std::shared_ptr<int>>();
  EXPECT_EQ(queued.use_count(), 1) << "values left in a dropped channel are destroyed";
  EXPECT_FALSE(sender2.send(queued));
}

awaitable<void> cancelled_receive_keeps_values(ChannelSender<int>& sender, ChannelReceiver<int>& receiver) {
  auto nothing = co_await with_timeout(receiver.receive(), 20ms);
  EXPECT_FALSE(nothing.has_value());
  sender.send(5);
  auto five = co_await with_timeout(receiver.receive(), 5s);
  // The outer optional is empty on a timeout, the inner one at the end of the channel, so both
  // must be filled here.
  EXPECT_EQ(five, std::optional<std::optional<int>>(5));
}

TEST(Channel, CancelledReceiveTakesNothing) {
  auto runtime = Runtime::create().value();
  auto [sender, receiver] = make_channel<int>();
  block_on(*runtime, cancelled_receive_keeps_values(sender, receiver));
}

// The sender is taken by value and goes away with the coroutine, which closes the channel after
// the one value.
awaitable<void> send_later(ChannelSender<int> sender) {
  co_await sleep_for(20ms);
  sender.send(42);
}

TEST(Channel, PlainThreadReceiverWakesForASendFromATask) {
  auto runtime = Runtime::create().value();
  auto [sender, receiver] = make_channel<int>();
  runtime->spawn(send_later(std::move(sender)));
  EXPECT_EQ(receiver.receive_blocking(), 42);
  EXPECT_EQ(receiver.receive_blocking(), std::nullopt) << "the task dropped the only sender";
}

}  // namespace
}  // namespace tovu::runtime
