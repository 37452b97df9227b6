// A bounded wait on a channel or a one-shot never loses a value that
// arrives around its deadline: it is either answered or still there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "base/runtime/change_signal.h"
#include "base/runtime/channel.h"
#include "base/runtime/oneshot.h"
#include "base/runtime/runtime.h"
#include "base/runtime/timer.h"

namespace tovu::runtime {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

// The send delays repeat after 200 rounds, so 1500 rounds go over the whole range more than seven
// times.
constexpr int kRounds = 1500;
// Sends are delayed by 200 to 399 us around this deadline: round 0 sleeps 200 us, round 150 sleeps
// 350 us. Some values therefore arrive before the wait gives up, some after and some right at that
// moment.
constexpr auto kDeadline = 300us;

// Send times spread over the deadline's neighbourhood, round by round.
Clock::duration send_delay(int round) { return kDeadline - 100us + std::chrono::microseconds(round % 200); }

// Counts the blocking senders that have run.
struct Senders {
  // Counts the sends that were accepted, while finished counts the attempts. sent is raised first,
  // so it is complete once finished reaches the total.
  std::atomic<int> sent{0};
  std::atomic<int> finished{0};
  ChangeSignal changed;

  void send_later(Runtime& runtime, int round, std::move_only_function<bool()> send) {
    runtime.post_blocking([this, round, send = std::move(send)]() mutable {
      std::this_thread::sleep_for(send_delay(round));
      if (send()) ++sent;
      ++finished;
      changed.notify();
    });
  }
  awaitable<void> all_finished(int total) {
    for (;;) {
      // The version is read before the count. A sender that finishes between the check and the
      // wait has moved the version on, so the wait returns at once instead of missing it.
      const auto seen = changed.version();
      if (finished.load() == total) co_return;
      co_await changed.wait_changed(seen);
    }
  }
};

awaitable<void> channel_rounds(Runtime& runtime) {
  auto [sender, receiver] = make_channel<int>();
  Senders senders;
  int answered = 0;
  for (int round = 0; round < kRounds; ++round) {
    senders.send_later(runtime, round, [sender = sender]() mutable { return sender.send(1); });
    auto next = receiver.receive();
    if (co_await with_timeout(std::move(next), kDeadline)) ++answered;
  }
  // Emptying the queue earlier would miss values that are still to be sent.
  co_await senders.all_finished(kRounds);
  int queued = 0;
  while (receiver.try_receive()) ++queued;
  EXPECT_EQ(senders.sent.load(), kRounds);
  EXPECT_EQ(answered + queued, senders.sent.load()) << "answered " << answered << ", queued " << queued;
}

awaitable<void> oneshot_rounds(Runtime& runtime) {
  Senders senders;
  int answered = 0;
  // Receivers whose wait timed out are kept, since a late value can only be found through its own
  // receiver.
  std::vector<OneShotReceiver<int>> unanswered;
  for (int round = 0; round < kRounds; ++round) {
    auto [reply, reply_receiver] = make_oneshot<int>();
    senders.send_later(runtime, round, [reply = std::move(reply)]() mutable { return reply.send(1); });
    auto value = reply_receiver.receive();
    if (co_await with_timeout(std::move(value), kDeadline)) {
      ++answered;
    } else {
      unanswered.push_back(std::move(reply_receiver));
    }
  }
  co_await senders.all_finished(kRounds);
  int kept = 0;
  for (auto& late : unanswered) {
    if (co_await late.receive()) ++kept;
  }
  // With the sends all accepted, each value must be counted exactly once, as answered or as kept.
  EXPECT_EQ(senders.sent.load(), kRounds);
  EXPECT_EQ(answered + kept, senders.sent.load()) << "answered " << answered << ", kept " << kept;
}

TEST(BoundedWait, NeverLosesAValueThatArrivesAroundTheDeadline) {
  auto runtime = Runtime::create().value();
  auto channel = runtime->spawn(channel_rounds(*runtime), "channel rounds");
  auto oneshot = runtime->spawn(oneshot_rounds(*runtime), "one-shot rounds");
  EXPECT_EQ(channel.join_blocking(), TaskEnd::completed);
  EXPECT_EQ(oneshot.join_blocking(), TaskEnd::completed);
}

}  // namespace
}  // namespace tovu::runtime
